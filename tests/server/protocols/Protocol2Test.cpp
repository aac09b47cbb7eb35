/*
 * Checks the numbered-frame protocol on the scripted port: a synchronisation frame fetches the
 * device's frame number n, commands then go out as n + 1, n + 2 and so on, and an answer must
 * carry its command's number. A wrong number leads to a new synchronisation, an unreadable answer
 * to sending the same frame again, and both end in E_NOHARDWARE when they persist. Expected frames
 * are built with the protocol's own Stuff, GetCrc and Encode, so the codec test pins these to
 * fixed bytes.
 */
#include <gtest/gtest.h>

#include "server/protocols/PrinterProtocol2.h"
#include "tests/server/protocols/ProtocolFixture.h"

namespace {

// Low byte first, the order in which length, number and CRC travel.
QByteArray Word(uint16_t v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}

// An answer frame as a device sends it.
QByteArray Answer(uint16_t number, const QByteArray &data, bool badCrc = false)
{
    // The length counts number and data before stuffing, without the CRC: FC00 gives 2 + 2 = 4.
    // The CRC covers length, number and data, also before stuffing; the start byte 8F stays
    // outside both.
    QByteArray body = Word(uint16_t(data.size() + 2)) + Word(number) + data;
    body += Word(TPrinterProtocol2::GetCrc(body) ^ (badCrc ? 1 : 0));
    return Hex("8F") + TPrinterProtocol2::Stuff(body);
}

// Length 0, no number, then the CRC 1D0F of the two zero bytes, low byte first.
const QByteArray Sync = Hex("8F00000F1D");

class Protocol2Test : public ProtocolFixture<TPrinterProtocol2>
{
protected:
    QByteArray CommandFrame(uint16_t number, const QByteArray &data)
    {
        // Encode takes the number from the protocol, so it is put back; otherwise building an
        // expected frame would shift the exchange under test.
        const uint16_t keep = FProtocol.FrameNumber();
        FProtocol.SetFrameNumber(number);
        const QByteArray f = FProtocol.Encode(data);
        FProtocol.SetFrameNumber(keep);
        return f;
    }
};

} // namespace

TEST(Protocol2Codec, FramesStuffingAndCrc)
{
    EXPECT_EQ(TPrinterProtocol2::GetCrc("123456789"), 0x29B1);
    TPrinterProtocol2 p(nullptr, nullptr);
    EXPECT_EQ(p.Encode(QByteArray()), Sync);
    p.SetFrameNumber(1);
    EXPECT_EQ(TPrinterProtocol2::GetCrc(Hex("04000100FC8F")), 0x48CE);
    // The 8F in the data travels as 9F 81, and the CRC 48CE as CE 48.
    EXPECT_EQ(p.Encode(Hex("FC8F")), Hex("8F04000100FC9F81CE48"));
    EXPECT_EQ(TPrinterProtocol2::Stuff(Hex("8F9F00")), Hex("9F819F8300"));
}

TEST_F(Protocol2Test, LearnsTheFrameNumberThenCountsUp)
{
    Script({Answer(41, {}), Answer(42, Hex("FC00"))});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({Sync, CommandFrame(42, Hex("FC"))}));
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));
    EXPECT_EQ(FCmd.TxData, CommandFrame(42, Hex("FC")));
    // The bytes read include the synchronisation answer of this exchange.
    EXPECT_EQ(FCmd.RxData, Answer(41, {}) + Answer(42, Hex("FC00")));
    Script({Answer(43, Hex("FC00"))});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes.back(), CommandFrame(43, Hex("FC")));
}

TEST_F(Protocol2Test, OlderFrameNumberMakesItSynchroniseAndResend)
{
    // Command 42 is answered with 40, so a new synchronisation yields 50 and the same command goes
    // out again as 51.
    Script({Answer(41, {}), Answer(40, Hex("FC00")), Answer(50, {}), Answer(51, Hex("FC01"))});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes,
              QList<QByteArray>({Sync, CommandFrame(42, Hex("FC")), Sync, CommandFrame(51, Hex("FC"))}));
    EXPECT_EQ(FCmd.Answer, Hex("FC01"));
    EXPECT_EQ(FProtocol.FrameNumber(), 52);
}

TEST_F(Protocol2Test, FifthMismatchIsNoConnection)
{
    // Five rounds of two replies: the synchronisation gives 1, then command 2 is answered with 1
    // again.
    Script({Answer(1, {}), Answer(1, {}), Answer(1, {}), Answer(1, {}), Answer(1, {}), Answer(1, {}),
            Answer(1, {}), Answer(1, {}), Answer(1, {}), Answer(1, {})});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes.count(Sync), 5);
    EXPECT_TRUE(FCmd.Answer.isEmpty());
}

