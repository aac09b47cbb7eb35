/*
 * Asks the driver for the state, metrics, model parameters or error texts of the device and writes
 * the answers into the memo as a report. A request leaves its answer in properties of the driver;
 * the handler checks the result and then turns those properties into lines, so the request has to
 * come before the reads. Free functions translate codes and flags into text, and some write whole
 * sections through TReportLines, which keeps them independent of this page. What the driver says
 * it can do, above all CapFN, decides which sections appear.
 */
#include "testbench/pages/device/fmuDeviceStatus.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "shared/BinUtils.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/PrinterTypes.h"
#include "shared/ValueTexts.h"
#include "shared/untTypes.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

// The constructor assigns the button fields by position in this table, so a row added or moved
// here needs the indices there changed too.
const TButtonRow<TfmDeviceStatus> Buttons[] = {
    {"btnEcrStatus", "Длинный запрос", "GetECRStatus", &TfmDeviceStatus::btnEcrStatusClick},
    {"btnShortEcrStatus", "Краткий запрос", "GetShortECRStatus", &TfmDeviceStatus::btnShortEcrStatusClick},
    {"btnDeviceMetrics", "Параметры устройства", "GetDeviceMetrics", &TfmDeviceStatus::btnDeviceMetricsClick},
    {"btnGetModelParams", "Параметры модели", nullptr, &TfmDeviceStatus::btnGetModelParamsClick},
    {"btnErrorList", "Описания ошибок", nullptr, &TfmDeviceStatus::btnErrorListClick},
    {"btnDriverVersion", "Версия драйвера", nullptr, &TfmDeviceStatus::btnDriverVersionClick},
    {"btnResetPrinter", "Сбросить состояние", "ResetECR", &TfmDeviceStatus::btnResetPrinterClick},
    {"btnTables", "Таблицы...", "ShowTablesDlg", &TfmDeviceStatus::btnTablesClick},
    {"btnSerial", "Заводской номер", "ReadSerialNumber", &TfmDeviceStatus::btnSerialClick},
    {"btnBeep", "Гудок", "Beep", &TfmDeviceStatus::btnBeepClick},
};

// The sensor lines in report order; the EKLZ ones only without a fiscal storage.
struct TSensorLine
{
    const char *Text;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // driver as an argument.
    bool (*Value)(TDriver &);
    // True drops the line when the caller of AddDeviceFlags passes CapFN as true.
    bool WithoutFNOnly;
};

// Each entry reads a property of the driver and not a bit of ECRFlags, so moving an entry changes
// only its place in the report.
const TSensorLine SensorLines[] = {
    {"Увеличенная точность количества", [](TDriver &d) { return bool(d.QuantityPointPosition); }, false},
    {"Бумага на выходе из накопителя", [](TDriver &d) { return bool(d.PresenterOut); }, false},
    {"Бумага на входе в накопитель", [](TDriver &d) { return bool(d.PresenterIn); }, false},
    {"ЭКЛЗ почти заполнена", [](TDriver &d) { return bool(d.IsEKLZOverflow); }, true},
    {"Денежный ящик открыт", [](TDriver &d) { return bool(d.IsDrawerOpen); }, false},
    {"Крышка корпуса поднята", [](TDriver &d) { return bool(d.LidPositionSensor); }, false},
    {"Рычаг термоголовки чека опущен", [](TDriver &d) { return bool(d.ReceiptRibbonLever); }, false},
    {"Рычаг термоголовки журнала опущен", [](TDriver &d) { return bool(d.JournalRibbonLever); }, false},
    {"Оптический датчик чека", [](TDriver &d) { return bool(d.ReceiptRibbonOpticalSensor); }, false},
    {"Оптический датчик журнала", [](TDriver &d) { return bool(d.JournalRibbonOpticalSensor); }, false},
    {"ЭКЛЗ есть", [](TDriver &d) { return bool(d.EKLZIsPresent); }, true},
    {"2 знака после запятой в цене", [](TDriver &d) { return bool(d.PointPosition); }, false},
    {"Нижний датчик ПД", [](TDriver &d) { return bool(d.SlipDocumentIsPresent); }, false},
    {"Верхний датчик ПД", [](TDriver &d) { return bool(d.SlipDocumentIsMoving); }, false},
    {"Рулон чековой ленты", [](TDriver &d) { return bool(d.ReceiptRibbonIsPresent); }, false},
    {"Рулон контрольной ленты", [](TDriver &d) { return bool(d.JournalRibbonIsPresent); }, false},
};

