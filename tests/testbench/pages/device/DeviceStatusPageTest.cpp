/*
 * Checks the text that the device status page writes into its memo when its buttons are clicked,
 * down to single blanks. Tests put state into an emulated register or script a device's answers,
 * click, and compare the memo's lines with an expected list. The first fixture covers layout and
 * the decoding of flags, versions and key states; the second builds on it and swaps in a scripted
 * device, to see which calls go out and what a failure leaves behind. State has to be in place
 * before the click, because the report is built from what the device answers then.
 */
#include <QTextCursor>
#include <gtest/gtest.h>

#include "kelvo/KelvoRegistration.h"
#include "kelvo/fmuKelvoTables.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuDeviceStatus.h"
#include "testbench/pages/device/fmuFullStatus.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the page and the text in its memo do
// not carry over from one test to the next. Within a test they do: after several clicks on the
// same page the memo holds whatever the last writing button left there.
class DeviceStatusPageTest : public PageTest
{
protected:
    // Returns the memo as it stands after the click, whether or not that button wrote to it. A
    // button that leaves the memo alone gives back the text of an earlier click, and
    // SerialNumberBeepAndReset uses this to show that a beep adds nothing.
    QStringList Run(QPushButton *button)
    {
        Click(button);
        return Lines(page.Memo);
    }

    // Edits a copy of the current status and stores it back, so fields the callback does not touch
    // keep their values. DecodingCases works the other way: it stores a default status with just
    // the row's own fields set, so a row cannot inherit anything from the row before it.
    void UpdateStatus(const std::function<void(RegisterStatus &)> &change)
    {
        RegisterStatus s = Register()->Status();
        change(s);
        Register()->SetStatus(s);
    }

    // A register without a fiscal storage, with a cash core and SKNO.
    void WithoutFiscalStorage()
    {
        // These parameters change which sections the report prints. Compared with the default
        // register, the long status gains the fiscal memory version, the counts of fiscalizations
        // and free records, two ЭКЛЗ lines, the fiscal memory flags and the СКНО list.
        // DeviceStatusCallsTest gives the same three numbers the opposite values.
        Register()->SetModelParam(71, false);
        Register()->SetModelParam(28, true);
        Register()->SetModelParam(57, true);
        // The long status takes the serial number from this table: the one cell filled below is
        // printed as 1800000018. If the table cannot be read, the line falls back to "не введен",
        // as SerialReadsTable18UnmappedAndFallsBack shows.
        DeviceTable t18{QStringLiteral("Заводские данные"), 1, {TableFieldDef{QStringLiteral("Номер"), true, 20}}, {}};
        t18.values[{1, 1}] = QStringLiteral("1800000018");
        Register()->AddTable(18, t18);
        UpdateStatus([](RegisterStatus &s) {
            s.fmSoftVersion = QStringLiteral("NP");
            s.fmBuild = 55;
            s.fmSoftDate = QDate(2019, 5, 6);
            // The long status has no name for port 7 and prints the number with "неизвестный тип".
            // DecodingCases has port 2 as a named one.
            s.portNumber = 7;
            s.registrationNumber = 2;
            s.freeRegistration = 14;
            s.freeRecordInFM = 1800;
            // The two zeros in front make a difference between the reports visible: the long
            // status prints 1234567890, while the full report keeps 001234567890.
            s.inn = QStringLiteral("001234567890");
            // 680 is 02A8h, which is bits 9, 7, 5 and 3. The report lists the flags from bit 15
            // down to bit 0, one line each, so the expected yes lines are the 7th, 9th, 11th and
            // 13th of sixteen.
            s.ecrFlags = 680;
            s.fmFlags = 0x13; // FM1, FM2, battery low
            s.aspdMode = true;
            s.corruptedFiscalizationInfo = true;
            // The type is printed by its name alone: 1 becomes "Сменный итог" in the last line of
            // the fiscal memory section.
            s.lastFMRecordType = 1;
            // The СКНО list runs from bit 0 up to bit 11, the reverse of the ФлагиKKT list. So
            // 0x841 puts yes on its first, seventh and last lines.
            s.sknoStatus = 0x841; // bits 0, 6, 11
        });
    }

    TfmDeviceStatus page;
};

