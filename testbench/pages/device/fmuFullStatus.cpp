/*
 * Reads the device section by section through the shared driver object and appends each answer to
 * a text memo as one long report. btnFullEcrStatusClick runs the sections in a fixed order; each
 * sends its request first and then prints the driver properties that request left behind.
 * FStopFlag links the interrupt button to the running loop: the click handler only sets it, and
 * the loop object built over it does the stopping. An EAbort raised in a section skips those after
 * it, while the lines already written stay and the message follows them.
 */
#include "testbench/pages/device/fmuFullStatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <cmath>

#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/fmuDeviceStatus.h"

namespace {

constexpr int TableEnd = 93; // the first table the device does not have

// The order of the rows matters: the constructor picks the created buttons by index, so a row
// moved here must be moved there too.
const TButtonRow<TfmFullStatus> Buttons[] = {
    {"btnFullEcrStatus", "Получить", nullptr, &TfmFullStatus::btnFullEcrStatusClick},
    // Both run beside the report or outside any action.
    {"btnInterrupt", "Прервать", nullptr, Guarded(&TfmFullStatus::btnInterruptClick)},
    {"btnSaveToFile", "Сохранить", nullptr, Guarded(&TfmFullStatus::btnSaveToFileClick)},
};

void CaretToStart(QPlainTextEdit *memo)
{
    memo->moveCursor(QTextCursor::Start);
}

// The number is right-aligned in three places and the name padded to 44, so the colons line up:
// register 7 starts as "   7." and register 128 as " 128.". A name longer than 44 is not cut but
// pushes its colon to the right.
QString RegisterLine(int number, const QString &name, const QString &value)
{
    return Format(QStringLiteral(" %3d.%-44s : %s"), {number, name, value});
}

} // namespace

// Wrapping the day count as a date-time is what makes VarToStr print a date or time; passed on as
// a bare double it would come out as a plain number.
QVariant VarFromDateTime(double Value)
{
    return QVariant(TDateTimeToDateTime(Value));
}

// Picks the text form by the type held in the variant, so callers must pass dates through
// VarFromDateTime and cast driver properties to the type they want shown.
QString VarToStr(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale locale;
        // Without this option a large value would get the locale's thousands separators; the
        // decimal sign still follows the locale.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(Value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDateTime: {
        const TDateTime v = DateTimeToTDateTime(Value.toDateTime());
        // Works in whole seconds, so a tiny error in the fraction of the day cannot turn a pure
        // date into a date with a time. For example, 0.5 gives 43200 and prints as a time, 45000.0
        // leaves no remainder and prints as a date, and 45000.25 leaves 21600 and prints as both.
        const qint64 total = std::llround(v * 86400.0);
        // Must come before the date test: a value of 0 passes both, and here it is shown as
        // midnight, not as day zero.
        if (total / 86400 == 0)
            return TimeToStr(v);
        if (total % 86400 == 0)
            return DateToStr(v);
        return DateTimeToStr(v);
    }
    default:
        return Value.toString();
    }
}

