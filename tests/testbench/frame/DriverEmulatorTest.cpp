/*
 * Runs the shared driver's helpers against the default emulated register and checks what the
 * register stores, prints and receives. The fixture frees the shared driver around each test and
 * resets the factory, so a test's first Driver() call creates a new instance. Register() is the
 * other way in: tests set modes, parameters and failures there and read back printed texts and
 * sent tags. The last test lets two threads use the one driver at the same time.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>

#include "platform/Exceptions.h"
#include "shared/DriverError.h"
#include "support/kelvo/KelvoEnv.h"
#include "testbench/frame/untDriver.h"

namespace {

// The shared driver on the default emulated register.
class DriverEmulatorTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        // An existing instance would stay in use whatever the factory is, so it is dropped here.
        FreeDriver();
        SetDriverFactory(nullptr);
    }
    void TearDown() override
    {
        FreeDriver();
        KelvoEnvTest::TearDown();
    }
};

} // namespace

TEST_F(DriverEmulatorTest, TablesThroughTheHelpers)
{
    // 18 is the fiscal-storage table 14 of this model; the register has no table 18.
    EXPECT_EQ(Driver().ReadTableStr(18, 1, 7), QByteArray("\xCE\xCE\xCE \"\xDD\xEC\xF3\xEB\xFF\xF2\xEE\xF0\""));
    EXPECT_EQ(Driver().ReadTableInt(19, 1, 2), 7777);
    // ReadTableDef sends the table number as it is: the register refuses 18 with code 93 and the
    // default comes back. Table 17 exists, so its real value 4 wins over the default.
    EXPECT_EQ(Driver().ReadTableDef(18, 1, 3, -5), -5);
    EXPECT_EQ(Driver().ResultCode, 93);
    EXPECT_EQ(Driver().ReadTableDef(17, 1, 17, -5), 4);

    Driver().WriteTableInt(1, 1, 4, 9);
    EXPECT_EQ(Driver().ReadTableInt(1, 1, 4), 9);
    // A refused write throws, and the register's code stays readable in ResultCode. Writes don't
    // map table numbers either, so table 18 ends in 93 below.
    EXPECT_THROW(Driver().WriteTableInt(1, 1, 4, 99), EAbort);
    EXPECT_EQ(Driver().ResultCode, 51);
    EXPECT_THROW(Driver().WriteTableInt(18, 1, 1, 1), EAbort);
    EXPECT_EQ(Driver().ResultCode, 93);
}

TEST_F(DriverEmulatorTest, ModelParameters)
{
    EXPECT_TRUE(Driver().CapFN());
    EXPECT_FALSE(Driver().CapCashCore());
    EXPECT_EQ(Driver().GetModelID(), 19);
    EXPECT_TRUE(Driver().IsModelType2());
    EXPECT_EQ(Driver().FSTableNumber(), 14);
    EXPECT_EQ(Driver().Font1Width(), 48);
    EXPECT_EQ(Driver().MaxLineWidth(), 576);
    Register()->SetModelParam(32, 17);
    EXPECT_FALSE(Driver().IsModelType2());
    // A parameter without a value aborts the query; it doesn't read as false.
    Register()->SetModelParam(71, QVariant());
    EXPECT_THROW(Driver().CapFN(), EAbort);
}

TEST_F(DriverEmulatorTest, PrintTextIntoTheJournal)
{
    EXPECT_EQ(Driver().GetPrintStringWidth(3), 24);
    Driver().Password = 1;
    const QString line = QString(30, QLatin1Char('a'));
    // Four busy answers are survived because the fifth attempt succeeds. The 30 letters then print
    // as 24 and 6.
    Register()->FailNext(KelvoOp::PrintStringWithFont, 80, 4);
    Driver().PrintText(line + QStringLiteral("\r\nКонец"), 3);
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({line.left(24), line.mid(24), QStringLiteral("Конец")}));
    EXPECT_EQ(Driver().Password, 1);

    Register()->ClearPrintedLines();
    // Five busy answers use up the attempts for a line, so the call aborts with nothing printed.
    Register()->FailNext(KelvoOp::PrintStringWithFont, 75, 5);
    EXPECT_THROW(Driver().PrintText(QStringLiteral("x"), 3), EAbort);
    EXPECT_TRUE(Register()->PrintedTexts().isEmpty());

    Driver().PrintText(QStringLiteral("Перенос ") + line + line, 0);
    EXPECT_EQ(Register()->PrintedTexts().size(), 2);

    // A width below one character still prints, line by line.
    Register()->ClearPrintedLines();
    Register()->SetFont(3, 1000, 24);
    Driver().PrintText(QStringLiteral("abc\r\ndef"), 3);
    EXPECT_EQ(Register()->PrintedLines().size(), 2);
}

TEST_F(DriverEmulatorTest, TagsAndCommands)
{
    Driver().BeginSTLVTag(1224);
    Driver().AddTagStr(1225, QStringLiteral("ООО"));
    Driver().AddTagByte(1226, 7);
    Driver().SendSTLVTagOperation(1224);
    Driver().SendTagUnixTime(1273, 25569.0);
    const QList<SentTag> sent = Register()->SentTags();
    // Parts added to an open STLV tag are not sent on their own, so five calls give two sent tags.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].operation);
    // Numbers and lengths are little-endian: 1224 is 04C8 hex, written c804, and its length 12
    // covers 4+3 bytes for the text tag and 4+1 for the byte tag.
    EXPECT_EQ(sent[0].tlv, QByteArray::fromHex("c8040c00" "c90403008e8e8e" "ca04010007"));
    // Day 25569 is 1 January 1970, so the Unix time is zero.
    EXPECT_EQ(sent[1].tlv, QByteArray::fromHex("f904040000000000"));

    QByteArray answer;
    EXPECT_EQ(Driver().SendCommand(QByteArray("\x10", 1), answer), 0);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(answer, QByteArray("\x10\x00\x01\x04\x00", 5));
    EXPECT_EQ(Driver().ECRInput.value(), QStringLiteral("10"));
    EXPECT_EQ(Driver().SendCommand(QByteArray("\x55", 1)), 55);
}

TEST_F(DriverEmulatorTest, UnitCheckShowsTheRegistersModes)
{
    Register()->SetMode(4, 5);
    try {
        Check(115);
        ADD_FAILURE();
    } catch (const EDriverError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Команда не поддерживается в данном режиме (Смена закрыта)"));
    }
    try {
        Check(114);
        ADD_FAILURE();
    } catch (const EDriverError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Команда не поддерживается в данном подрежиме (Идет печать)"));
    }
    // With the bench cleared there is no submode text to add, so the message comes without
    // brackets.
    Bench::Instance().Clear();
    try {
        Check(114);
        ADD_FAILURE();
    } catch (const EDriverError &e) {
        EXPECT_EQ(e.ErrorCode(), 114);
        EXPECT_EQ(e.Message(), QStringLiteral("Команда не поддерживается в данном подрежиме"));
    }
}

// The window thread runs a helper that swaps the password for a moment while a
// worker checks which operator the register sees: the helpers hold the lock,
// so the worker never sees the administrator's password.
TEST_F(DriverEmulatorTest, HelpersAndWorkerDoNotInterleave)
{
    Driver().Password = 1;
    std::atomic<int> errors{0};
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    QThread *worker = QThread::create([&] {
        TDriver &d = Driver();
        while (!stop) {
            // The session spans the call and the reads of its result fields; without it the other
            // thread's call could change them in between.
            auto s = d.session();
            if (d.GetECRStatus() != 0 || d.OperatorNumber != 1 || d.ECRMode != 4)
                ++errors;
            ++rounds;
        }
    });
    worker->start();
    // Runs at least 200 calls and goes on until the worker has done 50 rounds. The cap inside ends
    // the loop if the worker makes no progress, and the last check then reports it.
    for (int i = 0; i < 200 || rounds < 50; ++i) {
        if (Driver().GetPrintStringWidth(1 + i % 7) < 1)
            ++errors;
        if (i > 100000)
            break;
    }
    stop = true;
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30000)));
    delete worker;
    EXPECT_EQ(errors, 0);
    EXPECT_GE(rounds, 50);
}
