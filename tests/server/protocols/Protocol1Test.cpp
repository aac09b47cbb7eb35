/*
 * Runs the ENQ/ACK/NAK protocol on a scripted fake port, where the n-th write gets the n-th reply,
 * so a script reads as a dialogue and FPort->Writes holds the server's side of it. An exchange
 * asks with ENQ, sends the frame once NAK shows an idle device, takes ACK plus the answer frame
 * and confirms with ACK. The later tests disturb one of these steps and check the bytes written,
 * the result code or what is left in FCmd.Answer.
 */
#include <gtest/gtest.h>

#include "server/protocols/PrinterProtocol1.h"
#include "tests/server/protocols/ProtocolFixture.h"

namespace {

class Protocol1Test : public ProtocolFixture<TPrinterProtocol>
{
protected:
    // Wraps data in STX, length byte and check byte; Encode works without a port or parameters, so
    // both may be null.
    static QByteArray Frame(const char *hex) { return TPrinterProtocol(nullptr, nullptr).Encode(Hex(hex)); }

    const QByteArray ENQ = Hex("05"), ACK = Hex("06"), NAK = Hex("15"), None;
    const QByteArray Cmd = Hex("0201FCFD");
};

} // namespace

TEST(Protocol1Codec, FrameAndCheckByte)
{
    TPrinterProtocol p(nullptr, nullptr);
    // The check byte is the XOR of length and data, without the STX: 01 ^ FC = FD.
    EXPECT_EQ(p.Encode(Hex("FC")), Hex("0201FCFD"));
    EXPECT_EQ(p.Encode(QByteArray()), Hex("020000"));
    const QByteArray frame = p.Encode(QByteArray(300, '\x01'));
    EXPECT_EQ(uint8_t(frame[1]), 44); // the length byte keeps the low 8 bits
    EXPECT_EQ(frame.size(), 303);
}

TEST_F(Protocol1Test, IdleDevice)
{
    Script({NAK, ACK + Frame("FC0001"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, Cmd, ACK}));
    EXPECT_EQ(FCmd.Answer, Hex("FC0001"));
    EXPECT_EQ(FCmd.TxData, Cmd);
    EXPECT_EQ(FCmd.RxData, Frame("FC0001"));
    // The answer's body waits on the port's timeout, the STX on the command's.
    EXPECT_TRUE(FPort->Calls.contains(QStringLiteral("ReadEx 4 50")));
}

TEST_F(Protocol1Test, OldAnswerIsReadAndDroppedBeforeTheCommand)
{
    // ACK to the first ENQ announces a waiting answer. It is read and confirmed with ACK, and a
    // second ENQ must bring NAK before the command goes out.
    Script({ACK + Frame("1100"), None, NAK, ACK + Frame("FC00"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, ACK, ENQ, Cmd, ACK}));
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));
}

TEST_F(Protocol1Test, RefusedFrameIsSentFourTimesThenNoConnection)
{
    Script({NAK, NAK, NAK, NAK, NAK});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes.count(Cmd), 4);
}

TEST_F(Protocol1Test, EnqInsteadOfAcknowledgementFailsAtOnce)
{
    Script({NAK, ENQ});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, Cmd}));
}

TEST_F(Protocol1Test, MissingAnswerIsFetchedWithEnq)
{
    // The command is acknowledged but no answer follows, so an ENQ fetches it; sending the command
    // again could run it twice.
    Script({NAK, ACK, ACK + Frame("FC00"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, Cmd, ENQ, ACK}));
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));
    // The first wait for the answer was the command's timeout.
    EXPECT_EQ(FPort->LongestWait, 1000u);
}

TEST_F(Protocol1Test, MissingAnswerAndIdleDeviceIsNoConnection)
{
    Script({NAK, ACK, NAK});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_TRUE(FCmd.Answer.isEmpty());
}

TEST_F(Protocol1Test, MissingAnswerWithOneAnswerTryIsNoConnection)
{
    // The one try is used up by the wait after the command, so no ENQ follows.
    FParams.MaxAnsCount = 1;
    Script({NAK, ACK});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes.size(), 2);
}

TEST_F(Protocol1Test, BadCheckByteIsRefusedAndTheAnswerFetchedAgain)
{
    QByteArray bad = Frame("FC0099");
    // Flipping one bit turns the right check byte 66 into 67.
    bad.back() = char(bad.back() ^ 1);
    Script({NAK, ACK + bad, None, ACK + Frame("FC0001"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, Cmd, NAK, ENQ, ACK}));
    EXPECT_EQ(FCmd.Answer, Hex("FC0001"));
}

TEST_F(Protocol1Test, AnswerThatNeverChecksOutIsNeverHandedOn)
{
    QByteArray bad = Frame("FC0099");
    bad.back() = char(bad.back() ^ 1);
    Script({NAK, ACK + bad, None, ACK + bad, None, ACK + bad, None, ACK + bad, None, ACK + bad, None, ACK + bad, None});
    FCmd.Answer = Hex("AA"); // left from an earlier exchange
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_TRUE(FCmd.Answer.isEmpty());
}

TEST_F(Protocol1Test, SilentDeviceGetsFiveInquiriesWithReconnects)
{
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>(5, ENQ));
    // One open comes from SetUp, the other five from a reconnect per unanswered ENQ.
    EXPECT_EQ(FPort->Opens, 1 + 5);
    EXPECT_LE(FPort->LongestWait, 50u);
}

TEST_F(Protocol1Test, EnqAnswerMakesTheServerDropTheLineAndAskAgain)
{
    Script({ENQ + Hex("3344"), NAK, ACK + Frame("FC00"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({ENQ, ENQ, Cmd, ACK}));
    EXPECT_TRUE(FPort->Calls.contains(QStringLiteral("SetCmdTimeout 100")));
}

TEST_F(Protocol1Test, JunkBeforeTheAcknowledgement)
{
    // 0xFF is followed by one more read in the same attempt; other bytes end an attempt.
    Script({Hex("FF15"), Hex("3344") + ACK + Frame("FC00"), None});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));
}

TEST_F(Protocol1Test, TooLongCommandIsRefusedBeforeAnythingIsWritten)
{
    // The length byte holds at most 255, so 256 bytes are refused and 255 still pass.
    FCmd.Command = QByteArray(256, '\x01');
    QString text;
    EXPECT_EQ(ResultOf([this] { FProtocol.Send(FCmd); }, &text), -8);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(FPort->Writes.isEmpty());
    FCmd.Command = QByteArray(255, '\x01');
    Script({NAK, ACK + Frame("0100"), None});
    EXPECT_EQ(Run(), 0);
}
