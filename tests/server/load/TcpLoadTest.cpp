// 50 TCP connections at once, each doing 200 invokes against 8 emulated
// ports: every reply arrives and is right, no exchange finds the previous
// answer still held, and a second identical round leaves the server no bigger.
#include <gtest/gtest.h>

#include <atomic>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/com/TCPServer.h"
#include "server/com/WireSession.h"
#include "server/ports/ComPort.h"

using namespace WireSession;

namespace {

constexpr int Connections = 50;
constexpr int Invokes = 200;
constexpr int Ports = 8;
constexpr int FirstCom = 701;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool HeapMeaningful = false; // the sanitizers keep freed memory aside
#else
constexpr bool HeapMeaningful = true;
#endif

struct Failures
{
    std::atomic<int> count{0};
    std::mutex cs;
    QString first;
    void Add(const QString &what)
    {
        std::lock_guard lock(cs);
        if (count++ == 0)
            first = what;
    }
};

// Connect, OpenPort, 197 commands only this connection sends, ClosePort.
void RunConnection(int port, int n, Failures &fail)
{
    try {
        TDataBlockClient c;
        // Each from an address of its own, as clients on as many computers.
        c.ConnectTcp(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.1.%1").arg(n + 1));
        const int com = FirstCom + n % Ports;
        const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
        int invokes = 0;
        if (c.CallInt(o, QStringLiteral("Connect"), {I4(n), Str(QStringLiteral("load")), Str(QStringLiteral("PC"))}) != 0)
            fail.Add(QStringLiteral("connect"));
        ++invokes;
        if (int r = c.CallInt(o, QStringLiteral("OpenPort"), {I4(com), I4(6), I4(2000)}); r != 0)
            fail.Add(QStringLiteral("open %1").arg(r));
        ++invokes;
        for (int seq = 0; invokes < Invokes - 1; ++seq, ++invokes) {
            const QString cmd = QStringLiteral("10%1%2").arg(n, 2, 16, QLatin1Char('0')).arg(seq, 4, 16, QLatin1Char('0'));
            const auto r = c.Call(o, QStringLiteral("SendData"), {I4(2000), Str(cmd), OutInt()});
            const QString expected = QStringLiteral("1000") + cmd.mid(2);
            if (r.HResult != 0 || r.Result.Str != expected || r.ByRef.value(0).Int != 0)
                fail.Add(QStringLiteral("conn %1 seq %2: %3 (%4)").arg(n).arg(seq).arg(r.Result.Str).arg(r.ByRef.value(0).Int));
        }
        if (c.CallInt(o, QStringLiteral("ClosePort")) != 0)
            fail.Add(QStringLiteral("close"));
        c.FreeObject(o);
    } catch (const Exception &e) {
        fail.Add(QStringLiteral("conn %1: %2").arg(n).arg(e.Message()));
    }
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

TEST(TcpLoadTest, FiftyConnectionsTwoHundredInvokesEachTwice)
{
    std::vector<std::unique_ptr<TPtyDeviceEmulator>> devices;
    for (int i = 0; i < Ports; ++i) {
        devices.push_back(std::make_unique<TPtyDeviceEmulator>(TPtyDeviceEmulator::Protocol1));
        ASSERT_TRUE(devices.back()->Start());
        TComPort::SetDevicePath(FirstCom + i, devices.back()->SlavePath());
    }
    TTCPServer server;
    server.Address = QHostAddress::LocalHost;
    server.SetPort(0);
    server.SetEnabled(true);
    server.Limits.MaxConnections = Connections;
    ASSERT_TRUE(server.Update());
    const int port = server.Dispatcher()->ListenPort();

    size_t heap[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        Failures fail;
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> threads;
        for (int n = 0; n < Connections; ++n)
            threads.emplace_back(RunConnection, port, n, std::ref(fail));
        for (auto &th : threads)
            th.join();
        std::cout << "round " << round << ": " << t.elapsed() << " ms" << std::endl;
        ASSERT_EQ(fail.count, 0) << fail.first.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
        EXPECT_EQ(server.Dispatcher()->Objects().Count(), 0);
        malloc_trim(0);
        heap[round] = HeapInUse();
    }
    qsizetype executed = 0;
    for (auto &d : devices)
        executed += d->Commands().size();
    EXPECT_EQ(executed, 2 * Connections * (Invokes - 3));
    // Every exchange's final ACK reached its device before the next began.
    int held = 0;
    for (auto &d : devices)
        held += d->HeldAnswers();
    std::cout << "exchanges that began with a held answer: " << held << " of " << executed << std::endl;
    EXPECT_EQ(held, 0);
    // The emulators keep every command they ran: what freeing them gives
    // back is theirs, half of it from each round.
    malloc_trim(0);
    const size_t withDevices = HeapInUse();
    devices.clear();
    malloc_trim(0);
    const qint64 devicesShare = (qint64(withDevices) - qint64(HeapInUse())) / 2;
    const qint64 serverGrowth = qint64(heap[1]) - qint64(heap[0]) - devicesShare;
    std::cout << "heap " << heap[0] << " -> " << heap[1] << ", emulators " << devicesShare << " a round" << std::endl;
    if (HeapMeaningful) {
        EXPECT_LT(serverGrowth, 64 * 1024);
    }
}
