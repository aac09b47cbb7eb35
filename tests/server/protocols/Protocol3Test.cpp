/*
 * Tests the protocol that selects itself with PSEL before a command and then makes a single
 * attempt: a refused select gives -8 with its own text, a defective answer E_NOHARDWARE. Besides
 * the timed replies of the script there is FLate, which the AfterWrite hook feeds once the command
 * frame is out, to imitate data that trails far behind its header.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "server/protocols/PrinterProtocol3.h"
#include "shared/CodePages.h"
#include "shared/LogFile.h"
#include "tests/server/protocols/ProtocolFixture.h"

namespace {

QByteArray Answer(uint8_t number, const QByteArray &data, bool badCrc = false)
{
    // Start byte 82, then 00, the number and the length of the data, low byte first; the CRC
    // leaves out the start byte.
    QByteArray f = Hex("8200") + char(number) + char(data.size() & 0xFF) + char(data.size() >> 8) + data;
    const uint16_t crc = TPrinterProtocol3::GetCrc(f.mid(1)) ^ (badCrc ? 1 : 0);
    return f + char(crc & 0xFF) + char(crc >> 8);
}

class Protocol3Test : public ProtocolFixture<TPrinterProtocol3>
{
protected:
    void AfterWrite() override
    {
        // The first write is PSEL and the second the command, so Writes must be empty before an
        // exchange that uses FLate.
        if (FPort->Writes.size() == 2 && !FLate.isEmpty())
            FPort->Feed(FLate, 5000);
    }

    QByteArray FLate; // sent long after the command frame
    const QByteArray PSEL = Hex("90"), Ok = Hex("91");
};

} // namespace

TEST(Protocol3Codec, FrameAndCrc)
{
    EXPECT_EQ(TPrinterProtocol3::GetCrc("123456789"), 0xAEE7);
    TPrinterProtocol3 p(nullptr, nullptr);
    p.SetFrameNumber(2);
    EXPECT_EQ(p.Encode(Hex("FC")), Hex("82000201 00FC1C0E"));
}

TEST_F(Protocol3Test, SelectsTheProtocolThenSendsFrameTwo)
{
    ScriptTimed({{Ok, 0}, {Answer(2, Hex("FC0001")), 0}});
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({PSEL, Hex("82000201 00FC1C0E")}));
    EXPECT_EQ(FCmd.Answer, Hex("FC0001"));
    EXPECT_EQ(FCmd.RxData, Answer(2, Hex("FC0001")));
    EXPECT_EQ(FParams.Timeout, 50);
}

TEST_F(Protocol3Test, RefusedSelectIsTheProtocolText)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/trace.log");
    GetLogFile()->SetFileName(path);
    GetLogFile()->SetEnabled(true);
    QString text;
    EXPECT_EQ(Run(&text), -8);
    FreeLogFile(); // closes the file
    EXPECT_EQ(text, QStringLiteral("Многоканальный протокол не поддерживается."));
    EXPECT_EQ(FPort->Writes, QList<QByteArray>({PSEL}));
    // The exception is logged as its message alone.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(AnsiToText(f.readAll()).contains(QStringLiteral("[ERROR] TPrinterProtocol3 Многоканальный протокол не поддерживается.\r\n")));
    // A 15 in place of 91 counts as a refusal, just as silence does.
    ScriptTimed({{Hex("15"), 0}});
    EXPECT_EQ(Run(), -8);
}

TEST_F(Protocol3Test, FrameNumberWrapsTo1)
{
    // The number is raised before sending: 254 goes out as 255, and the next is 1 because 0 is
    // left out.
    FProtocol.SetFrameNumber(254);
    ScriptTimed({{Ok, 0}, {Answer(255, Hex("FC00")), 0}, {Ok, 0}, {Answer(1, Hex("FC00")), 0}});
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(uint8_t(FPort->Writes.back()[2]), 1);
}

TEST_F(Protocol3Test, DefectiveAnswersAreNoConnectionWithoutAnOldAnswer)
{
    // A zero-length answer has a right CRC and is refused all the same. For "data too late" the
    // five header bytes come at once and the data 5000 ms on, beyond the command's 1000.
    const struct
    {
        const char *name;
        QByteArray answer;
        uint32_t delay;
    } cases[] = {
        {"bad crc", Answer(2, Hex("FC00"), true), 0},
        {"other number", Answer(3, Hex("FC00")), 0},
        {"zero length", Answer(2, {}), 0},
        {"no crc", Answer(2, Hex("FC00")).chopped(2), 0},
        {"wrong start", Hex("8300") + Answer(2, Hex("FC00")).mid(2), 0},
        {"nothing", QByteArray(), 0},
        {"data too late", Answer(2, Hex("FC00")).left(5), 0},
    };
    for (const auto &c : cases) {
        TPrinterProtocol3 p(FPort, &FParams);
        FCmd.Answer = Hex("AAAA"); // left by an earlier exchange
        ScriptTimed({{Ok, 0}, {c.answer, c.delay}});
        FLate = QByteArray(c.name) == "data too late" ? Hex("FC00") : QByteArray();
        FPort->Writes.clear();
        EXPECT_EQ(ResultOf([&] { p.Send(FCmd); }), E_NOHARDWARE) << c.name;
        EXPECT_TRUE(FCmd.Answer.isEmpty()) << c.name;
        EXPECT_EQ(FParams.Timeout, 50) << c.name;
        EXPECT_EQ(FPort->CmdTimeout(), 50u) << c.name;
        // Ten seconds outlast the 5000 ms of FLate, so its bytes can be purged here and do not
        // turn up in the next case.
        FPort->Advance(10000);
        FPort->Purge();
    }
}

TEST_F(Protocol3Test, TooLongCommandIsRefusedBeforeAnythingIsWritten)
{
    // 65536 does not fit the 16-bit length; not even PSEL goes out.
    FCmd.Command = QByteArray(65536, '\x01');
    EXPECT_EQ(Run(), -8);
    EXPECT_TRUE(FPort->Writes.isEmpty());
}