// Needs no filter field like TSensorLine, because btnEcrStatusClick leaves out the whole group
// when there is a fiscal storage.
struct TFMLine
{
    const char *Text;
    bool (*Value)(TDriver &);
};

// The battery line is inverted: its text says charged while the property says low, so a false
// IsBatteryLow has to print as yes.
const TFMLine FMLines[] = {
    {"24 часа в ФП кончились", [](TDriver &d) { return bool(d.IsFM24HoursOver); }},
    {"Смена в ФП открыта", [](TDriver &d) { return bool(d.IsFMSessionOpen); }},
    {"Последняя запись в ФП повреждена", [](TDriver &d) { return bool(d.IsLastFMRecordCorrupted); }},
    {"Батарея ФП заряжена более 80 %", [](TDriver &d) { return !bool(d.IsBatteryLow); }},
    {"Переполнение ФП", [](TDriver &d) { return bool(d.FMOverflow); }},
    {"ФП2 есть", [](TDriver &d) { return bool(d.FM2IsPresent); }},
    {"ФП1 есть", [](TDriver &d) { return bool(d.FM1IsPresent); }},
};

// Bit numbers count from 0 at the low end. A status of 0081h has bits 0 and 7 set, which are the
// lines for busy and for an open session.
constexpr TBitText SKNOBits[] = {
    {0, "Занят"},
    {1, "СКЗИ"},
    {2, "Соединение с сервером"},
    {3, "Запрет обслуживания по окончанию сертификата СКЗИ"},
    {4, "Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам)"},
    {5, "Запрет обслуживания по переполнению памяти СКНО"},
    {6, "Идентификация прошла успешно"},
    {7, "Смена открыта"},
    {8, "Не завершена процедура по переданному документу"},
    {9, "Наличие в памяти СКНО не переданных документов"},
    {10, "Превышен максимальный размер электронного кассового документа"},
    {11, "СКНО исправно"},
};

constexpr TValueText PortNames[] = {
    {0, "RS-232"},
    {1, "USB vCOM"},
    {2, "TCP сокет (RNDIS, Ethernet, WI-FI, ppp)"},
    {3, "I2C (Основная плата)"},
};

// In search order: a later letter found wins.
struct TLetterText
{
    char Letter;
    const char *Text;
};

// The order matters when a version string holds more than one of the letters, so a new entry must
// be placed by its priority.
constexpr TLetterText KeyInfrastructures[] = {
    {'W', "инфраструктура Pruvet work"},
    {'T', "инфраструктура Pruvet test"},
    {'N', "инфраструктура Velkor"},
    {'P', "инфраструктура Velkor промежуточная "},
};

// The title is looked up with GetRes including its leading space, so the space belongs to the key.
void AddHeader(TReportLines &r, const char *title)
{
    r.AddText(QString());
    r.AddSeparator();
    r.AddText(GetRes(title));
    r.AddSeparator();
}

// format must take a number first and a string second; the callers differ only in the spaces they
// put in front.
QString ModeText(const char *format, TDriver &d)
{
    return Format(QString::fromUtf8(format), {int(d.ECRMode), QString(d.ECRModeDescription)});
}

QString AdvancedModeText(TDriver &d)
{
    return Format(QStringLiteral("%d, %s"), {int(d.ECRAdvancedMode), QString(d.ECRAdvancedModeDescription)});
}

// Appending leaves the cursor at the end, and a long report would then show its last lines first.
void CaretToStart(QPlainTextEdit *memo)
{
    memo->moveCursor(QTextCursor::Start);
}

} // namespace

QString PortNumToStr(int Number)
{
    return ValueToText(PortNames, Number, "неизвестный тип");
}

