/*
 * Exchanges commands between the server's serial port and protocol classes and an emulated device
 * at the other end of a pseudo-terminal. A Rig starts the device, maps a port number to the slave
 * side and gets the protocol from the factory; its Exchange opens the port, sends and returns
 * ResultOf's code, with the answer left in Cmd. The tests cover byte values, faults with recovery,
 * unplugging and the masking of passwords in the trace.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "server/ports/ComPort.h"
#include "server/protocols/PrinterProtocolFactory.h"
#include "shared/LogFile.h"
#include "support/server/PtyDeviceEmulator.h"
#include "tests/server/protocols/ProtocolTestUtils.h"

namespace {

constexpr int Com = 21;

// One emulated device on a pty, the server's port and protocol on the slave.
struct Rig
{
    explicit Rig(TPtyDeviceEmulator::TProtocol protocol) : Device(protocol)
    {
        // ASSERT_TRUE contains a return and cannot be used in a constructor, so the result is kept
        // in Ok for the tests to check.
        Ok = Device.Start();
        TComPort::SetDevicePath(Com, Device.SlavePath());
        Params.ComNumber = Com;
        Params.BaudRate = 6;
        Params.Timeout = 50;
        // The emulator's enum values must equal the protocol types the factory expects.
        Params.ProtocolType = int(protocol);
        Port = std::make_shared<TComPort>(&Params);
        Protocol = GetProtocolFactory(Params.ProtocolType).Instance(Port, &Params);
    }
    // The path belongs to the port number, not to the Port object, so it is taken back before
    // another Rig uses the same number.
    ~Rig() { TComPort::SetDevicePath(Com, QString()); }

    // As the owning port runs an exchange: open, then send.
    int Exchange(const QByteArray &command, int timeout = 300, QString *text = nullptr)
    {
        Cmd.Command = command;
        Cmd.Timeout = timeout;
        // Open is inside the guarded call, so its failure also comes back as a code, such as
        // E_PORTOPEN after unplugging.
        return ResultOf([this] { Port->Open(); Protocol->Send(Cmd); }, text);
    }

    // Members are destroyed in reverse order: Protocol and Port go before Params, to which both
    // were given a pointer, and before the device.
    TPtyDeviceEmulator Device;
    bool Ok = false;
    TConnectionParams Params;
    std::shared_ptr<TComPort> Port;
    IPrinterProtocolPtr Protocol;
    TCommandRec Cmd;
};

QByteArray Bytes(int from, int to)
{
    QByteArray b;
    for (int i = from; i <= to; ++i)
        b.append(char(i));
    return b;
}

const char *Name(TPtyDeviceEmulator::TProtocol p)
{
    return p == TPtyDeviceEmulator::Protocol1 ? "protocol 1" : p == TPtyDeviceEmulator::Protocol2 ? "protocol 2" : "protocol 3";
}

const TPtyDeviceEmulator::TProtocol AllProtocols[] = {TPtyDeviceEmulator::Protocol1, TPtyDeviceEmulator::Protocol2,
                                                      TPtyDeviceEmulator::Protocol3};

} // namespace

TEST(PtyExchangeTest, EveryByteValueRoundTripsInEachProtocol)
{
    for (auto protocol : AllProtocols) {
        Rig rig(protocol);
        ASSERT_TRUE(rig.Ok);
        // Protocol 1 carries at most 255 data bytes: two commands.
        const QList<QByteArray> parts = protocol == TPtyDeviceEmulator::Protocol1
            ? QList<QByteArray>{Bytes(0, 127), Bytes(128, 255)}
            : QList<QByteArray>{Bytes(0, 255)};
        for (const QByteArray &part : parts) {
            const QByteArray command = Hex("FC") + part;
            ASSERT_EQ(rig.Exchange(command), 0) << Name(protocol);
            // The emulator puts a 00 behind the command code and echoes the rest: FC 41 comes back
            // as FC 00 41.
            EXPECT_EQ(rig.Cmd.Answer, Hex("FC00") + part) << Name(protocol);
        }
        // Several exchanges in a row keep the line in step.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(rig.Exchange(Hex("1000") + char(i)), 0) << Name(protocol);
        EXPECT_EQ(rig.Cmd.Answer, Hex("100000") + char(4));
        // A command that ran twice would raise this count.
        EXPECT_EQ(rig.Device.Commands().size(), parts.size() + 5) << Name(protocol);
    }
}

TEST(PtyExchangeTest, FaultsEndInTheProtocolsResultCodes)
{
    using P = TPtyDeviceEmulator;
    // Protocols 1 and 2 retry, so small fault counts end in 0 and a count of 100 outlasts them.
    // Protocol 3 does not: one bad answer is fatal, and silence gives -8 because PSEL gets no
    // reply. The 600 ms delay exceeds the 300 ms timeout, yet protocols 1 and 2 still get the
    // answer.
    const struct
    {
        P::TProtocol protocol;
        const char *fault;
        std::function<void(P &)> set;
        int expected;
    } cases[] = {
        {P::Protocol1, "silence", [](P &d) { d.Silent = true; }, E_NOHARDWARE},
        {P::Protocol1, "one NAK", [](P &d) { d.NakFrames = 1; }, 0},
        {P::Protocol1, "NAKs only", [](P &d) { d.NakFrames = 100; }, E_NOHARDWARE},
        {P::Protocol1, "late answer", [](P &d) { d.LateAnswerMs = 600; }, 0},
        {P::Protocol1, "bad check byte", [](P &d) { d.BadCheckSum = 1; }, 0},
        {P::Protocol1, "junk before answer", [](P &d) { d.JunkBefore = 1; }, 0},
        {P::Protocol2, "silence", [](P &d) { d.Silent = true; }, E_NOHARDWARE},
        {P::Protocol2, "late answer", [](P &d) { d.LateAnswerMs = 600; }, 0},
        {P::Protocol2, "wrong frame number", [](P &d) { d.WrongFrameNumber = 2; }, 0},
        {P::Protocol2, "bad check sum", [](P &d) { d.BadCheckSum = 2; }, 0},
        {P::Protocol2, "bad check sum always", [](P &d) { d.BadCheckSum = 100; }, E_NOHARDWARE},
        {P::Protocol2, "bad escape pair", [](P &d) { d.BadEscape = 2; }, 0},
        {P::Protocol2, "bad escape pair always", [](P &d) { d.BadEscape = 100; }, E_NOHARDWARE},
        {P::Protocol2, "junk before answer", [](P &d) { d.JunkBefore = 2; }, 0},
        {P::Protocol3, "silence", [](P &d) { d.Silent = true; }, -8},
        {P::Protocol3, "PSEL refused", [](P &d) { d.RefusePsel = true; }, -8},
        {P::Protocol3, "late answer", [](P &d) { d.LateAnswerMs = 600; }, E_NOHARDWARE},
        {P::Protocol3, "wrong frame number", [](P &d) { d.WrongFrameNumber = 1; }, E_NOHARDWARE},
        {P::Protocol3, "bad check sum", [](P &d) { d.BadCheckSum = 1; }, E_NOHARDWARE},
        {P::Protocol3, "junk before answer", [](P &d) { d.JunkBefore = 1; }, E_NOHARDWARE},
    };
    for (const auto &c : cases) {
        Rig rig(c.protocol);
        ASSERT_TRUE(rig.Ok);
        // A clean exchange comes first, so that protocol 2 already has its frame number and the
        // fault meets the command's answer, not the synchronisation.
        ASSERT_EQ(rig.Exchange(Hex("FC01")), 0) << Name(c.protocol) << ": " << c.fault;
        c.set(rig.Device);
        const int got = rig.Exchange(Hex("FC02"), 300);
        EXPECT_EQ(got, c.expected) << Name(c.protocol) << ": " << c.fault;
        if (got == 0)
            EXPECT_EQ(rig.Cmd.Answer, Hex("FC0002")) << Name(c.protocol) << ": " << c.fault;
        else
            EXPECT_TRUE(rig.Cmd.Answer.isEmpty()) << Name(c.protocol) << ": " << c.fault;
        // Retries must not run the command again. After a wrong number protocol 2 synchronises and
        // sends it under a new number, so there the device may count it more than once.
        if (c.expected == 0 && QByteArray(c.fault) != "wrong frame number") {
            EXPECT_EQ(rig.Device.Commands().count(Hex("FC02")), 1) << Name(c.protocol) << ": " << c.fault;
        }

        // Switched off again, the device is reached as before.
        rig.Device.Silent = false;
        rig.Device.RefusePsel = false;
        rig.Device.NakFrames = 0;
        rig.Device.BadCheckSum = 0;
        rig.Device.BadEscape = 0;
        rig.Device.WrongFrameNumber = 0;
        rig.Device.JunkBefore = 0;
        // The delay is read and cleared in one step. Where the exchange failed, the late answer is
        // still on its way; unless it is awaited, it could arrive in the middle of the next
        // exchange.
        if (rig.Device.LateAnswerMs.exchange(0) > 0 && got != 0) {
            const int sent = rig.Device.AnswersSent();
            EXPECT_TRUE(rig.Device.WaitFor([&] { return rig.Device.AnswersSent() > sent; }));
        }
        EXPECT_EQ(rig.Exchange(Hex("FC03")), 0) << Name(c.protocol) << ": " << c.fault << " (after)";
        EXPECT_EQ(rig.Cmd.Answer, Hex("FC0003")) << Name(c.protocol) << ": " << c.fault;
    }
}

TEST(PtyExchangeTest, UnpluggedDeviceIsSeenAsRemoval)
{
    for (auto protocol : AllProtocols) {
        Rig rig(protocol);
        ASSERT_TRUE(rig.Ok);
        ASSERT_EQ(rig.Exchange(Hex("FC")), 0);
        rig.Device.Unplug();
        const int first = rig.Exchange(Hex("FC"));
        // The loss may show during the exchange or already at Open. Either way the port must end
        // up closed, and the next attempt fails at opening.
        EXPECT_TRUE(first == E_NOHARDWARE || first == E_PORTOPEN) << Name(protocol) << ": " << first;
        EXPECT_FALSE(rig.Port->GetOpened()) << Name(protocol);
        EXPECT_EQ(rig.Exchange(Hex("FC")), E_PORTOPEN) << Name(protocol);
    }
}

TEST(PtyExchangeTest, TracesMaskThePasswordOfStatusAndCancelCommands)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/trace.log");
    for (auto protocol : AllProtocols) {
        GetLogFile()->SetFileName(path);
        GetLogFile()->SetEnabled(true);
        {
            // The inner block destroys the rig before the log is freed, so its port and protocol
            // cannot log afterwards.
            Rig rig(protocol);
            ASSERT_TRUE(rig.Ok);
            rig.Device.SetAnswer(0x11, Hex("1100") + QByteArray(10, '\x01'));
            rig.Device.SetAnswer(0x88, Hex("8800"));
            ASSERT_EQ(rig.Exchange(Hex("11A1B2C3D4")), 0) << Name(protocol);
            ASSERT_EQ(rig.Exchange(Hex("88A1B2C3D4")), 0) << Name(protocol);
            EXPECT_EQ(rig.Cmd.TxData.mid(rig.Cmd.TxData.indexOf(Hex("88")), 5), Hex("88A1B2C3D4")); // sent whole
        }
        FreeLogFile(); // closes the file
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray log = f.readAll();
        EXPECT_TRUE(log.contains("** **")) << Name(protocol);
        // The four bytes behind the command code are the password, looked for as hex pairs with
        // blanks between them.
        EXPECT_FALSE(log.contains("A1 B2")) << Name(protocol);
        EXPECT_FALSE(log.contains("C3 D4")) << Name(protocol);
        f.close();
        // A leftover file could let one protocol's mask satisfy the check for the next.
        QFile::remove(path);
    }
}