TfmFullStatus::TfmFullStatus(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFullStatus"));
    setWindowTitle(QStringLiteral("Полное состояние"));
    SetWidths({24, 33, 52});
    SetFilter({QStringLiteral("Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*"), QString(), QString()});
    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setMinimumSize(ReportMemoMinimumSize);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 3);
    btnFullEcrStatus = created[0];
    btnInterrupt = created[1];
    btnSaveToFile = created[2];
    btnSaveToFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The row after the last button takes the spare height, which keeps the buttons together at
    // the top.
    buttons->setRowStretch(int(created.size()), 1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

// The base class name is needed in the call. This method hides the base one, and a QString
// converts to QVariant, so an unqualified call would come straight back here and recurse without
// end.
void TfmFullStatus::AddLineWidth(const QVariant &Name, const QVariant &Value, int Width)
{
    TReportLines::AddLineWidth(VarToStr(Name), VarToStr(Value), Width);
}

void TfmFullStatus::AddLine(const QVariant &Name, const QVariant &Value)
{
    AddLineWidth(Name, Value, Widths().Line);
}

// Only raises the flag. The report stops at the loop's next check, so a driver request already
// under way is finished first.
void TfmFullStatus::btnInterruptClick()
{
    FStopFlag = true;
}

void TfmFullStatus::btnSaveToFileClick()
{
    SaveReportAs(this);
}

void TfmFullStatus::btnFullEcrStatusClick()
{
    // Must be cleared before the loop starts, or an interrupt left from the previous run would
    // stop this one at its first check.
    FStopFlag = false;
    btnInterrupt->setEnabled(true);
    Memo->clear();
    AddText(QString());
    AddSeparator();
    AddText(GetRes(" Полное состояние"));
    AddSeparator();
    TPageLoop loop(this, FStopFlag);
    try {
        AddFullStatus(loop);
        AddShortStatus(loop);
        AddDeviceMetrics(loop);
        AddTables(loop);
        AddCashTotalizers(loop);
        AddOperationRegisters(loop);
        AddSeparator();
        CaretToStart(Memo);
    } catch (const EAbort &e) {
        // The partial report is kept, and the reason becomes its last line in place of the closing
        // separator.
        AddText(e.Message());
    }
}

// Sends its three requests before printing anything, so a failure in one of them leaves no
// half-written section. Two switches then shape the output: capFN drops the lines about the "ФП",
// and cashCore adds a few flags.
void TfmFullStatus::AddFullStatus(const TPageLoop &Loop)
{
    TDriver &d = Driver();
    Loop.Check2(d.GetDeviceMetrics());
    Loop.Check2(d.GetECRStatus());
    d.ModelParamNumber = 28;
    Loop.Check2(d.ReadModelParamValue());
    // Going through QVariant lets the parameter value be tested as a boolean whatever type it has;
    // an empty text, "0" or "false" counts as off.
    const bool cashCore = QVariant(d.ModelParamValue).toBool();
    const bool capFN = d.CapFN();

    AddText(QString());
    AddSeparator();
    AddText(GetRes(" Запрос состояния:"));
    AddSeparator();
    AddText(GetRes(" Режим: "));
    AddText(QStringLiteral(" ") + Format(QStringLiteral("%d, %s"), {int(d.ECRMode), QString(d.ECRModeDescription)}));
    AddSeparator();
    AddLine(GetRes("Версия ПО"), QString(d.ECRSoftVersion));
    AddLine(GetRes("Сборка ПО"), int(d.ECRBuild));
    AddLine(GetRes("Дата ПО"), VarFromDateTime(d.ECRSoftDate));
    if (!capFN) {
        AddSeparator();
        AddLine(GetRes("Версия ПО ФП"), QString(d.FMSoftVersion));
        AddLine(GetRes("Сборка ПО ФП"), int(d.FMBuild));
        AddLine(GetRes("Дата ПО ФП"), VarFromDateTime(d.FMSoftDate));
    }
    AddSeparator();
    AddLine(GetRes("Подрежим"),
            Format(QStringLiteral("%d, %s"), {int(d.ECRAdvancedMode), QString(d.ECRAdvancedModeDescription)}));
    AddLine(GetRes("Статус режима"), int(d.ECRModeStatus));
    AddLine(GetRes("Номер ККМ в зале"), int(d.LogicalNumber));
    AddLine(GetRes("Номер документа"), int(d.OpenDocumentNumber));
    AddLine(GetRes("Интерфейс подключения"), int(d.PortNumber));
    if (!capFN) {
        AddLine(GetRes("Количество фискализаций"), int(d.RegistrationNumber));
        AddLine(GetRes("Осталось фискализаций"), int(d.FreeRegistration));
    }
    AddLine(GetRes("Последняя закрытая смена"), int(d.SessionNumber));
    if (!capFN)
        AddLine(GetRes("Свободных записей в ФП"), int(d.FreeRecordInFM));
    AddLine(GetRes("Дата"), VarFromDateTime(d.Date));
    AddLine(GetRes("Время"), VarFromDateTime(d.Time));
    if (!capFN)
        AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber));
    AddLine(GetRes("ИНН"), GetINN(d.INN));
    AddDeviceFlags(*this, d, GetRes("Флаги"), capFN);
    AddSeparator();
    if (!capFN) {
        // Shows the same flags in hexadecimal with at least two digits and in decimal: 5 gives
        // "05h, 5" and 16 gives "10h, 16".
        AddLine(GetRes("Флаги ФП"), Format(QStringLiteral("%.2xh, %d"), {int(d.FMFlags), int(d.FMFlags)}));
        if (cashCore)
            AddLine(GetRes("Доп. Флаги ФП"), Format(QStringLiteral("%.2xh, %d"), {int(d.FMFlagsEx), int(d.FMFlagsEx)}));
    }
    AddSeparator();
    if (!capFN)
        AddFMFlags(*this, d);
    // The first line depends on cashCore alone; the two about damaged records also need capFN to
    // be off.
    if (cashCore) {
        AddBool(GetRes("Режим АСПД"), d.IsASPDMode);
        if (!capFN) {
            AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords);
            AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo);
        }
    }
    AddSeparator();
    CaretToStart(Memo);
}