// Only 0 is told apart; whatever else the device reports counts as a session total.
QString FMRecordTypeToStr(int Type)
{
    return Type == 0 ? QStringLiteral("Фиск./активиз. ЭКЛЗ") : QStringLiteral("Сменный итог");
}

// Searches for capital letters only, as contains() is case-sensitive by default. The loop does not
// stop at a match, so a version with both W and P yields the text for P. With none of the letters
// the initial text remains.
QString KeyInfrastructureToStr(const QString &FMSoftVersion)
{
    QString text = QStringLiteral("неизвестная инфраструктура");
    for (const TLetterText &k : KeyInfrastructures)
        if (FMSoftVersion.contains(QLatin1Char(k.Letter)))
            text = QString::fromUtf8(k.Text);
    return text;
}

// Status matters for code 0 alone, where it supplies the number of updated keys. 254 and 255 have
// texts of their own here, and other codes are looked up as errors of the fiscal storage.
QString UpdateKeysErrorCodeToStr(int Code, uint32_t Status)
{
    switch (Code) {
    case 0: return Format(QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: %d, ОШИБОК НЕТ"), {GetKeysCount(Status)});
    case 254: return QStringLiteral("Обновление не производилось, потому что не требуется");
    case 255: return QStringLiteral("Нет связи с сервером АС ОКП");
    default: return GetFNErrorDescription(Code);
    }
}

// Bit 1, the urgent one, is tested first because both bits may be set: 3 gives the urgent text, 1
// the ordinary one, and 4 an empty string.
QString UpdateKeysStatusToStr(uint32_t Status)
{
    if (TestBit(int(Status), 1))
        return QStringLiteral("Требуется срочное обновление");
    if (TestBit(int(Status), 0))
        return QStringLiteral("Требуется обновление");
    return QString();
}

// Expects a status request to have filled the driver's properties. CapFN is passed in by the
// caller, which uses the same value for the rest of its report.
void AddDeviceFlags(TReportLines &Report, TDriver &d, const QString &FlagsName, bool CapFN)
{
    const int flags = d.ECRFlags;
    Report.AddSeparator();
    // The same number twice, in hexadecimal with at least four digits and in decimal: 291 prints
    // as 0123h, 291.
    Report.AddLine(FlagsName, Format(QStringLiteral("%.4xh, %d"), {flags, flags}));
    Report.AddSeparator();
    // Writes all 16 lines without a fiscal storage and 14 with one, as the two EKLZ lines then
    // drop out.
    for (const TSensorLine &line : SensorLines)
        if (!(CapFN && line.WithoutFNOnly))
            Report.AddBool(GetRes(line.Text), line.Value(d));
}

// Reads what GetDeviceMetrics left in the driver, so that call must have succeeded before. With
// CodePageText false the code page is shown as a bare number.
void AddPrinterParams(TReportLines &Report, TDriver &d, bool CodePageText)
{
    AddHeader(Report, " Параметры принтера:");
    QString codePage = QString::number(d.UCodePage);
    if (CodePageText)
        codePage += QStringLiteral(", ") + QString(d.UCodePageText);
    // The labels are padded with spaces so that the colons line up; a translated label has to keep
    // the same width.
    Report.AddText(GetRes(" Кодовая страница    : ") + codePage);
    Report.AddText(GetRes(" Описание устройства : ") + QString(d.UDescription));
    Report.AddText(GetRes(" Версия протокола    : ") + QString::number(d.UMajorProtocolVersion));
    Report.AddText(GetRes(" Подверсия протокола : ") + QString::number(d.UMinorProtocolVersion));
    Report.AddText(GetRes(" Тип устройства      : ") + QString::number(d.UMajorType));
    Report.AddText(GetRes(" Подтип устройства   : ") + QString::number(d.UMinorType));
    Report.AddText(GetRes(" Модель устройства   : ") + QString::number(d.UModel));
}

// Takes its values from the last status request and sends none itself.
void AddFMFlags(TReportLines &Report, TDriver &d)
{
    for (const TFMLine &line : FMLines)
        Report.AddBool(GetRes(line.Text), line.Value(d));
}

TfmDeviceStatus::TfmDeviceStatus(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmDeviceStatus"));
    setWindowTitle(QStringLiteral("Запросы"));
    SetWidths({26, 33, 40});
    // Creates Memo, so it must come before the first use of that pointer below.
    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setMinimumSize(ReportMemoMinimumSize);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 10);
    btnEcrStatus = created[0];
    btnShortEcrStatus = created[1];
    btnDeviceMetrics = created[2];
    btnGetModelParams = created[3];
    btnErrorList = created[4];
    btnDriverVersion = created[5];
    btnResetPrinter = created[6];
    btnTables = created[7];
    btnSerial = created[8];
    btnBeep = created[9];
    // The row after the last button is empty and takes up the spare height, which keeps the
    // buttons together at the top.
    buttons->setRowStretch(int(created.size()), 1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

// Reads the number from a table cell, not through ReadSerialNumber as btnSerialClick does. The
// table, row and field numbers stay set in the driver afterwards. A failed read gives an empty
// string, so the status report goes on.
QString TfmDeviceStatus::GetSerial()
{
    TDriver &d = Driver();
    d.TableNumber = 18;
    d.RowNumber = 1;
    d.FieldNumber = 1;
    if (d.ReadTable() != 0)
        return QString();
    return d.ValueOfFieldString;
}

// Prints the raw word first and then one line for each known bit, set or not. The caller checks
// CapSKNO before coming here.
void TfmDeviceStatus::AddSKNOStatus(int Status)
{
    AddText(GetRes("Статус СКНО:") + Format(QStringLiteral(" %.4xh"), {Status}));
    for (const TBitText &bit : SKNOBits)
        AddText(GetRes(bit.Text) + QStringLiteral(": ") + GetBitStr(Status, bit.Bit));
}

void TfmDeviceStatus::btnEcrStatusClick()
{
    // Cleared before the request, so after a failure the memo is empty and does not show an old
    // report as if it were new.
    Memo->clear();
    // A local object, so its effect on the memo ends with the handler, on the early return as
    // well.
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    if (d.GetECRStatus() != 0)
        return;
    // Asked once and kept, so that all the sections below agree on whether there is a fiscal
    // storage.
    const bool capFN = d.CapFN();
    AddHeader(*this, " Запрос состояния:");
    AddText(GetRes(" Режим: "));
    AddText(ModeText("  %d, %s", d));
    AddSeparator();
    AddLine(GetRes("Версия ПО"), d.ECRSoftVersion);
    AddLine(GetRes("Сборка ПО"), QString::number(d.ECRBuild));
    AddLine(GetRes("Дата ПО"), DateToStr(d.ECRSoftDate));
    AddSeparator();
    // Derived from FMSoftVersion and shown for every device, while the version itself is listed
    // only without a fiscal storage.
    AddLine(GetRes("Информация о ключах: "), KeyInfrastructureToStr(d.FMSoftVersion));
    if (!capFN) {
        AddSeparator();
        AddLine(GetRes("Версия ПО ФП"), d.FMSoftVersion);
        AddLine(GetRes("Сборка ПО ФП"), QString::number(d.FMBuild));
        AddLine(GetRes("Дата ПО ФП"), DateToStr(d.FMSoftDate));
    }
    AddSeparator();
    AddLine(GetRes("Подрежим"), AdvancedModeText(d));
    AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus));
    AddLine(GetRes("Номер ККМ в зале"), QString::number(d.LogicalNumber));
    AddLine(GetRes("Номер документа"), QString::number(d.OpenDocumentNumber));
    AddLine(GetRes("Интерфейс подключения"),
            QString::number(d.PortNumber) + QStringLiteral(", ") + PortNumToStr(d.PortNumber));
    if (!capFN) {
        AddLine(GetRes("Количество фискализаций"), QString::number(d.RegistrationNumber));
        AddLine(GetRes("Осталось фискализаций"), QString::number(d.FreeRegistration));
    }
    AddLine(GetRes("Последняя закрытая смена"), QString::number(d.SessionNumber));
    if (!capFN)
        AddLine(GetRes("Свободных записей в ФП"), QString::number(d.FreeRecordInFM));
    AddLine(GetRes("Дата"), DateToStr(d.Date));
    AddLine(GetRes("Время"), TimeToStr(d.Time));
    // GetSerial sends a request of its own in the middle of the report, so the lines below depend
    // on it leaving the status properties as they were.
    AddLine(GetRes("Заводской номер"), GetSerialNumber(GetSerial()));
    QString inn = GetINN(d.INN);
    // Taxpayer numbers have 12 digits for persons and 10 for organisations; a shorter one filled
    // up with zeros loses them here, so 001234567890 becomes 1234567890. Only one pair is removed,
    // even if more zeros follow.
    if (inn.startsWith(QLatin1String("00")))
        inn.remove(0, 2);
    AddLine(GetRes("ИНН"), inn);
    AddDeviceFlags(*this, d, GetRes("Флаги") + QStringLiteral("KKT"), capFN);
    if (!capFN) {
        AddSeparator();
        // Two hexadecimal digits are enough for a byte: 18 prints as 12h, 18.
        AddLine(GetRes("Флаги ФП"), Format(QStringLiteral("%.2xh, %d"), {int(d.FMFlags), int(d.FMFlags)}));
        AddSeparator();
        AddFMFlags(*this, d);
    }
    if (d.CapCashCore()) {
        AddSeparator();
        AddBool(GetRes("Режим АСПД"), d.IsASPDMode);
        AddBool(GetRes("Блокировка ККТ по неверному паролю НИ"), d.IsBlockedByWrongTaxPassword);
        // The three lines inside describe fiscal memory records, so they need both CapCashCore and
        // the absence of a fiscal storage.
        if (!capFN) {
            AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords);
            AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo);
            AddLine(GetRes("Тип последней записи ФП"), FMRecordTypeToStr(d.LastFMRecordType));
        }
    }
    AddSeparator();
    if (d.CapSKNO())
        AddSKNOStatus(d.SKNOStatus);
    // Comes last, since any line added later would move the cursor down again.
    CaretToStart(Memo);
}

