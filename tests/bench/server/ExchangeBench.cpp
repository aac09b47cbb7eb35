// Exchanges per second through TComPort and protocols 1 and 2 against the pty
// device emulator, beside the raw pty round trip of the same bytes: the
// protocol's own cost is the difference.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "server/ports/ComPort.h"
#include "server/protocols/PrinterProtocol1.h"
#include "server/protocols/PrinterProtocol2.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

constexpr int Com = 31;

// Exchanges through TComPort and Protocol against an emulated device on a pty.
template <class Protocol>
void RunExchanges(benchmark::State &state, TPtyDeviceEmulator::TProtocol deviceProtocol)
{
    TPtyDeviceEmulator device(deviceProtocol);
    if (!device.Start()) {
        state.SkipWithError("no pty");
        return;
    }
    TComPort::SetDevicePath(Com, device.SlavePath());
    TConnectionParams params;
    params.ComNumber = Com;
    params.BaudRate = 6;
    params.Timeout = 100;
    auto port = std::make_shared<TComPort>(&params);
    Protocol protocol(port, &params);
    TCommandRec cmd;
    cmd.Command = QByteArray(1, '\xFC') + QByteArray(int(state.range(0)), '\x11');
    cmd.Timeout = 1000;
    port->Open();
    for (auto _ : state) {
        protocol.Send(cmd);
        benchmark::DoNotOptimize(cmd.Answer.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["held"] = device.HeldAnswers();
    TComPort::SetDevicePath(Com, QString());
}

void BM_Protocol2Exchange(benchmark::State &state)
{
    RunExchanges<TPrinterProtocol2>(state, TPtyDeviceEmulator::Protocol2);
}

// Protocol 1: ENQ, frame, answer and the final ACK, which has left the port
// before the exchange returns ("held" counts exchanges that found the
// previous answer still held: its ACK was lost).
void BM_Protocol1Exchange(benchmark::State &state)
{
    RunExchanges<TPrinterProtocol>(state, TPtyDeviceEmulator::Protocol1);
}

// The same frames bounced by a plain echo on the master side, read back with poll.
void BM_RawPtyRoundTrip(benchmark::State &state)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    char name[128];
    ::ptsname_r(master, name, sizeof name);
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    TPrinterProtocol2 codec(nullptr, nullptr);
    const QByteArray request = codec.Encode(QByteArray(1, '\xFC') + QByteArray(int(state.range(0)), '\x11'));
    const QByteArray answer = codec.Encode(QByteArray::fromHex("FC00") + QByteArray(int(state.range(0)), '\x11'));
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        char buf[4096];
        qsizetype got = 0;
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                continue;
            got += n;
            if (got >= request.size()) {
                got = 0;
                [[maybe_unused]] ssize_t w = ::write(master, answer.constData(), size_t(answer.size()));
            }
        }
    });
    char buf[4096];
    for (auto _ : state) {
        [[maybe_unused]] ssize_t w = ::write(slave, request.constData(), size_t(request.size()));
        qsizetype got = 0;
        while (got < answer.size()) {
            pollfd p{slave, POLLIN, 0};
            ::poll(&p, 1, 1000);
            const ssize_t n = ::read(slave, buf, sizeof buf);
            if (n > 0)
                got += n;
        }
    }
    stop = true;
    echo.join();
    state.SetItemsProcessed(state.iterations());
    ::close(slave);
    ::close(master);
}

// The protocol's work on the same frames without any I/O: both frames
// encoded, as many check sums and stuffing passes as one exchange makes.
void BM_Protocol2Frames(benchmark::State &state)
{
    TPrinterProtocol2 codec(nullptr, nullptr);
    const QByteArray command = QByteArray(1, '\xFC') + QByteArray(int(state.range(0)), '\x11');
    const QByteArray answer = QByteArray::fromHex("FC00") + QByteArray(int(state.range(0)), '\x11');
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.Encode(command));
        benchmark::DoNotOptimize(codec.Encode(answer));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Protocol2Frames)->Arg(1)->Arg(64)->Arg(250);
BENCHMARK(BM_RawPtyRoundTrip)->Arg(1)->Arg(64)->Arg(250)->UseRealTime();
BENCHMARK(BM_Protocol2Exchange)->Arg(1)->Arg(64)->Arg(250)->UseRealTime();
BENCHMARK(BM_Protocol1Exchange)->Arg(1)->Arg(64)->Arg(200)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