// With a fiscal storage the report leaves out the fiscal memory sections and the two ЭКЛЗ lines,
// so fourteen flag lines remain of the sixteen. The default flags, 146 or 0092h, are bits 7, 4 and
// 1: the receipt sensor, the two-decimal price and the receipt roll show yes.
TEST_F(DeviceStatusPageTest, LongStatusWithFiscalStorage)
{
    EXPECT_EQ(Run(page.btnEcrStatus), QStringList({
        "",
        " ----------------------------------------",
        " Запрос состояния:",
        " ----------------------------------------",
        " Режим: ",
        "  4, Смена закрыта",
        " ----------------------------------------",
        " Версия ПО                 : D.2",
        " Сборка ПО                 : 3124",
        " Дата ПО                   : 13.02.2023",
        " ----------------------------------------",
        " Информация о ключах:      : неизвестная инфраструктура",
        " ----------------------------------------",
        " Подрежим                  : 0, Бумага есть",
        " Статус режима             : 0",
        " Номер ККМ в зале          : 1",
        " Номер документа           : 0",
        " Интерфейс подключения     : 0, RS-232",
        " Последняя закрытая смена  : 0",
        " Дата                      : 01.03.2024",
        " Время                     : 10:00:00",
        " Заводской номер           : не введен",
        " ИНН                       : не задан",
        " ----------------------------------------",
        " ФлагиKKT                  : 0092h, 146",
        " ----------------------------------------",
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
        " ----------------------------------------",
    }));
    // The caret has to end at the start of the text with nothing selected, so that a report longer
    // than the memo opens at its first line and not at its last.
    const QTextCursor caret = page.Memo->textCursor();
    EXPECT_EQ(caret.position(), 0);
    EXPECT_FALSE(caret.hasSelection());
}

TEST_F(DeviceStatusPageTest, LongStatusWithoutFiscalStorage)
{
    WithoutFiscalStorage();
    // The version NP shows up twice: in its own line, and in the key line, whose text is chosen by
    // that version. The blank at the end of the key line belongs to the expected text, because
    // whole strings are compared. The date is printed day first, so 2019, 5, 6 becomes 06.05.2019.
    EXPECT_EQ(Run(page.btnEcrStatus), QStringList({
        "",
        " ----------------------------------------",
        " Запрос состояния:",
        " ----------------------------------------",
        " Режим: ",
        "  4, Смена закрыта",
        " ----------------------------------------",
        " Версия ПО                 : D.2",
        " Сборка ПО                 : 3124",
        " Дата ПО                   : 13.02.2023",
        " ----------------------------------------",
        " Информация о ключах:      : инфраструктура Velkor промежуточная ",
        " ----------------------------------------",
        " Версия ПО ФП              : NP",
        " Сборка ПО ФП              : 55",
        " Дата ПО ФП                : 06.05.2019",
        " ----------------------------------------",
        " Подрежим                  : 0, Бумага есть",
        " Статус режима             : 0",
        " Номер ККМ в зале          : 1",
        " Номер документа           : 0",
        " Интерфейс подключения     : 7, неизвестный тип",
        " Количество фискализаций   : 2",
        " Осталось фискализаций     : 14",
        " Последняя закрытая смена  : 0",
        " Свободных записей в ФП    : 1800",
        " Дата                      : 01.03.2024",
        " Время                     : 10:00:00",
        " Заводской номер           : 1800000018",
        " ИНН                       : 1234567890",
        " ----------------------------------------",
        " ФлагиKKT                  : 02A8h, 680",
        " ----------------------------------------",
        " Увеличенная точность количества  : [нет]",
        " Бумага на выходе из накопителя   : [нет]",
        " Бумага на входе в накопитель     : [нет]",
        " ЭКЛЗ почти заполнена             : [нет]",
        " Денежный ящик открыт             : [нет]",
        " Крышка корпуса поднята           : [нет]",
        " Рычаг термоголовки чека опущен   : [да]",
        " Рычаг термоголовки журнала опущен: [нет]",
        " Оптический датчик чека           : [да]",
        " Оптический датчик журнала        : [нет]",
        " ЭКЛЗ есть                        : [да]",
        " 2 знака после запятой в цене     : [нет]",
        " Нижний датчик ПД                 : [да]",
        " Верхний датчик ПД                : [нет]",
        " Рулон чековой ленты              : [нет]",
        " Рулон контрольной ленты          : [нет]",
        " ----------------------------------------",
        " Флаги ФП                  : 13h, 19",
        " ----------------------------------------",
        " 24 часа в ФП кончились           : [нет]",
        " Смена в ФП открыта               : [нет]",
        " Последняя запись в ФП повреждена : [нет]",
        " Батарея ФП заряжена более 80 %   : [нет]",
        " Переполнение ФП                  : [нет]",
        " ФП2 есть                         : [да]",
        " ФП1 есть                         : [да]",
        " ----------------------------------------",
        " Режим АСПД                       : [да]",
        " Блокировка ККТ по неверному паролю НИ: [нет]",
        " Повреждены 3 или более записей   : [нет]",
        " Повреждена запись фискализации   : [да]",
        " Тип последней записи ФП   : Сменный итог",
        " ----------------------------------------",
        "Статус СКНО: 0841h",
        "Занят: [да]",
        "СКЗИ: [нет]",
        "Соединение с сервером: [нет]",
        "Запрет обслуживания по окончанию сертификата СКЗИ: [нет]",
        "Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам): [нет]",
        "Запрет обслуживания по переполнению памяти СКНО: [нет]",
        "Идентификация прошла успешно: [да]",
        "Смена открыта: [нет]",
        "Не завершена процедура по переданному документу: [нет]",
        "Наличие в памяти СКНО не переданных документов: [нет]",
        "Превышен максимальный размер электронного кассового документа: [нет]",
        "СКНО исправно: [да]",
    }));
}