// Built like the long report but from a smaller answer: it adds voltages, temperature and the last
// print result, and leaves out versions, dates and registration data.
void TfmDeviceStatus::btnShortEcrStatusClick()
{
    Memo->clear();
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    if (d.GetShortECRStatus() != 0)
        return;
    const bool capFN = d.CapFN();
    AddHeader(*this, " Краткий запрос состояния:");
    AddText(GetRes(" Режим: "));
    AddText(ModeText(" %d, %s", d));
    AddSeparator();
    AddLine(GetRes("Подрежим"), AdvancedModeText(d));
    AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus));
    AddLine(GetRes("Количество операций в чеке"), QString::number(d.QuantityOfOperations));
    AddLine(GetRes("Напряжение батареи, В"), Format(QStringLiteral("%.2f"), {double(d.BatteryVoltage)}));
    AddLine(GetRes("Напряжение источника, В"), Format(QStringLiteral("%.2f"), {double(d.PowerSourceVoltage)}));
    AddLine(GetRes("Предыдущий режим ККТ"), QString::number(d.PreviousECRMode));
    AddLine(GetRes("Температура ТПГ"), QString::number(d.PrinterHeadTemperature));
    // The key update lines are for this one model id. It has nothing to do with the update result
    // code 254 in UpdateKeysErrorCodeToStr.
    if (d.GetModelID() == 254) {
        const int code = d.UpdateKeysResultCode;
        // Made unsigned so that a status with its top bit set prints as a positive number: -1
        // becomes 4294967295.
        const uint32_t status = uint32_t(int(d.UpdateKeysStatus));
        AddLine(GetRes("Код ошибки при обновлении ключей"),
                QString::number(code) + QStringLiteral(", ") + UpdateKeysErrorCodeToStr(code, status));
        // When neither update bit is set the text is empty, and the line ends after the comma.
        AddLine(GetRes("Статус обновления ключей"),
                QString::number(status) + QStringLiteral(", ") + UpdateKeysStatusToStr(status));
        AddLine(GetRes("Кол-во обновленных ключей"), QString::number(GetKeysCount(status)));
    }
    if (d.CapLastPrintResult())
        AddLine(GetRes("Результат последней печати"), QString::number(d.LastPrintResult));
    AddDeviceFlags(*this, d, GetRes("Флаги") + QStringLiteral("KKT"), capFN);
    AddSeparator();
    CaretToStart(Memo);
}

