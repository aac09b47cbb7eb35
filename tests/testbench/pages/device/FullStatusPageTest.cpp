/*
 * Checks the report a page assembles from a long series of device queries, and how it ends when a
 * query fails, the user interrupts it or the main window closes. The first fixture compares the
 * text with what the emulated register supplies. The second installs handlers that generate tables
 * and registers from their numbers and read the fixture's fields at call time, so a test sets
 * those fields before it calls Run. The last test runs the page inside a real main window, where a
 * timer acts while the report is in progress.
 */
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shared/CodePages.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/program/PageTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuFullStatus.h"

namespace {

// One space and 52 dashes. The line under the cash register heading has 54 dashes and is therefore
// not equal to this one.
const QString Separator = QStringLiteral(" ") + QString(52, QLatin1Char('-'));

class FullStatusPageTest : public PageTest
{
protected:
    // The click returns only when the report has finished, failed or been interrupted, so the memo
    // holds its final text when it is read.
    QStringList Run()
    {
        Click(page.btnFullEcrStatus);
        return Lines(page.Memo);
    }

    TfmFullStatus page;
};

TEST_F(FullStatusPageTest, ReportOfTheEmulatedRegister)
{
    const QStringList lines = Run();
    // The compared part runs from the heading to row 1 of table 2; the later lines are checked by
    // their distance from a heading. The flags value can be checked by hand: 0092h = 128 + 16 + 2
    // = 146, three set bits, and each flag list shows three lines with [да].
    EXPECT_EQ(lines.mid(0, 107), QStringList({
        "",
        " ----------------------------------------------------",
        " Полное состояние",
        " ----------------------------------------------------",
        "",
        " ----------------------------------------------------",
        " Запрос состояния:",
        " ----------------------------------------------------",
        " Режим: ",
        " 4, Смена закрыта",
        " ----------------------------------------------------",
        " Версия ПО               : D.2",
        " Сборка ПО               : 3124",
        " Дата ПО                 : 13.02.2023",
        " ----------------------------------------------------",
        " Подрежим                : 0, Бумага есть",
        " Статус режима           : 0",
        " Номер ККМ в зале        : 1",
        " Номер документа         : 0",
        " Интерфейс подключения   : 0",
        " Последняя закрытая смена: 0",
        " Дата                    : 01.03.2024",
        " Время                   : 10:00:00",
        " ИНН                     : не задан",
        " ----------------------------------------------------",
        " Флаги                   : 0092h, 146",
        " ----------------------------------------------------",
        " Увеличенная точность количества  : [нет]",
        " Бумага на выходе из накопителя   : [нет]",
        " Бумага на входе в накопитель     : [нет]",
        " Денежный ящик открыт             : [нет]",
        " Крышка корпуса поднята           : [нет]",
        " Рычаг термоголовки чека опущен   : [нет]",
        " Рычаг термоголовки журнала опущен: [нет]",
        " Оптический датчик чека           : [да]",
        " Оптический датчик журнала        : [нет]",
        " 2 знака после запятой в цене     : [да]",
        " Нижний датчик ПД                 : [нет]",
        " Верхний датчик ПД                : [нет]",
        " Рулон чековой ленты              : [да]",
        " Рулон контрольной ленты          : [нет]",
        " ----------------------------------------------------",
        " ----------------------------------------------------",
        " ----------------------------------------------------",
        "",
        " ----------------------------------------------------",
        " Краткий запрос состояния:",
        " ----------------------------------------------------",
        " Режим: ",
        " 4, Смена закрыта",
        " ----------------------------------------------------",
        " Подрежим                : 0, Бумага есть",
        " Статус режима           : 0",
        " Количество операций в чеке: 0",
        " Напряжение батареи, В   : 3,05",
        " Напряжение источника, В : 24,5",
        " ----------------------------------------------------",
        " Флаги                   : 0092h, 146",
        " ----------------------------------------------------",
        " Увеличенная точность количества  : [нет]",
        " Бумага на выходе из накопителя   : [нет]",
        " Бумага на входе в накопитель     : [нет]",
        " Денежный ящик открыт             : [нет]",
        " Крышка корпуса поднята           : [нет]",
        " Рычаг термоголовки чека опущен   : [нет]",
        " Рычаг термоголовки журнала опущен: [нет]",
        " Оптический датчик чека           : [да]",
        " Оптический датчик журнала        : [нет]",
        " 2 знака после запятой в цене     : [да]",
        " Нижний датчик ПД                 : [нет]",
        " Верхний датчик ПД                : [нет]",
        " Рулон чековой ленты              : [да]",
        " Рулон контрольной ленты          : [нет]",
        " ----------------------------------------------------",
        "",
        " ----------------------------------------------------",
        " Параметры принтера:",
        " ----------------------------------------------------",
        " Кодовая страница    : 0",
        " Описание устройства : ККТ-Эмулятор",
        " Версия протокола    : 1",
        " Подверсия протокола : 2",
        " Тип устройства      : 0",
        " Подтип устройства   : 4",
        " Модель устройства   : 19",
        "",
        " ----------------------------------------------------",
        " ТАБЛИЦЫ:",
        " ----------------------------------------------------",
        "",
        " ----------------------------------------------------",
        " ТАБЛИЦА 1. Тип и режим кассы. Рядов:1 Полей:4",
        " Ряд.Поле. Наименование:Значение",
        " ----------------------------------------------------",
        " 01.01. Автоматическое обнуление наличности:0",
        " 01.02. Печать рекламного текста:0",
        " 01.03. Отрезка чека:1",
        " 01.04. Яркость печати:8",
        " ----------------------------------------------------",
        "",
        " ----------------------------------------------------",
        " ТАБЛИЦА 2. Пароли кассиров и администраторов. Рядов:30 Полей:2",
        " Ряд.Поле. Наименование:Значение",
        " ----------------------------------------------------",
        " 01.01. Пароль:1",
        " 01.02. Имя:Кассир 1",
        " ----------------------------------------------------",
    }));
    // Table 3 is the first the register does not have: the walk ends there.
    const int cash = int(lines.indexOf(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    // A missing heading gives -1. Stopping here keeps the offsets below, which all count from this
    // line, from indexing outside the list.
    ASSERT_GT(cash, 0);
    EXPECT_EQ(lines[cash - 2], Separator); // the last row of table 2
    EXPECT_EQ(lines[cash + 1], QStringLiteral(" ") + QString(54, QLatin1Char('-')));
    // Register n stands at cash + 2 + n, so register 255 is at cash + 257 and the section ends
    // there.
    EXPECT_EQ(lines[cash + 2], "   0.Денежный регистр 0                           : 0,00");
    EXPECT_EQ(lines[cash + 257], " 255.Денежный регистр 255                         : 0,00");
    // An empty line, a separator, the heading and another separator take offsets 258 to 261;
    // operation register 0 follows at 262.
    EXPECT_EQ(lines.mid(cash + 258, 5), QStringList({"", Separator, " ОПЕРАЦИОННЫЕ РЕГИСТРЫ:", Separator,
                                                     "   0.Операционный регистр 0                       : 0,00"}));
    // In order: everything up to the last cash register, four heading lines, 256 operation
    // registers and the closing separator.
    EXPECT_EQ(lines.size(), cash + 258 + 4 + 256 + 1);
    EXPECT_EQ(lines.last(), Separator);
    // The report is far longer than the memo's view, so the cursor has to be back at the start for
    // the reader to see its beginning.
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
    for (QPushButton *b : {page.btnFullEcrStatus, page.btnInterrupt, page.btnSaveToFile})
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(FullStatusPageTest, RegistersTheTestsSet)
{
    Register()->SetCashRegister(241, QStringLiteral("Наличность в кассе"), Currency(1234.5));
    Register()->SetOperationRegister(7, QStringLiteral("Чеков продаж"), 12);
    const QStringList lines = Run();
    EXPECT_TRUE(lines.contains(" 241.Наличность в кассе                           : 1234,50"));
    // A counter of 12 reads 12,00 because it is formatted like an amount here;
    // OperationRegistersAsAmountsByPointPosition covers the form without decimals. Names are
    // padded so that the colons stay in one column.
    EXPECT_TRUE(lines.contains("   7.Чеков продаж                                 : 12,00"));
}

TEST_F(FullStatusPageTest, SavedReportReadsBackWithCrLfIn1251)
{
    Run();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    // The answer is queued before the click, because the dialog takes it while the click is being
    // handled.
    answers.PushFile(path);
    Click(page.btnSaveToFile);
    const Dialogs::DialogRequest request = answers.Last();
    EXPECT_EQ(request.filter, "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*");
    EXPECT_EQ(request.defaultExt, QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each memo line ends in CR LF, the last one included, hence the extra pair after the join.
    EXPECT_EQ(bytes, TextToAnsi(Lines(page.Memo).join("\r\n") + "\r\n"));
    // The expected value above goes through TextToAnsi itself, so this check pins the encoding
    // with literal bytes, one for each Cyrillic letter.
    EXPECT_TRUE(bytes.contains("\r\n \xCF\xEE\xEB\xED\xEE\xE5 \xF1\xEE\xF1\xF2\xEE\xFF\xED\xE8\xE5\r\n")); // " Полное состояние"

    // The folder "missing" does not exist, so the file cannot be created.
    answers.PushFile(dir.filePath(QStringLiteral("missing/report.txt")));
    Click(page.btnSaveToFile);
    // Exactly one message also shows that the successful save before it displayed none. Only the
    // start of the text is compared, as the rest may vary with the path and the system.
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().startsWith("Cannot create file")) << answers.Texts().first().toStdString();
}

// The report's control flow against the scripted device: tables 1 to
// FTables with FRows rows of two fields, registers named by number.
class FullStatusCallsTest : public FullStatusPageTest
{
protected:
    // The lambdas capture this and look at FTables, FRows, FEmptyTable, FFailingCashReg and
    // FOnRead when they are called, not when they are installed. A test can therefore change these
    // fields after SetUp, up to the moment the report asks.
    void SetUp() override
    {
        FullStatusPageTest::SetUp();
        device = UseScriptedDevice();
        device->SetModelParam(71, false);
        // While parameter 28 is off the report leaves out the lines that
        // CashCoreLinesFollowParameter28 looks for.
        device->SetModelParam(28, false);
        device->OnCall(KelvoOp::GetTableStruct, [this](KelvoState &s) {
            // Code 93 is how the report learns that there are no more tables. With FTables = 2,
            // tables 1 and 2 are described and the request for table 3 ends the walk.
            if (s.TableNumber > FTables)
                return 93;
            s.TableName = QStringLiteral("Т%1").arg(s.TableNumber);
            s.RowNumber = s.TableNumber == FEmptyTable ? 0 : FRows;
            s.FieldNumber = 2;
            return 0;
        });
        device->OnCall(KelvoOp::GetFieldStruct, [](KelvoState &s) {
            s.FieldName = QStringLiteral("Поле%1").arg(s.FieldNumber);
            return 0;
        });
        device->OnCall(KelvoOp::ReadTable, [this](KelvoState &s) {
            // The value encodes the cell: row 1, field 2 gives 12. A line in the report thus
            // proves which row and field were read.
            s.ValueOfFieldString = QStringLiteral("%1").arg(s.RowNumber * 10 + s.FieldNumber);
            // Runs in the middle of a device call, after the value is set, so a test can act on
            // the page while the report is still on the stack.
            if (FOnRead)
                FOnRead(s);
            return 0;
        });
        device->OnCall(KelvoOp::GetCashReg, [this](KelvoState &s) {
            s.NameCashReg = QStringLiteral("Д%1").arg(s.RegisterNumber);
            // The name is filled in even for the failing register, so only the returned code tells
            // the report to stop.
            return s.RegisterNumber == FFailingCashReg ? 5 : 0;
        });
        // The report quotes this text together with code 5 in its last line.
        device->SetResultText(5, QStringLiteral("Нет такого регистра"));
        device->OnCall(KelvoOp::GetOperationReg, [](KelvoState &s) {
            s.NameOperationReg = QStringLiteral("О%1").arg(s.RegisterNumber);
            // The contents equal the register number, which makes any line predictable: register 5
            // shows 5.
            s.ContentsOfOperationRegister = s.RegisterNumber;
            return 0;
        });
    }

    int Index(const QStringList &lines, const QString &line) { return int(lines.indexOf(line)); }

    std::shared_ptr<ScriptedDevice> device;
    int FTables = 2;
    int FRows = 2;
    // Tables are numbered from 1, so 0 means that no table is empty.
    int FEmptyTable = 0;
    // No register has the number -1, so by default none fails.
    int FFailingCashReg = -1;
    std::function<void(KelvoState &)> FOnRead;
};

TEST_F(FullStatusCallsTest, NoTableOneEndsTheTablesAndTheReportGoesOn)
{
    // The very first table request is now refused. That counts as the end of the list and not as
    // an error, so the registers must still follow.
    FTables = 0;
    const QStringList lines = Run();
    const int tables = Index(lines, " ТАБЛИЦЫ:");
    ASSERT_GT(tables, 0);
    // The separator closes the table heading and the empty line opens the register section; no
    // error text may stand between them.
    EXPECT_EQ(lines.mid(tables + 1, 3), QStringList({Separator, "", " ДЕНЕЖНЫЕ РЕГИСТРЫ:"}));
    EXPECT_EQ(lines.last(), Separator);
    EXPECT_EQ(device->CallCount(KelvoOp::GetOperationReg), 256);
}

TEST_F(FullStatusCallsTest, TableWithoutRowsShowsItsHeaderOnly)
{
    FEmptyTable = 1;
    const QStringList lines = Run();
    const int t1 = Index(lines, " ТАБЛИЦА 1. Т1. Рядов:0 Полей:2");
    ASSERT_GT(t1, 0);
    // Only one separator follows the column line. The one that closes a block is written after a
    // row, so a table without rows goes straight on to the empty line and the separator that open
    // table 2.
    EXPECT_EQ(lines.mid(t1, 5), QStringList({" ТАБЛИЦА 1. Т1. Рядов:0 Полей:2", " Ряд.Поле. Наименование:Значение",
                                             Separator, "", Separator}));
    EXPECT_EQ(lines.mid(t1 + 5, 6), QStringList({" ТАБЛИЦА 2. Т2. Рядов:2 Полей:2", " Ряд.Поле. Наименование:Значение",
                                                 Separator, " 01.01. Поле1:11", " 01.02. Поле2:12", Separator}));
}

TEST_F(FullStatusCallsTest, FailingCashRegisterEndsTheReportWithItsError)
{
    FFailingCashReg = 3;
    const QStringList lines = Run();
    // Lines already written stay in the memo, and the error takes the place of register 3. Any
    // other failure code here ends the report, unlike a refused table.
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({"   0.Д0                                           : 0,00",
                                                         "   1.Д1                                           : 0,00",
                                                         "   2.Д2                                           : 0,00",
                                                         "<Прервано в результате ошибки: 5 Нет такого регистра>"}));
    // The abort skips the whole next section, not just the failing register.
    EXPECT_EQ(device->CallCount(KelvoOp::GetOperationReg), 0);
    EXPECT_TRUE(page.btnFullEcrStatus->isEnabled());
}

TEST_F(FullStatusCallsTest, InterruptDuringTheTablesEndsWithinOneField)
{
    bool interruptEnabled = false, startEnabled = true;
    // The button states are stored and checked after Run, because they hold only while the report
    // is running: interrupt enabled, start disabled.
    FOnRead = [&](KelvoState &s) {
        if (s.TableNumber == 2 && s.RowNumber == 1 && s.FieldNumber == 1) {
            interruptEnabled = page.btnInterrupt->isEnabled();
            startEnabled = page.btnFullEcrStatus->isEnabled();
            // The click only requests the stop. The field being read is still completed and
            // printed, which is why its line precedes the interruption text.
            Click(page.btnInterrupt);
        }
    };
    const QStringList lines = Run();
    EXPECT_TRUE(interruptEnabled);
    EXPECT_FALSE(startEnabled);
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({" 01.01. Поле1:11", "<Прервано пользователем>"}));
    // Table 1 is read in full, two rows of two fields, and table 2 gives one more: 2 * 2 + 1 = 5
    // reads.
    EXPECT_EQ(device->CallCount(KelvoOp::ReadTable), 2 * 2 + 1);
    EXPECT_EQ(device->CallCount(KelvoOp::GetCashReg), 0);
    EXPECT_TRUE(page.btnFullEcrStatus->isEnabled());

    // The next report starts with the flag cleared.
    FOnRead = nullptr;
    EXPECT_EQ(Run().last(), Separator);
}

TEST_F(FullStatusCallsTest, FailingStatusEndsWithTheSilentAbortsText)
{
    device->SetResults(KelvoOp::GetECRStatus, {2});
    // The heading is written before the first status query and therefore remains. In contrast to a
    // failing cash register, the memo names neither code nor text; the code is found only in the
    // driver.
    EXPECT_EQ(Run(), QStringList({"", Separator, " Полное состояние", Separator, "Operation aborted"}));
    EXPECT_EQ(int(Driver().ResultCode), 2);
}

TEST_F(FullStatusCallsTest, OperationRegistersAsAmountsByPointPosition)
{
    // The decimal sign comes from the default locale. The C locale gives 5.00, where the tests on
    // the emulated register expect a comma.
    QLocale::setDefault(QLocale::c());
    Driver().PointPosition = true;
    EXPECT_TRUE(Run().contains("   5.О5                                           : 5.00"));
    Driver().PointPosition = false;
    EXPECT_TRUE(Run().contains("   5.О5                                           : 5"));
}

TEST_F(FullStatusCallsTest, CashCoreLinesFollowParameter28)
{
    // The handler reports the same values in both runs, so parameter 28 alone decides whether the
    // two lines appear. 0x1F is shown in both notations as 1Fh, 31.
    device->OnCall(KelvoOp::GetECRStatus, [](KelvoState &s) {
        s.FMFlagsEx = 0x1F;
        s.IsASPDMode = true;
        return 0;
    });
    QStringList lines = Run();
    EXPECT_EQ(lines.filter(QRegularExpression("^ (Доп. Флаги ФП|Режим АСПД) ")), QStringList());
    device->SetModelParam(28, true);
    lines = Run();
    EXPECT_EQ(lines.filter(QRegularExpression("^ (Доп. Флаги ФП|Режим АСПД) ")),
              QStringList({" Доп. Флаги ФП           : 1Fh, 31", " Режим АСПД                       : [да]"}));
}

TEST_F(FullStatusCallsTest, CallOrderOfTheStatusBlocks)
{
    // Without tables the walk is a single refused request, which puts the first cash register at a
    // fixed place in the log.
    FTables = 0;
    Run();
    const QStringList ops = device->Operations();
    EXPECT_EQ(ops.mid(0, 7), QStringList({"GetDeviceMetrics", "GetECRStatus", "ReadModelParamValue",
                                          "ReadModelParamValue", "GetDeviceMetrics", "GetShortECRStatus",
                                          "ReadModelParamValue"}));
    const QList<ScriptedCall> calls = device->Calls();
    // Entry 2 of the call log is the first ReadModelParamValue in the list above, and the number
    // it asked for is part of the recorded state.
    EXPECT_EQ(calls[2].state.ModelParamNumber, 28);
    // These metrics are for the printer parameters, which come between the short status and the
    // tables. One table request is refused and the cash registers begin.
    EXPECT_EQ(ops.mid(7, 3), QStringList({"GetDeviceMetrics", "GetTableStruct", "GetCashReg"}));
}

// Closing the main window while the report runs stops it; the window closes
// once the report has returned.
TEST_F(FullStatusPageTest, ClosingTheMainWindowEndsTheReport)
{
    TfmMain main(PageTable());
    // The global pointer has to name this window while the report runs inside it. The window is a
    // local variable, so the pointer is cleared at the end of the test.
    fmMain = &main;
    main.show();
    // The main window owns its own instance of the page; the fixture's page member takes no part
    // in this test.
    auto *report = main.Pages().PageByClass<TfmFullStatus>();
    ASSERT_NE(report, nullptr);
    bool closedDuringReport = false;
    QTimer closer;
    // An interval of 0 fires on each pass of the event loop, so the handler gets its turn as soon
    // as the running report processes events.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Ticks before the report has started are ignored; exiting then would close the window
        // with nothing to interrupt.
        if (PageLoops::Running() == 0)
            return;
        // Stopped first, so that the exit is triggered once even if more events are processed
        // while it is handled.
        closer.stop();
        main.miExit->trigger(); // "Выход"
        // Still visible right after the exit request: the close has to wait, because the report's
        // code is still on the stack.
        closedDuringReport = main.isVisible();
    });
    closer.start();
    Click(report->btnFullEcrStatus);
    EXPECT_TRUE(closedDuringReport);
    // The click has returned by now, so the report has ended, in the same way as with the
    // interrupt button.
    EXPECT_EQ(Lines(report->Memo).last(), "<Прервано пользователем>");
    // The close itself needs the event loop, so the test keeps it running for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000));
    EXPECT_EQ(PageLoops::Running(), 0);
    fmMain = nullptr;
}

} // namespace