// Takes the same short report twice with just the model number changed in between. The key update
// result is stored before the first run, so the missing key lines there show that the model
// decides about them and not a lack of data.
TEST_F(DeviceStatusPageTest, ShortStatusShowsTheKeyUpdateOnlyForModel254)
{
    // Status 0x0D is 1101 in binary. The expected lines follow from splitting it: the low two
    // bits, 01, give "Требуется обновление", and the rest, 13 >> 2 = 3, is the number of updated
    // keys.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetKeyUpdateResult(0, 0x0D); });
    // The mode line starts with one blank here and with two in the long status. Voltages are
    // printed with a comma and two decimals, 3,05 and 24,50, while the full report prints short
    // forms such as 3,5 and 24.
    EXPECT_EQ(Run(page.btnShortEcrStatus), QStringList({
        "",
        " ----------------------------------------",
        " Краткий запрос состояния:",
        " ----------------------------------------",
        " Режим: ",
        " 4, Смена закрыта",
        " ----------------------------------------",
        " Подрежим                  : 0, Бумага есть",
        " Статус режима             : 0",
        " Количество операций в чеке: 0",
        " Напряжение батареи, В     : 3,05",
        " Напряжение источника, В   : 24,50",
        " Предыдущий режим ККТ      : 0",
        " Температура ТПГ           : 27",
        " Результат последней печати: 0",
        " ----------------------------------------",
        " ФлагиKKT                  : 0092h, 146",
        " ----------------------------------------",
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
        " ----------------------------------------",
    }));
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
    // Parameter 32 is listed as ModelID in the model parameter report and is 19 by default. With
    // 254, three key lines appear between the temperature and the result of the last print, and
    // the lines around them have to stay as they were.
    Register()->SetModelParam(32, 254);
    EXPECT_EQ(Run(page.btnShortEcrStatus), QStringList({
        "",
        " ----------------------------------------",
        " Краткий запрос состояния:",
        " ----------------------------------------",
        " Режим: ",
        " 4, Смена закрыта",
        " ----------------------------------------",
        " Подрежим                  : 0, Бумага есть",
        " Статус режима             : 0",
        " Количество операций в чеке: 0",
        " Напряжение батареи, В     : 3,05",
        " Напряжение источника, В   : 24,50",
        " Предыдущий режим ККТ      : 0",
        " Температура ТПГ           : 27",
        " Код ошибки при обновлении ключей: 0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ",
        " Статус обновления ключей  : 13, Требуется обновление",
        " Кол-во обновленных ключей : 3",
        " Результат последней печати: 0",
        " ----------------------------------------",
        " ФлагиKKT                  : 0092h, 146",
        " ----------------------------------------",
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
        " ----------------------------------------",
    }));
}

