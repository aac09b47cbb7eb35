// Many clients at once: 8 clients on 8 ports against 8 clients on one port,
// every command under the client's lock.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "server/com/Zelmo.h"
#include "server/ports/ComPort.h"
#include "server/ports/ServerSettings.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

constexpr int Clients = 8;
constexpr int Commands = 1000;
constexpr int FirstCom = 401;
constexpr TPtyDeviceEmulator::TProtocol Protocol = TPtyDeviceEmulator::Protocol2;
constexpr int ProtocolType = 1; // protocol 2
// Each emulated register works this long on a command: a device's time, as
// on real hardware, which parallel ports overlap and a shared port cannot.
constexpr int DeviceWorkUs = 150;

// Sanitizers multiply the CPU work per exchange, so under them the run checks
// that nothing is lost or misdelivered but not the speed-up.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool TimingMeaningful = false;
#else
constexpr bool TimingMeaningful = true;
#endif

struct Failure
{
    std::atomic<int> count{0};
    std::mutex cs;
    QString first;
    void Add(const QString &what)
    {
        if (count++ == 0) {
            std::lock_guard lock(cs);
            first = what;
        }
    }
};

// A command only this client sends: its number and the sequence number,
// which the device echoes after the command code and error byte.
QByteArray Command(int client, int seq)
{
    QByteArray c(4, '\0');
    c[0] = char(0x10);
    c[1] = char(client);
    c[2] = char(seq & 0xFF);
    c[3] = char(seq >> 8);
    return c;
}

void RunClient(int client, int com, Failure &fail)
{
    TZelmo z;
    z.SetProtocolType(ProtocolType);
    z.Connect(1000 + client, QStringLiteral("load%1").arg(client), QStringLiteral("PC"));
    if (int r = z.OpenPort(com, 6, 100); r != 0)
        return fail.Add(QStringLiteral("open %1").arg(r));
    for (int seq = 0; seq < Commands; ++seq) {
        int r;
        while ((r = z.LockPort(com)) == -18)
            std::this_thread::yield();
        if (r != 0)
            return fail.Add(QStringLiteral("lock %1").arg(r));
        const QByteArray cmd = Command(client, seq);
        int code = -1;
        const QString answer = z.SendData(1000, TZelmo::DataToHex(cmd), code);
        const QString expected = TZelmo::DataToHex(cmd.left(1) + QByteArray(1, '\0') + cmd.mid(1));
        if (code != 0 || answer != expected)
            fail.Add(QStringLiteral("client %1 seq %2: %3 (%4)").arg(client).arg(seq).arg(answer).arg(code));
        if ((r = z.UnlockPort()) != 0)
            return fail.Add(QStringLiteral("unlock %1").arg(r));
    }
}

// Every command executed once, none lost, none twice.
void ExpectAllExecuted(const QList<QByteArray> &cmds, const std::vector<int> &clients)
{
    std::set<QByteArray> seen(cmds.begin(), cmds.end());
    EXPECT_EQ(seen.size(), size_t(cmds.size()));
    EXPECT_EQ(cmds.size(), qsizetype(clients.size()) * Commands);
    for (int c : clients)
        for (int seq = 0; seq < Commands; seq += 97)
            EXPECT_TRUE(seen.count(Command(c, seq))) << c << " " << seq;
}

qint64 RunClients(const std::vector<int> &coms, Failure &fail)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back(RunClient, c + 1, coms[size_t(c)], std::ref(fail));
    for (auto &th : threads)
        th.join();
    return t.elapsed();
}

} // namespace

TEST(ZelmoLoadTest, EightPortsRunInParallelSharedPortSerialises)
{
    TServerSettings saved = ServerSettings;
    ServerSettings.SetDefaults();

    std::vector<std::unique_ptr<TPtyDeviceEmulator>> devices;
    std::vector<int> own, shared;
    std::vector<int> clientNumbers;
    for (int c = 0; c < Clients; ++c) {
        devices.push_back(std::make_unique<TPtyDeviceEmulator>(Protocol));
        devices.back()->AnswerDelayUs = DeviceWorkUs;
        ASSERT_TRUE(devices.back()->Start());
        TComPort::SetDevicePath(FirstCom + c, devices.back()->SlavePath());
        own.push_back(FirstCom + c);
        shared.push_back(FirstCom + Clients);
        clientNumbers.push_back(c + 1);
    }
    TPtyDeviceEmulator sharedDevice(Protocol);
    sharedDevice.AnswerDelayUs = DeviceWorkUs;
    ASSERT_TRUE(sharedDevice.Start());
    TComPort::SetDevicePath(FirstCom + Clients, sharedDevice.SlavePath());

    // Timing on a machine that may be busy with other work: an attempt is
    // the 8-port run and the shared run; up to three attempts are made until
    // one shows the speed-up. Every attempt must lose nothing.
    bool fastEnough = false;
    int attempts = 0;
    for (; attempts < (TimingMeaningful ? 3 : 1) && !fastEnough; ++attempts) {
        Failure ownFail, sharedFail;
        const qint64 parallelMs = RunClients(own, ownFail);
        const qint64 sharedMs = RunClients(shared, sharedFail);
        std::cout << "8 ports: " << parallelMs << " ms, 1 port: " << sharedMs << " ms" << std::endl;
        fastEnough = sharedMs >= 5 * parallelMs;

        ASSERT_EQ(ownFail.count, 0) << ownFail.first.toStdString();
        ASSERT_EQ(sharedFail.count, 0) << sharedFail.first.toStdString();
        for (int c = 0; c < Clients; ++c)
            ExpectAllExecuted(devices[size_t(c)]->Commands().mid(attempts * Commands, Commands), {c + 1});
        ExpectAllExecuted(sharedDevice.Commands().mid(attempts * Clients * Commands, Clients * Commands),
                          clientNumbers);
    }
    if (TimingMeaningful) {
        EXPECT_TRUE(fastEnough) << "no attempt of " << attempts << " ran 5 times faster on 8 ports";
    }

    for (int c = 0; c <= Clients; ++c)
        TComPort::SetDevicePath(FirstCom + c, QString());
    ServerSettings = saved;
}