// Asks for the device metrics again, although AddFullStatus has just done so, and so does not
// depend on which section ran before it.
void TfmFullStatus::AddShortStatus(const TPageLoop &Loop)
{
    TDriver &d = Driver();
    Loop.Check2(d.GetDeviceMetrics());
    Loop.Check2(d.GetShortECRStatus());
    const bool capFN = d.CapFN();
    AddText(QString());
    AddSeparator();
    AddText(GetRes(" Краткий запрос состояния:"));
    AddSeparator();
    AddText(GetRes(" Режим: "));
    AddText(Format(QStringLiteral(" %d, %s"), {int(d.ECRMode), QString(d.ECRModeDescription)}));
    AddSeparator();
    AddLine(GetRes("Подрежим"),
            Format(QStringLiteral("%d, %s"), {int(d.ECRAdvancedMode), QString(d.ECRAdvancedModeDescription)}));
    AddLine(GetRes("Статус режима"), int(d.ECRModeStatus));
    AddLine(GetRes("Количество операций в чеке"), int(d.QuantityOfOperations));
    AddLine(GetRes("Напряжение батареи, В"), double(d.BatteryVoltage));
    AddLine(GetRes("Напряжение источника, В"), double(d.PowerSourceVoltage));
    if (!capFN) {
        AddLine(GetRes("Ошибка ФП"), int(d.FMResultCode));
        AddLine(GetRes("Ошибка ЭКЛЗ"), int(d.EKLZResultCode));
    }
    AddDeviceFlags(*this, d, GetRes("Флаги"), capFN);
    AddSeparator();
    CaretToStart(Memo);
}

void TfmFullStatus::AddDeviceMetrics(const TPageLoop &Loop)
{
    TDriver &d = Driver();
    Loop.Check2(d.GetDeviceMetrics());
    AddPrinterParams(*this, d, false);
}

// The number of tables is not known in advance, so tables are read from 1 upwards until a call
// returns a nonzero code. With 17 tables, the request for table 18 returns TableEnd, which is
// turned into 0 as the normal end; a different code goes to Check as an error.
void TfmFullStatus::AddTables(const TPageLoop &Loop)
{
    AddText(QString());
    AddSeparator();
    AddText(GetRes(" ТАБЛИЦЫ:"));
    AddSeparator();
    int code = 0;
    for (int table = 1; code == 0; ++table)
        code = AddTable(Loop, table);
    if (code == TableEnd)
        code = 0;
    Check(code);
}

// Returns 0 when the whole table is printed, or the first nonzero driver code. Lines added before
// a failure stay in the report.
int TfmFullStatus::AddTable(const TPageLoop &Loop, int Table)
{
    TDriver &d = Driver();
    // There is no result to test yet, so 0 is passed; the call serves as a stopping point before
    // the next request.
    Loop.Check2(0);
    d.TableNumber = Table;
    if (const int code = d.GetTableStruct())
        return code;
    // Copied to locals because RowNumber and FieldNumber have two roles: here they hold the
    // table's size, but the loops below overwrite them with the cell to read.
    int rows = d.RowNumber;
    int fields = d.FieldNumber;
    AddText(QString());
    AddSeparator();
    AddText(Format(GetRes(" ТАБЛИЦА %d. %s. Рядов:%d Полей:%d"), {int(d.TableNumber), QString(d.TableName), rows, fields}));
    AddText(GetRes(" Ряд.Поле. Наименование:Значение"));
    AddSeparator();
    d.TableNumber = Table;
    if (const int code = d.GetTableStruct())
        return code;
    rows = d.RowNumber;
    fields = d.FieldNumber;
    for (int row = 1; row <= rows; ++row) {
        for (int field = 1; field <= fields; ++field) {
            Loop.Check2(0);
            d.RowNumber = row;
            d.FieldNumber = field;
            if (const int code = d.GetFieldStruct())
                return code;
            // Taken before ReadTable runs, so the printed name belongs to the field structure just
            // read.
            const QString name = d.FieldName;
            if (const int code = d.ReadTable())
                return code;
            AddText(Format(QStringLiteral(" %.2d.%.2d. %s:%s"), {row, field, name, QString(d.ValueOfFieldString)}));
        }
        AddSeparator();
    }
    return 0;
}

// Reads registers 0 to 255 with no end code as in AddTables: a failure on one of them aborts the
// whole report.
void TfmFullStatus::AddCashTotalizers(const TPageLoop &Loop)
{
    TDriver &d = Driver();
    AddText(QString());
    AddText(GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    AddText(QStringLiteral(" ") + QString(54, QLatin1Char('-')));
    for (int i = 0; i <= 255; ++i) {
        Loop.CheckStop();
        d.RegisterNumber = i;
        if (d.GetCashReg() != 0)
            throw ELoopAbort::Failed(d.ResultCode, d.ResultCodeDescription);
        AddText(RegisterLine(i, d.NameCashReg, d.AmountToStr(d.ContentsOfCashRegister)));
        // Lets the window repaint and a click on the interrupt button arrive; CheckStop at the top
        // of the next pass then sees the flag.
        QCoreApplication::processEvents();
    }
    CaretToStart(Memo);
}

void TfmFullStatus::AddOperationRegisters(const TPageLoop &Loop)
{
    TDriver &d = Driver();
    AddText(QString());
    AddSeparator();
    AddText(GetRes(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    AddSeparator();
    for (int i = 0; i <= 255; ++i) {
        d.RegisterNumber = i;
        Loop.Check2(d.GetOperationReg());
        // The register content is an integer, wrapped as Currency so that it passes through the
        // same formatting as the cash amounts.
        AddText(RegisterLine(i, d.NameOperationReg, d.AmountToStr(Currency(int(d.ContentsOfOperationRegister)))));
    }
}