TEST_F(DeviceStatusPageTest, PrinterParameters)
{
    // Unlike the status reports, this one ends with its last value and has no closing rule. The
    // model number 19 is the same value that the parameter list shows as ModelID.
    EXPECT_EQ(Run(page.btnDeviceMetrics), QStringList({
        "",
        " ----------------------------------------",
        " Параметры принтера:",
        " ----------------------------------------",
        " Кодовая страница    : 0, Русский",
        " Описание устройства : ККТ-Эмулятор",
        " Версия протокола    : 1",
        " Подверсия протокола : 2",
        " Тип устройства      : 0",
        " Подтип устройства   : 4",
        " Модель устройства   : 19",
    }));
}

TEST_F(DeviceStatusPageTest, ModelParametersListEveryParameterOfTheModel)
{
    // Storing an invalid QVariant takes a parameter out of the report, so after this loop 1, 12
    // and 32 are what is left of the range. That keeps the expected list short and shows that gaps
    // in the numbering are skipped, not printed as empty lines.
    for (int number = 0; number <= 100; ++number)
        if (number != 1 && number != 12 && number != 32)
            Register()->SetModelParam(number, QVariant());
    // A boolean is printed as [да] or [нет], a number as it is. The parameter number is
    // right-aligned to five characters and the name is padded, so that the values stand in one
    // column.
    EXPECT_EQ(Run(page.btnGetModelParams), QStringList({
        "",
        " ----------------------------------------",
        " Параметры Модели:",
        " ----------------------------------------",
        "    1. CapJrnSensor                          : [нет]",
        "   12. TaxCalcField                          : 1",
        "   32. ModelID                               : 19",
    }));
}

TEST_F(DeviceStatusPageTest, ErrorListRunsUpToTheLastKnownCode)
{
    const QStringList lines = Run(page.btnErrorList);
    // Four header lines come first, then one line for each code from 0, hence the + 1. The last
    // code is 7Dh or 125, so the memo has 4 + 125 + 1 = 130 lines. A wrong size ends the test
    // here, because the index used below could run past a shorter list.
    ASSERT_EQ(lines.size(), 4 + EmulatedRegister::LastErrorCode + 1);
    EXPECT_EQ(lines.mid(0, 6), QStringList({"", " ----------------------------------------", " Описания ошибок",
                                            " ----------------------------------------", " 00: Ошибок нет",
                                            " 01: Неизвестная ошибка"}));
    // Code 33h is 51 and stands at index 4 + 51 = 55. A code skipped or doubled before it would
    // shift the line away from this place.
    EXPECT_EQ(lines[4 + 0x33], " 33: Некорректный параметр в команде");
    EXPECT_EQ(lines.last(), " 7D: Заводской номер уже введен");
}

TEST_F(DeviceStatusPageTest, DriverVersionNamesTheRegisteredProgID)
{
    // The full version joins the four numbers above it with dots: 4, 15, 2 and 812 give
    // 4.15.2.812.
    EXPECT_EQ(Run(page.btnDriverVersion), QStringList({
        "",
        " ----------------------------------------",
        " Версия драйвера:",
        " ----------------------------------------",
        " Версия        : 4",
        " Подверсия     : 15",
        " Релиз         : 2",
        " Сборка        : 812",
        " Полная версия : 4.15.2.812",
        " ProgID        : " + KelvoProgID(),
    }));
    // The expected list is built from the same function, so an empty ProgID would match itself
    // there. This check rules that out.
    EXPECT_FALSE(KelvoProgID().isEmpty());
}

TEST_F(DeviceStatusPageTest, SerialNumberBeepAndReset)
{
    // The zeros in front have to survive, which the long status does not do for the ИНН. This
    // button replaces the memo with a single line and no header.
    Register()->SetSerial(QStringLiteral("0012345678"));
    EXPECT_EQ(Run(page.btnSerial), QStringList({" Заводской номер           : 0012345678"}));
    // Neither touches the memo.
    Register()->SetMode(4, 3);
    EXPECT_EQ(Run(page.btnBeep), QStringList({" Заводской номер           : 0012345678"}));
    EXPECT_EQ(Register()->BeepCount(), 1);
    Click(page.btnResetPrinter);
    // The register was put into advanced mode 3 above, so reading 0 shows that the reset reached
    // it. The one line still in the memo is the serial number.
    EXPECT_EQ(Register()->AdvancedMode(), 0);
    EXPECT_EQ(Lines(page.Memo).size(), 1);
}