void TfmDeviceStatus::btnDeviceMetricsClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.GetDeviceMetrics() != 0)
        return;
    // This page wants the name of the code page next to its number.
    AddPrinterParams(*this, d, true);
}

void TfmDeviceStatus::btnGetModelParamsClick()
{
    Memo->clear();
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    // The parameter count is read only after this request has succeeded; on failure the memo stays
    // empty.
    if (d.GetDeviceMetrics() != 0)
        return;
    AddHeader(*this, " Параметры Модели:");
    const int count = d.ModelParamCount;
    for (int i = 0; i < count; ++i) {
        // Selects the parameter that the next ReadModelParam fetches. The index runs from 0 and is
        // not what the report shows: the printed number is the ModelParamNumber that comes back.
        d.ModelParamIndex = i;
        if (d.ReadModelParam() != 0)
            break;
        // The type differs from one parameter to the next, hence the variant. Its own toString
        // would print a boolean as true or false, so booleans go through BoolToYesNo.
        const QVariant value = d.ModelParamValue;
        const QString text = value.typeId() == QMetaType::Bool ? BoolToYesNo(value.toBool()) : value.toString();
        // The number is padded to four places so that the dots line up, and the explicit width of
        // 44 is used for this list instead of the page's own widths.
        AddLineWidth(Format(QStringLiteral("%4d. %s"), {int(d.ModelParamNumber), QString(d.ModelParamDescription)}),
                     text, 44);
    }
}

