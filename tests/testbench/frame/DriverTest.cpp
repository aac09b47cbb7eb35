/*
 * Checks the exact traffic between the driver helpers and the device: which properties are
 * written, in which order, and which operation follows. A scripted device takes the register's
 * place; tests queue result codes, install handlers that fill in the answer, and then read the
 * recorded log. The log has to be cleared before the call under test, because the checks compare
 * whole sequences. The last two tests cover the shared instance itself: its creation, release,
 * failed creation, and a worker thread that still holds it after FreeDriver.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/Exceptions.h"
#include "shared/DriverError.h"
#include "support/kelvo/KelvoEnv.h"
#include "support/kelvo/ScriptedDevice.h"
#include "testbench/frame/untDriver.h"

namespace {

// The shared driver on a scripted device.
class DriverTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        FreeDriver();
        dev = std::make_shared<ScriptedDevice>();
        // Parameters 72 and 73 hold the real numbers of tables 18 and 19, so reads of those two go
        // to tables 14 and 15.
        dev->SetModelParam(72, 14);
        dev->SetModelParam(73, 15);
        auto device = dev;
        // The factory holds its own pointer to the device through the local copy, so it doesn't
        // depend on the fixture object.
        SetDriverFactory([device] { return std::make_shared<TDriver>(device); });
        // The driver is created here on purpose, before the log is cleared: what its creation
        // sends to the device would otherwise show up in the first sequence a test compares.
        Driver();
        dev->ClearLog();
    }
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory(nullptr);
        KelvoEnvTest::TearDown();
    }

    // Font metrics that give `width` characters per line.
    void SetWidth(int printWidth, int charWidth)
    {
        // The handler runs later, when the driver asks for the metrics, so the two widths are
        // captured by value. The driver divides them: 100 and 10 give 10 characters per line.
        dev->OnCall(KelvoOp::GetFontMetrics, [=](KelvoState &s) {
            s.PrintWidth = printWidth;
            s.CharWidth = charWidth;
            return 0;
        });
    }

    // Collects the text of each print attempt in order, refused ones included, so a retried line
    // appears several times.
    QStringList Printed() const
    {
        QStringList chunks;
        for (const ScriptedCall &c : dev->Calls())
            if (c.op == KelvoOp::PrintStringWithFont)
                chunks.append(c.state.StringForPrinting);
        return chunks;
    }

    // Shared with the driver factory; tests use it to script answers and to read the log.
    std::shared_ptr<ScriptedDevice> dev;
};

} // namespace

TEST_F(DriverTest, TableHelpersMapOnlyTheirReads)
{
    struct Case
    {
        const char *name;
        std::function<void()> call;
        // Expected log: property writes as Name=value and operations by name, in the order they
        // reach the device.
        QStringList sequence;
    };
    // The row is written before the mapping is read and the table number after it. Table 17,
    // ReadTableDef and WriteTableInt go out without a mapping query. 4000000000 doesn't fit a
    // signed 32-bit field and arrives as 4000000000 - 4294967296 = -294967296.
    const Case cases[] = {
        {"ReadTableInt 18", [] { Driver().ReadTableInt(18, 1, 2); },
         {"RowNumber=1", "ModelParamNumber=72", "ReadModelParamValue", "TableNumber=14", "FieldNumber=2", "ReadTable"}},
        {"ReadTableStr 19", [] { Driver().ReadTableStr(19, 3, 4); },
         {"RowNumber=3", "ModelParamNumber=73", "ReadModelParamValue", "TableNumber=15", "FieldNumber=4", "ReadTable"}},
        {"ReadTableInt 17", [] { Driver().ReadTableInt(17, 1, 17); },
         {"RowNumber=1", "TableNumber=17", "FieldNumber=17", "ReadTable"}},
        {"ReadTableDef 18", [] { Driver().ReadTableDef(18, 1, 2, 0); },
         {"RowNumber=1", "TableNumber=18", "FieldNumber=2", "ReadTable"}},
        {"WriteTableInt 19", [] { Driver().WriteTableInt(19, 1, 2, 4000000000u); },
         {"TableNumber=19", "RowNumber=1", "FieldNumber=2", "ValueOfFieldInteger=-294967296", "WriteTable"}},
    };
    for (const Case &c : cases) {
        dev->ClearLog();
        c.call();
        EXPECT_EQ(dev->Sequence(), c.sequence) << c.name;
    }
}

TEST_F(DriverTest, TableReadsReturnValuesAndFailuresAbort)
{
    dev->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        s.ValueOfFieldInteger = 42;
        s.ValueOfFieldString = QStringLiteral("Касса №1");
        return 0;
    });
    EXPECT_EQ(Driver().ReadTableInt(1, 1, 1), 42);
    // The string comes back as Windows-1251 bytes. The final digit is written as \x31 because a
    // plain 1 after \xB9 would be taken as part of the hex escape.
    EXPECT_EQ(Driver().ReadTableStr(1, 1, 1), QByteArray("\xCA\xE0\xF1\xF1\xE0 \xB9\x31"));
    EXPECT_EQ(Driver().ReadTableDef(1, 1, 1, 7), 42);

    // Queued codes are used up one per call, so three of them serve the three reads below. The
    // same code 93 gives the default in ReadTableDef and an abort in the other two.
    dev->SetResults(KelvoOp::ReadTable, {93, 93, 93});
    EXPECT_EQ(Driver().ReadTableDef(1, 1, 1, 7), 7);
    EXPECT_THROW(Driver().ReadTableInt(1, 1, 1), EAbort);
    EXPECT_THROW(Driver().ReadTableStr(1, 1, 1), EAbort);
    dev->SetResults(KelvoOp::WriteTable, {51});
    EXPECT_THROW(Driver().WriteTableInt(1, 1, 1, 1), EAbort);
    // A mapping that cannot be read aborts before the table is touched.
    dev->ClearLog();
    dev->SetResults(KelvoOp::ReadModelParamValue, {51});
    EXPECT_THROW(Driver().ReadTableInt(18, 1, 1), EAbort);
    EXPECT_EQ(dev->CallCount(KelvoOp::ReadTable), 0);
}

TEST_F(DriverTest, ModelParameterQueries)
{
    struct Case
    {
        const char *name;
        int param;
        QVariant value;
        std::function<QVariant()> query;
        QVariant expected;
    };
    // Values stored as text go through the integer conversion, which takes a leading space and a
    // hex prefix: " 14" and "x0E" both give 14. GetCapEJournal and CapEJournal read the same
    // parameter 34.
    const Case cases[] = {
        {"CapFN", 71, true, [] { return QVariant(Driver().CapFN()); }, true},
        {"CapFN false", 71, false, [] { return QVariant(Driver().CapFN()); }, false},
        {"CapCashCore", 28, true, [] { return QVariant(Driver().CapCashCore()); }, true},
        {"GetCapEJournal", 34, true, [] { return QVariant(Driver().GetCapEJournal()); }, true},
        {"CapEJournal", 34, false, [] { return QVariant(Driver().CapEJournal()); }, false},
        {"CapSKNO", 57, true, [] { return QVariant(Driver().CapSKNO()); }, true},
        {"GetModelID", 32, 19, [] { return QVariant(Driver().GetModelID()); }, 19},
        {"FSTableNumber text", 72, QStringLiteral(" 14"), [] { return QVariant(Driver().FSTableNumber()); }, 14},
        {"FSTableNumber hex", 72, QStringLiteral("x0E"), [] { return QVariant(Driver().FSTableNumber()); }, 14},
        {"MaxLineWidth", 55, 576, [] { return QVariant(Driver().MaxLineWidth()); }, 576},
        {"DefaultSysPassword", 37, 30, [] { return QVariant(Driver().DefaultSysPassword()); }, 30},
    };
    for (const Case &c : cases) {
        dev->SetModelParam(c.param, c.value);
        dev->ClearLog();
        EXPECT_EQ(c.query(), c.expected) << c.name;
        // The log is cleared after the parameter is set, so this proves one device read per query
        // and no other traffic.
        EXPECT_EQ(dev->Sequence(), QStringList({QStringLiteral("ModelParamNumber=%1").arg(c.param), "ReadModelParamValue"}))
            << c.name;
    }

    // Three texts the integer conversion refuses: words, a trailing space and a decimal point. The
    // user has to see this error, so it must be an exception that names the text and not a silent
    // EAbort.
    for (const QString &bad : {QStringLiteral("двадцать"), QStringLiteral("20 "), QStringLiteral("20.0")}) {
        dev->SetModelParam(32, bad);
        try {
            Driver().GetModelID();
            ADD_FAILURE() << "no conversion error: " << bad.toStdString();
        } catch (const EAbort &) {
            // This handler has to come before the general one, where an EAbort could pass for a
            // visible error.
            ADD_FAILURE() << "a conversion error is not silent";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
        }
    }
    // A failed device read, on the other hand, does end in the silent EAbort.
    dev->SetResults(KelvoOp::ReadModelParamValue, {51});
    EXPECT_THROW(Driver().CapFN(), EAbort);
}

TEST_F(DriverTest, TableMappingConvertsTheVariantToAnInteger)
{
    const QLocale saved;
    // "14.6" is text with a decimal point, so the case needs a locale that reads the point; the
    // previous default is put back at the end.
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        QVariant value;
        int expected;
    };
    // The mapping is looser than the model queries: it rounds fractions, halves to the even number
    // (14.5 gives 14, 15.5 gives 16), accepts the trailing space in "15 " and turns true into -1.
    const Case cases[] = {
        {14, 14}, {14.5, 14}, {15.5, 16}, {QStringLiteral("15 "), 15}, {QStringLiteral("14.6"), 15}, {true, -1},
    };
    for (const Case &c : cases) {
        dev->SetModelParam(72, c.value);
        EXPECT_EQ(Driver().CorrectTableNumber(18), c.expected) << c.value.toString().toStdString();
    }
    dev->SetModelParam(73, QStringLiteral("пятнадцать"));
    try {
        Driver().CorrectTableNumber(19);
        ADD_FAILURE() << "no conversion error";
    } catch (const EAbort &) {
        ADD_FAILURE() << "a conversion error is not silent";
    } catch (const Exception &) {
    }
    QLocale::setDefault(saved);
}

TEST_F(DriverTest, IsModelType2)
{
    const int type2[] = {16, 19, 20, 21, 27, 28, 29, 30, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 45, 46};
    // The range starts below the lowest listed id, 16, and ends above the highest, 46, so the gaps
    // such as 17, 31, 37 and 43 are checked along with both ends.
    for (int id = -1; id <= 48; ++id) {
        dev->SetModelParam(32, id);
        const bool expected = std::find(std::begin(type2), std::end(type2), id) != std::end(type2);
        EXPECT_EQ(Driver().IsModelType2(), expected) << id;
    }
}

TEST_F(DriverTest, TagHelpersWriteThenCallOnce)
{
    const TDateTime when = 45000.5;
    const QString w = QStringLiteral("45000.5");
    struct Case
    {
        const char *name;
        std::function<void()> call;
        QStringList sequence;
    };
    // The tag's number, type and value must be set before the operation, which works on the
    // properties as they stand at that moment. The type follows the helper: 0 for a byte, 7 for a
    // string, 6 for a time. BeginSTLVTag also resets TagID to 0 first.
    const Case cases[] = {
        {"AddTagByte", [] { Driver().AddTagByte(1225, 200); },
         {"TagNumber=1225", "TagType=0", "TagValueInt=200", "FNAddTag"}},
        {"AddTagStr", [] { Driver().AddTagStr(1226, QStringLiteral("A")); },
         {"TagNumber=1226", "TagType=7", "TagValueStr=A", "FNAddTag"}},
        {"AddTagUnixTime", [=] { Driver().AddTagUnixTime(1012, when); },
         {"TagNumber=1012", "TagType=6", "TagValueDateTime=" + w, "FNAddTag"}},
        {"SendTagStr", [] { Driver().SendTagStr(1021, QStringLiteral("B")); },
         {"TagNumber=1021", "TagType=7", "TagValueStr=B", "FNSendTag"}},
        {"SendTagStrOperation", [] { Driver().SendTagStrOperation(1191, QStringLiteral("C")); },
         {"TagNumber=1191", "TagType=7", "TagValueStr=C", "FNSendTagOperation"}},
        {"SendTagUnixTime", [=] { Driver().SendTagUnixTime(1273, when); },
         {"TagNumber=1273", "TagType=6", "TagValueDateTime=" + w, "FNSendTag"}},
        {"SendTagUnixTimeOperation", [=] { Driver().SendTagUnixTimeOperation(1273, when); },
         {"TagNumber=1273", "TagType=6", "TagValueDateTime=" + w, "FNSendTagOperation"}},
        {"BeginSTLVTag", [] { Driver().BeginSTLVTag(1224); }, {"TagID=0", "TagNumber=1224", "FNBeginSTLVTag"}},
        {"SendSTLVTag", [] { Driver().SendSTLVTag(1224); }, {"TagNumber=1224", "FNSendSTLVTag"}},
        {"SendSTLVTagOperation", [] { Driver().SendSTLVTagOperation(1224); },
         {"TagNumber=1224", "FNSendSTLVTagOperation"}},
    };
    for (const Case &c : cases) {
        dev->ClearLog();
        c.call();
        EXPECT_EQ(dev->Sequence(), c.sequence) << c.name;
    }
    // A non-zero code from the operation becomes an EAbort.
    dev->SetResults(KelvoOp::FNSendTag, {2});
    EXPECT_THROW(Driver().SendTagStr(1021, QStringLiteral("B")), EAbort);
}

TEST_F(DriverTest, PrintTextChunksLinesToTheFontWidth)
{
    SetWidth(100, 10);
    struct Case
    {
        QString text;
        QStringList chunks;
    };
    // 25 letters at 10 per line give chunks of 10, 10 and 5.
    const QString s25 = QStringLiteral("абвгдежзийклмнопрстуфхцчш");
    // A line of exactly the font width yields no empty extra chunk. An empty line between two
    // breaks is printed, but a break at the end adds nothing. A lone carriage return also ends a
    // line, and an empty text prints nothing.
    const Case cases[] = {
        {s25, {s25.mid(0, 10), s25.mid(10, 10), s25.mid(20)}},
        {QStringLiteral("0123456789"), {QStringLiteral("0123456789")}},
        {QStringLiteral("a\r\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("x\n"), {"x"}},
        {QStringLiteral("x\ry"), {"x", "y"}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        dev->ClearLog();
        Driver().PrintText(c.text, 2);
        EXPECT_EQ(Printed(), c.chunks) << c.text.toStdString();
        // The width is asked once per PrintText call, not once per line, and even for an empty
        // text.
        EXPECT_EQ(dev->CallCount(KelvoOp::GetFontMetrics), 1);
    }
}

TEST_F(DriverTest, PrintTextWidths)
{
    const QString line = QStringLiteral("%1").arg(QString(45, QLatin1Char('z')));
    // No character width: 40 characters per line.
    SetWidth(576, 0);
    // There is nothing to divide by when the character width is 0, so the fallback splits the 45
    // letters into 40 and 5.
    Driver().PrintText(line, 1);
    EXPECT_EQ(Printed(), QStringList({line.left(40), line.mid(40)}));

    // A print width below one character prints each line whole.
    dev->ClearLog();
    SetWidth(5, 10);
    // 5 divided by 10 gives 0 characters per line. A chunk length of 0 would never get through the
    // text, so the lines are left whole.
    Driver().PrintText(line + "\r\nb", 1);
    EXPECT_EQ(Printed(), QStringList({line, "b"}));

    // Font 0: the driver wraps the whole text.
    dev->ClearLog();
    Driver().PrintText(QStringLiteral("a\r\nb"), 0);
    // With font 0 no metrics are read and the line breaks stay inside the one string that is sent.
    EXPECT_EQ(dev->Sequence(), QStringList({"StringForPrinting=a\r\nb", "PrintStringWithWrap"}));
    dev->SetResults(KelvoOp::PrintStringWithWrap, {80});
    EXPECT_THROW(Driver().PrintText(QStringLiteral("a"), 0), EAbort);
    // One successful call and one refused call make two. Code 80, which is retried when printing
    // with a font, is not retried here.
    EXPECT_EQ(dev->CallCount(KelvoOp::PrintStringWithWrap), 2);
}

TEST_F(DriverTest, PrintTextRetriesBusyAnswers)
{
    SetWidth(100, 10);
    // Codes 80 and 75 mean try again. Four of them and then a success use the full five attempts
    // for the first line.
    dev->SetResults(KelvoOp::PrintStringWithFont, {80, 75, 80, 75, 0});
    QElapsedTimer t;
    t.start();
    Driver().PrintText(QStringLiteral("abc\r\ndef"), 3);
    // The bound fits a pause of about 50 ms after each busy answer: four pauses make 200 ms, less
    // some tolerance for the timer.
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_EQ(Printed(), QStringList({"abc", "abc", "abc", "abc", "abc", "def"}));
    // The font is written once for the width query and again for each of the six print attempts.
    EXPECT_EQ(dev->Sequence().count(QStringLiteral("FontType=3")), 1 + 6);

    dev->ClearLog();
    // Five busy answers in a row exhaust the attempts: "def" is never tried, and the last code
    // stays in ResultCode. The time bound below fits five pauses, so the last failure is followed
    // by one too.
    dev->SetResults(KelvoOp::PrintStringWithFont, {80, 80, 75, 80, 80});
    t.restart();
    EXPECT_THROW(Driver().PrintText(QStringLiteral("abc\r\ndef"), 3), EAbort);
    EXPECT_GE(t.elapsed(), 240);
    EXPECT_EQ(Printed(), QStringList({"abc", "abc", "abc", "abc", "abc"}));
    EXPECT_EQ(Driver().ResultCode, 80);

    dev->ClearLog();
    // 107 is not a busy code, so the second line is tried once and the call aborts. The first line
    // has already been printed by then.
    dev->SetResults(KelvoOp::PrintStringWithFont, {0, 107});
    EXPECT_THROW(Driver().PrintText(QStringLiteral("abc\r\ndef"), 3), EAbort);
    EXPECT_EQ(Printed(), QStringList({"abc", "def"}));
}

TEST_F(DriverTest, GetPrintStringWidthRestoresPassword)
{
    Driver().Password = 5;
    // The metrics are read under the administrator's password, which the helper puts in place of
    // the operator's for one call.
    Driver().SysAdminPassword = 29;
    SetWidth(576, 12);
    EXPECT_EQ(Driver().GetPrintStringWidth(4), 48);
    EXPECT_EQ(Driver().Password, 5);
    // The call keeps a copy of the state it was made with, which shows password 29 at that moment,
    // although the driver is back at 5 afterwards.
    ASSERT_EQ(dev->Calls().size(), 1);
    EXPECT_EQ(dev->Calls()[0].state.Password, 29);
    EXPECT_EQ(dev->Calls()[0].state.FontType, 4);

    // The password must come back on the failure path too, or later commands would run as the
    // administrator. Restoring it leaves the failure code in place.
    dev->SetResults(KelvoOp::GetFontMetrics, {79});
    EXPECT_THROW(Driver().GetPrintStringWidth(4), EAbort);
    EXPECT_EQ(Driver().Password, 5);
    EXPECT_EQ(Driver().ResultCode, 79);
}

TEST_F(DriverTest, SendCommandReturnsTheCodeAndTheAnswer)
{
    // The handler supplies an answer together with a non-zero code, because SendCommand returns
    // both: a refused command does not throw and its answer is still delivered.
    dev->OnCall(KelvoOp::ExchangeBytes, [](KelvoState &s) {
        s.TransferBytes = QStringLiteral("FC 37 0A");
        return 55;
    });
    EXPECT_EQ(Driver().SendCommand(QByteArray("\xFC\x01", 2)), 55);
    // Bytes travel as hex text separated by spaces, and the conversion mode has to be set before
    // the bytes are assigned.
    EXPECT_EQ(dev->Sequence(), QStringList({"BinaryConversion=1", "TransferBytes=FC 01", "ExchangeBytes"}));
    QByteArray answer;
    EXPECT_EQ(Driver().SendCommand(QByteArray("\xFC", 1), answer), 55);
    EXPECT_EQ(answer, QByteArray("\xFC\x37\x0A", 3));
}

TEST_F(DriverTest, AmountToStr)
{
    const QLocale saved;
    struct Case
    {
        bool point;
        QLocale::Language language;
        double value;
        const char *text;
    };
    // With PointPosition set, the amount is rounded to two digits and written with the locale's
    // separator. Without it the fraction is cut towards zero, so -12.9 gives -12 and 0.9999 gives
    // 0.
    const Case cases[] = {
        {true, QLocale::C, 12.3456, "12.35"},
        {true, QLocale::Russian, 12.3456, "12,35"},
        {false, QLocale::C, 12.3456, "12"},
        {false, QLocale::C, -12.9, "-12"},
        {false, QLocale::C, 0.9999, "0"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        Driver().PointPosition = c.point;
        EXPECT_EQ(Driver().AmountToStr(Currency(c.value)), QString::fromLatin1(c.text)) << c.text;
    }
    QLocale::setDefault(saved);
}

TEST_F(DriverTest, UnitCheckRaisesDriverErrors)
{
    // Code 0 returns without any traffic; the mode query is made for the codes that need its text.
    EXPECT_NO_THROW(Check(0));
    EXPECT_EQ(dev->Calls().size(), 0);

    dev->OnCall(KelvoOp::GetECRStatus, [](KelvoState &s) {
        s.ECRModeDescription = QStringLiteral("Смена закрыта");
        s.ECRAdvancedModeDescription = QStringLiteral("Идет печать");
        return 0;
    });
    // One status answer for each case below. The first two succeed and their description goes into
    // the brackets; the last two fail, and the message goes without brackets while the error keeps
    // its original code.
    dev->SetResults(KelvoOp::GetECRStatus, {0, 0, -1, -1});
    struct Case
    {
        int code;
        const char *message;
    };
    const Case cases[] = {
        {114, "Команда не поддерживается в данном подрежиме (Идет печать)"},
        {115, "Команда не поддерживается в данном режиме (Смена закрыта)"},
        {114, "Команда не поддерживается в данном подрежиме"},
        {115, "Команда не поддерживается в данном режиме"},
    };
    for (const Case &c : cases) {
        try {
            Check(c.code);
            ADD_FAILURE() << c.message;
        } catch (const EDriverError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }

    dev->SetResultText(93, QStringLiteral("Нет такой таблицы"));
    dev->SetResults(KelvoOp::ReadTable, {93});
    // For other codes the message is the driver's own result text, so the failing call has to come
    // right before Check.
    const int code = Driver().ReadTable();
    try {
        Check(code);
        ADD_FAILURE();
    } catch (const EDriverError &e) {
        EXPECT_EQ(e.ErrorCode(), 93);
        EXPECT_EQ(e.Message(), QStringLiteral("Нет такой таблицы"));
    }
}

TEST_F(DriverTest, DriverLifecycle)
{
    TDriver *first = &Driver();
    EXPECT_EQ(&Driver(), first);
    EXPECT_TRUE(DriverExists());
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    // Freeing twice is allowed and doesn't create an instance.
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    // DriverPtr creates the instance if there is none. The weak pointer adds no owner, so it can
    // show below that FreeDriver really destroyed the driver.
    std::weak_ptr<TDriver> old = DriverPtr();
    EXPECT_TRUE(DriverExists());
    FreeDriver();
    EXPECT_TRUE(old.expired());

    int attempts = 0;
    // The return type is spelled out because the body only throws and would otherwise be deduced
    // as void.
    SetDriverFactory([&]() -> std::shared_ptr<TDriver> {
        ++attempts;
        throw Exception(QStringLiteral("Класс не зарегистрирован"));
    });
    for (int i = 0; i < 2; ++i) {
        try {
            Driver();
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка создания объекта драйвера: Класс не зарегистрирован"));
        }
        EXPECT_FALSE(DriverExists());
    }
    // A failed creation is not remembered: each Driver() call runs the factory again.
    EXPECT_EQ(attempts, 2);
}

TEST_F(DriverTest, WorkerKeepsItsInstanceAfterFreeDriver)
{
    std::mutex m;
    std::condition_variable cv;
    bool fetched = false, freed = false;
    std::atomic<int> workerCode{-100}; // QThread::wait() is no ordering ThreadSanitizer sees
    std::weak_ptr<TDriver> workerInstance;

    QThread *worker = QThread::create([&] {
        // This first call gives the thread its own hold on the instance; the reference stays valid
        // because of it.
        TDriver &d = Driver();
        {
            std::lock_guard<std::mutex> l(m);
            workerInstance = DriverPtr();
            fetched = true;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> l(m);
        // The predicate covers a notification sent before the wait starts as well as a spurious
        // wake-up.
        cv.wait(l, [&] { return freed; });
        l.unlock();
        workerCode = d.ReadTable(); // the instance is still alive here
    });
    worker->start();
    {
        std::unique_lock<std::mutex> l(m);
        // The time limit turns a worker that never gets this far into a failed test instead of a
        // hang.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return fetched; }));
    }
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    // FreeDriver drops the shared instance for new callers, but the worker's hold keeps the object
    // alive until its thread ends.
    EXPECT_FALSE(workerInstance.expired());
    {
        std::lock_guard<std::mutex> l(m);
        freed = true;
    }
    cv.notify_all();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(10000)));
    delete worker;
    EXPECT_EQ(workerCode.load(), 0);
    // The worker's hold goes with its thread's exit, which may end just after wait().
    QDeadlineTimer deadline(10000);
    while (!workerInstance.expired() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(workerInstance.expired());
}