// Against the scripted device: what the page sends and how it fails.
class DeviceStatusCallsTest : public DeviceStatusPageTest
{
protected:
    // The base SetUp has to run first, then the scripted device takes the place of the emulated
    // register. The page already exists by now, since it is a member of the fixture, so its clicks
    // have to reach the device set here.
    void SetUp() override
    {
        DeviceStatusPageTest::SetUp();
        device = UseScriptedDevice();
        // The model parameters that the reports depend on are spelled out for the scripted device.
        // Model 19 also keeps the key update lines out of the short status.
        device->SetModelParam(71, true);
        device->SetModelParam(28, false);
        device->SetModelParam(57, false);
        device->SetModelParam(32, 19);
        device->SetModelParam(50, false);
    }

    // Kept by the test so that it can go on scripting answers and read the call log after the
    // device is in use.
    std::shared_ptr<ScriptedDevice> device;
};

TEST_F(DeviceStatusCallsTest, FailedQueryLeavesTheMemoCleared)
{
    for (QPushButton *button : {page.btnEcrStatus, page.btnShortEcrStatus, page.btnDeviceMetrics,
                                page.btnGetModelParams, page.btnErrorList}) {
        // The old text gives the check its meaning: an empty memo afterwards shows that the button
        // cleared it and printed no header, even though its query failed.
        page.Memo->setPlainText(QStringLiteral("old"));
        // The three queries are made to fail on each pass, whichever of them a button sends first.
        // They are armed again every time, so that a button does not depend on what the one before
        // it used up.
        device->SetResults(KelvoOp::GetECRStatus, {2});
        device->SetResults(KelvoOp::GetShortECRStatus, {2});
        device->SetResults(KelvoOp::GetDeviceMetrics, {2});
        EXPECT_EQ(Run(button), QStringList()) << button->objectName().toStdString();
        EXPECT_EQ(int(Driver().ResultCode), 2);
        // A failure must not leave the button disabled, or the query could not be tried again.
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(DeviceStatusCallsTest, ErrorListFailingAtCodeZeroShowsTheHeaderOnly)
{
    // Here the first query succeeds and the description read fails, so the header is already in
    // the memo when code 0 returns 51. One call is expected in the log: the loop ends at the first
    // error and does not go on to the other codes.
    device->SetDefaultResult(KelvoOp::ReadErrorDescription, 51);
    EXPECT_EQ(Run(page.btnErrorList), QStringList({"", " ----------------------------------------",
                                                   " Описания ошибок", " ----------------------------------------"}));
    EXPECT_EQ(device->CallCount(KelvoOp::ReadErrorDescription), 1);
}

TEST_F(DeviceStatusCallsTest, ModelParametersStopAtTheFirstFailure)
{
    // Five parameters are announced, so the two lines expected below come from the failure and not
    // from reaching the end of the list.
    device->OnCall(KelvoOp::GetDeviceMetrics, [](KelvoState &s) {
        s.ModelParamCount = 5;
        return 0;
    });
    // Indexes count from 0 and numbers from 1. Index 2 fills in its fields before it returns 51,
    // so a page that printed first and looked at the result later would show a third line. The
    // list has to end with number 2, value 1.
    device->OnCall(KelvoOp::ReadModelParam, [](KelvoState &s) {
        s.ModelParamNumber = s.ModelParamIndex + 1;
        s.ModelParamDescription = QStringLiteral("P");
        s.ModelParamValue = s.ModelParamIndex;
        return s.ModelParamIndex == 2 ? 51 : 0;
    });
    const QStringList lines = Run(page.btnGetModelParams);
    EXPECT_EQ(lines.mid(4), QStringList({"    1. P                                     : 0",
                                         "    2. P                                     : 1"}));
}

TEST_F(DeviceStatusCallsTest, SerialReadsTable18UnmappedAndFallsBack)
{
    // Parameter 72 is 14, yet the read that goes out has to name table 18, row 1, field 1. Result
    // 93 makes that read fail, which leads to the fallback text in the serial number line.
    device->SetModelParam(72, 14);
    device->SetResults(KelvoOp::ReadTable, {93});
    Run(page.btnEcrStatus);
    const QList<ScriptedCall> calls = device->Calls();
    auto read = std::find_if(calls.begin(), calls.end(), [](const ScriptedCall &c) { return c.op == KelvoOp::ReadTable; });
    // Ends the test if no table read was sent, since the iterator would then point past the end
    // and the next lines dereference it.
    ASSERT_NE(read, calls.end());
    EXPECT_EQ(read->state.TableNumber, 18);
    EXPECT_EQ(read->state.RowNumber, 1);
    EXPECT_EQ(read->state.FieldNumber, 1);
    EXPECT_TRUE(Lines(page.Memo).contains(" Заводской номер           : не введен"));

    // A failed serial-number query still shows the driver's number.
    device->SetResults(KelvoOp::ReadSerialNumber, {-1});
    EXPECT_EQ(Run(page.btnSerial), QStringList({" Заводской номер           : не введен"}));
}

TEST_F(DeviceStatusCallsTest, TablesWritesTheWindowThenOpensTheEditorOwnedByIt)
{
    QWidget *owner = nullptr;
    // The hook is called in place of showing the table editor; it notes the dialog's parent and
    // returns 0, the result code expected below. It holds a reference to a local variable and is
    // set through a static function, so it has to be cleared before the test returns, or a later
    // call would write to a variable that is gone.
    TKelvo::SetShowTablesHook([&owner](TfmKelvoTables &dialog) {
        owner = dialog.parentWidget();
        return 0;
    });
    page.Memo->setPlainText(QStringLiteral("kept"));
    Click(page.btnTables);
    TKelvo::SetShowTablesHook({});
    // The filter keeps just the ParentWnd writes of the log, and exactly one is expected, holding
    // the page's own window handle.
    EXPECT_EQ(device->Sequence().filter(QRegularExpression("^ParentWnd=")),
              QStringList({QStringLiteral("ParentWnd=%1").arg(qint64(page.winId()))}));
    EXPECT_EQ(owner, page.window());
    EXPECT_EQ(Lines(page.Memo), QStringList({"kept"}));
    EXPECT_EQ(int(Driver().ResultCode), 0);
}

// The decoding cases, each a status set on the emulated register and the
// line a report then shows: the long (L) and short (S) status of this page,
// the full report (F).
TEST_F(DeviceStatusPageTest, DecodingCases)
{
    // Rows with the same status and different letters show where the reports differ: for port 7
    // the full report prints the bare number, without a description. Versions NP and WT each
    // select a key infrastructure, while 1.0 gives the unknown one. The row with an empty function
    // checks the text for a default status.
    const struct
    {
        char report;
        std::function<void(RegisterStatus &)> status;
        QString line;
    } cases[] = {
        {'L', [](RegisterStatus &s) { s.ecrFlags = 680; }, " ФлагиKKT                  : 02A8h, 680"},
        {'F', [](RegisterStatus &s) { s.ecrFlags = 680; }, " Флаги                   : 02A8h, 680"},
        {'L', [](RegisterStatus &s) { s.portNumber = 7; }, " Интерфейс подключения     : 7, неизвестный тип"},
        {'L', [](RegisterStatus &s) { s.portNumber = 2; },
         " Интерфейс подключения     : 2, TCP сокет (RNDIS, Ethernet, WI-FI, ppp)"},
        {'F', [](RegisterStatus &s) { s.portNumber = 7; }, " Интерфейс подключения   : 7"},
        {'L', [](RegisterStatus &s) { s.fmSoftVersion = "NP"; },
         " Информация о ключах:      : инфраструктура Velkor промежуточная "},
        {'L', [](RegisterStatus &s) { s.fmSoftVersion = "WT"; },
         " Информация о ключах:      : инфраструктура Pruvet test"},
        {'L', [](RegisterStatus &s) { s.fmSoftVersion = "1.0"; },
         " Информация о ключах:      : неизвестная инфраструктура"},
        {'L', [](RegisterStatus &s) { s.inn = "001234567890"; }, " ИНН                       : 1234567890"},
        {'F', [](RegisterStatus &s) { s.inn = "001234567890"; }, " ИНН                     : 001234567890"},
        {'L', [](RegisterStatus &) {}, " ИНН                       : не задан"},
        {'F', [](RegisterStatus &s) { s.batteryVoltage = 3.5; s.powerSourceVoltage = 24; },
         " Напряжение источника, В : 24"},
        {'F', [](RegisterStatus &s) { s.batteryVoltage = 3.5; }, " Напряжение батареи, В   : 3,5"},
    };
    for (const auto &c : cases) {
        RegisterStatus status;
        c.status(status);
        Register()->SetStatus(status);
        QStringList lines;
        if (c.report == 'F') {
            // The full report has a page and memo of its own, so its lines are copied out before
            // the page goes out of scope.
            TfmFullStatus full;
            Click(full.btnFullEcrStatus);
            lines = Lines(full.Memo);
        } else {
            lines = Run(c.report == 'L' ? page.btnEcrStatus : page.btnShortEcrStatus);
        }
        // Whole lines are compared, so a wrong blank fails a row as surely as a wrong word. The
        // streamed line tells which row it was.
        EXPECT_TRUE(lines.contains(c.line)) << c.line.toStdString();
    }
}

TEST_F(DeviceStatusPageTest, BatteryLowShowsNo)
{
    WithoutFiscalStorage();
    // Bit 4, 10h, stands for a low battery, while the label says that it is charged above 80 %.
    // The line therefore shows the bit inverted: 0 gives yes and 10h gives no. Treating it like
    // the neighbouring flags would turn its meaning around.
    UpdateStatus([](RegisterStatus &s) { s.fmFlags = 0; });
    EXPECT_TRUE(Run(page.btnEcrStatus).contains(" Батарея ФП заряжена более 80 %   : [да]"));
    UpdateStatus([](RegisterStatus &s) { s.fmFlags = 0x10; });
    EXPECT_TRUE(Run(page.btnEcrStatus).contains(" Батарея ФП заряжена более 80 %   : [нет]"));
    TfmFullStatus full;
    Click(full.btnFullEcrStatus);
    EXPECT_TRUE(Lines(full.Memo).contains(" Батарея ФП заряжена более 80 %   : [нет]"));
}

TEST_F(DeviceStatusPageTest, KeyUpdateStatusOfModel254)
{
    Register()->SetModelParam(32, 254);
    // The status splits as in the short status test: 14 is 1110 in binary, so the low bits 10 give
    // the urgent text and 14 >> 2 is again 3 keys. Status 1 asks for an update with 0 keys done.
    // Status 0 has no text, which leaves the line ending in a comma and a blank.
    const struct
    {
        int code;
        uint32_t status;
        QStringList lines;
    } cases[] = {
        {0, 0x0D,
         {" Код ошибки при обновлении ключей: 0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ",
          " Статус обновления ключей  : 13, Требуется обновление", " Кол-во обновленных ключей : 3"}},
        {0, 0x0E,
         {" Код ошибки при обновлении ключей: 0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ",
          " Статус обновления ключей  : 14, Требуется срочное обновление", " Кол-во обновленных ключей : 3"}},
        {254, 0,
         {" Код ошибки при обновлении ключей: 254, Обновление не производилось, потому что не требуется",
          " Статус обновления ключей  : 0, ", " Кол-во обновленных ключей : 0"}},
        {255, 1,
         {" Код ошибки при обновлении ключей: 255, Нет связи с сервером АС ОКП",
          " Статус обновления ключей  : 1, Требуется обновление", " Кол-во обновленных ключей : 0"}},
    };
    for (const auto &c : cases) {
        Storage([&](EmulatedFiscalStorage &fs) { fs.SetKeyUpdateResult(c.code, c.status); });
        // The key lines start at index 14, right after the temperature, which stands at index 13
        // when the empty first line is counted as 0.
        EXPECT_EQ(Run(page.btnShortEcrStatus).mid(14, 3), c.lines) << c.code << " " << c.status;
    }
}

} // namespace