TEST_F(Protocol2Test, FailedReadsResendTheSameFrameAndTheFourthIsNoConnection)
{
    const QByteArray bad = Answer(42, Hex("FC00"), true);
    Script({Answer(41, {}), bad, bad, Hex("8F0400") /* cut short */, bad});
    EXPECT_EQ(Run(), E_NOHARDWARE);
    EXPECT_EQ(FPort->Writes.count(CommandFrame(42, Hex("FC"))), 4);
    EXPECT_EQ(FPort->Writes.count(Sync), 1);
    // The device may have executed it: the next command learns the number anew
    // instead of reusing 42 and getting that command's answer.
    EXPECT_FALSE(FProtocol.Synchronized());
    Script({Answer(42, {}), Answer(43, Hex("FC00"))});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes.mid(FPort->Writes.size() - 2), QList<QByteArray>({Sync, CommandFrame(43, Hex("FC"))}));
}

TEST_F(Protocol2Test, BadEscapeInTheAnswerIsARetriedFailure)
{
    QByteArray bad = Answer(42, Hex("FC0011"));
    // Position 6 lies just behind the FC. Stuffing produces 9F 81 and 9F 83, so the pair 9F 00
    // cannot be decoded.
    bad.insert(6, Hex("9F00"));
    Script({Answer(41, {}), bad, Answer(42, Hex("FC00"))});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));

    // Every answer bad: -1, never the packet-format text.
    FProtocol.SetFrameNumber(7);
    QByteArray bad7 = Answer(7, Hex("FC0011"));
    bad7.insert(6, Hex("9F00"));
    Script({bad7, bad7, bad7, bad7});
    QString text;
    EXPECT_EQ(ResultOf([this] { FProtocol.Send(FCmd); }, &text), E_NOHARDWARE);
    EXPECT_EQ(text, SNoHardware());
}

TEST_F(Protocol2Test, AnySyncAnswerFailureIsNoConnection)
{
    QByteArray badEscape = Answer(5, Hex("0102"));
    badEscape.insert(5, Hex("9F00")); // inside the raw data block
    const QByteArray cases[] = {badEscape, Answer(5, {}, true), Hex("8F01"), QByteArray()};
    for (const QByteArray &c : cases) {
        TPrinterProtocol2 fresh(FPort, &FParams);
        Script({c});
        EXPECT_EQ(ResultOf([&] { fresh.Send(FCmd); }), E_NOHARDWARE) << c.toHex().constData();
        EXPECT_FALSE(fresh.Synchronized());
    }
}

TEST_F(Protocol2Test, UnstuffsAnswersAlsoWhenTheRawBlockEndsInsideAPair)
{
    // A read of the announced length can stop between 9F and its second byte: data 9F is announced
    // as 3 with its number, but takes 4 bytes on the wire, 0A 00 9F 83.
    const QByteArray datas[] = {Hex("FC8F9F8F9F"), Hex("FC009F"), Hex("8F8F8F8F"), Hex("9F")};
    for (const QByteArray &data : datas) {
        TPrinterProtocol2 p(FPort, &FParams);
        FCmd.Command = Hex("FC");
        Script({Answer(9, {}), Answer(10, data)});
        ASSERT_EQ(ResultOf([&] { p.Send(FCmd); }), 0) << data.toHex().constData();
        EXPECT_EQ(FCmd.Answer, data);
        EXPECT_EQ(FCmd.RxData, Answer(9, {}) + Answer(10, data)); // every byte once
    }
}

TEST_F(Protocol2Test, JunkBeforeTheFrameIsDropped)
{
    Script({Hex("3344") + Answer(41, {}), Hex("00") + Answer(42, Hex("FC00"))});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FCmd.Answer, Hex("FC00"));
}

TEST_F(Protocol2Test, FrameNumberWrapsTo0)
{
    Script({Answer(65534, {}), Answer(65535, Hex("FC00")), Answer(0, Hex("FC00"))});
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes.back(), CommandFrame(0, Hex("FC")));
    EXPECT_EQ(FProtocol.FrameNumber(), 1);
}

TEST_F(Protocol2Test, TooLongCommandIsRefusedBeforeAnythingIsWritten)
{
    // 65534 plus 2 for the number is 65536, one more than the 16-bit length can hold.
    FCmd.Command = QByteArray(65534, '\x01');
    EXPECT_EQ(Run(), -8);
    EXPECT_TRUE(FPort->Writes.isEmpty());
}