void TfmDeviceStatus::btnErrorListClick()
{
    Memo->clear();
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    if (d.GetDeviceMetrics() != 0)
        return;
    AddText(QString());
    AddSeparator();
    AddText(QStringLiteral(" ") + GetRes("Описания ошибок"));
    AddSeparator();
    // Up to 256 requests, one per code. The first failure ends the list and keeps the lines
    // already written. The counter is an int because an 8-bit one could never exceed 255 and the
    // loop would not end.
    for (int code = 0; code <= 255; ++code) {
        d.ErrorCode = code;
        if (d.ReadErrorDescription() != 0)
            break;
        // Two hexadecimal digits with a leading zero: code 5 prints as 05 and code 16 as 10.
        AddText(Format(QStringLiteral(" %.2x: %s"), {code, QString(d.ErrorDescription)}));
    }
}

void TfmDeviceStatus::btnDriverVersionClick()
{
    Memo->clear();
    TUpdateSuspender suspended(Memo);
    TDriver &d = Driver();
    // These values describe the driver and not the device, so no request is sent first and there
    // is no result to test.
    AddHeader(*this, " Версия драйвера:");
    AddLineWidth(GetRes("Версия"), QString::number(d.DriverMajorVersion), 14);
    AddLineWidth(GetRes("Подверсия"), QString::number(d.DriverMinorVersion), 14);
    AddLineWidth(GetRes("Релиз"), QString::number(d.DriverRelease), 14);
    AddLineWidth(GetRes("Сборка"), QString::number(d.DriverBuild), 14);
    AddLineWidth(GetRes("Полная версия"), d.DriverVersion, 14);
    AddLineWidth(QStringLiteral("ProgID"), GetProgID(), 14);
}

void TfmDeviceStatus::btnResetPrinterClick()
{
    Driver().ResetECR();
}

void TfmDeviceStatus::btnTablesClick()
{
    TDriver &d = Driver();
    // Must be set before the dialog is shown, so that the driver can use this page as its parent
    // window. The handle is widened to 64 bits to fit a pointer-sized value.
    d.ParentWnd = qint64(winId());
    d.ShowTablesDlg();
}

void TfmDeviceStatus::btnSerialClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.ReadSerialNumber();
    // Both this line and the status report pass the number through GetSerialNumber, so the two
    // show it in the same form.
    AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber));
}

void TfmDeviceStatus::btnBeepClick()
{
    Driver().Beep();
}
