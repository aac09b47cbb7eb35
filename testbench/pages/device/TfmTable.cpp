/*
 * Each button handler copies the typed numbers into the one driver object from Driver(), calls a
 * single driver method and then reads the answer back from that object's properties. The
 * structure, read and write handlers clear the memo first and pass the result code through Check
 * before they report. The driver's properties serve as both input and output, so the address has
 * to be set again before every call. The reset, the table editor and the file buttons write
 * nothing to the memo here.
 */
#include "testbench/pages/device/TfmTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

// The reset is the only row wrapped in Guarded: its handler asks first and starts an Action of its
// own only after a yes.
const TButtonRow<TfmTable> Buttons[] = {
    {"btnGetTableStruct", "Получить структуру таблицы", "GetTableStruct", &TfmTable::btnGetTableStructClick},
    {"btnGetFieldStruct", "Получить структуру поля", "GetFieldStruct", &TfmTable::btnGetFieldStructClick},
    {"btnReadTable", "Прочитать таблицу", "ReadTable", &TfmTable::btnReadTableClick},
    {"btnWriteTable", "Записать таблицу", "WriteTable", &TfmTable::btnWriteTableClick},
    {"btnShowTablesDlg", "Редактирование таблиц...", "ShowTablesDlg", &TfmTable::btnShowTablesDlgClick},
    {"btnInitTable", "Инициализировать таблицы", "InitTable", Guarded(&TfmTable::btnInitTableClick)},
};

const TButtonRow<TfmTable> FileButtons[] = {
    {"btnExportTables", "Сохранить таблицы в файл", "ExportTables", &TfmTable::btnExportTablesClick},
    {"btnImportTables", "Загрузить таблицы из файла", "ImportTables", &TfmTable::btnImportTablesClick},
};

// Used for the three address fields, which all start at 1.
QSpinBox *UnboundedSpin(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // A new QSpinBox accepts only 0 to 99. The full int range lets a number outside the device's
    // tables be typed and sent as it is.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(1);
    return spin;
}

} // namespace

// The controls must exist before the caption array below copies their pointers, and
// CreateReportMemo must run before Memo goes into the layout.
TfmTable::TfmTable(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmTable"));
    setWindowTitle(QStringLiteral("Таблицы"));

    seTableNumber = UnboundedSpin(this, "seTableNumber");
    seRowNumber = UnboundedSpin(this, "seRowNumber");
    seFieldNumber = UnboundedSpin(this, "seFieldNumber");
    edtValue = new QLineEdit(QStringLiteral("0123456789012345678901234567890123456789"), this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    auto *btnOpenFile = CreateTableButton(this, "btnOpenFile", "...", nullptr);
    // The width follows the button's height, so the "..." button stays nearly square: a height
    // hint of 24 gives a width of 32.
    btnOpenFile->setFixedWidth(btnOpenFile->sizeHint().height() + 8);
    BindAction(btnOpenFile, &QPushButton::clicked, &TfmTable::btnOpenFileClick);

    auto *fields = new QGridLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {"Таблица:", seTableNumber}, {"Ряд:", seRowNumber}, {"Поле:", seFieldNumber}, {"Значение:", edtValue}};
    int row = 0;
    for (const auto &[caption, control] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        fields->addWidget(label, row, 0);
        fields->addWidget(control, row, 1);
        ++row;
    }
    fields->setColumnStretch(1, 1);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 3);

    auto *file = new QGridLayout;
    file->addWidget(new QLabel(QStringLiteral("Файл:"), this), 0, 0);
    file->addWidget(edtFileName, 0, 1);
    file->addWidget(btnOpenFile, 0, 2);
    auto *fileButtons = new QGridLayout;
    fileButtons->setSpacing(4);
    AddButtonTable(this, fileButtons, FileButtons, 1);
    // The file buttons sit in row 1 under both the edit and the "..." button, spanning columns 1
    // and 2. The left alignment keeps them from stretching with the edit.
    file->addLayout(fileButtons, 1, 1, 1, 2, Qt::AlignLeft);
    file->setColumnStretch(1, 1);

    CreateReportMemo(MemoMode::ReadOnly);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The stretch of 1 gives the spare height to the report, the other rows having none.
    layout->addWidget(Memo, 1);
    layout->addLayout(file);
}

// Must run before each read or write: GetTableStruct leaves the counts of rows and fields in the
// same RowNumber and FieldNumber that address a field here.
void TfmTable::SetAddress()
{
    TDriver &d = Driver();
    d.TableNumber = seTableNumber->value();
    d.FieldNumber = seFieldNumber->value();
    d.RowNumber = seRowNumber->value();
}

void TfmTable::AddFieldReport(bool indented)
{
    TDriver &d = Driver();
    const QString indent = indented ? QStringLiteral("    ") : QString();
    AddText(Format(indent + QStringLiteral("%s: %s"), {QStringLiteral("Название поля"), QString(d.FieldName)}));
    // A true FieldType means a text field. Such a field has no limits to show, so its report ends
    // after the size.
    const bool text = d.FieldType;
    AddText(text ? QStringLiteral("Тип поля: строка") : QStringLiteral("Тип поля: число"));
    AddText(Format(indent + QStringLiteral("%s: %d"), {QStringLiteral("Размер поля"), int(d.FieldSize)}));
    if (text)
        return;
    // The limits are printed as unsigned 32-bit numbers: a stored -1 appears as 4294967295.
    AddText(Format(QStringLiteral("%s: %u"), {QStringLiteral("Мин. значение"), uint(int(d.MINValueOfField))}));
    AddText(Format(QStringLiteral("%s: %u"), {QStringLiteral("Макс. значение"), uint(int(d.MAXValueOfField))}));
}

// FieldType picks which of the driver's two value properties is valid. A number is shown unsigned,
// like the limits in the field report, so -1 becomes 4294967295.
void TfmTable::ShowValue()
{
    TDriver &d = Driver();
    if (d.FieldType)
        edtValue->setText(d.ValueOfFieldString);
    else
        edtValue->setText(QString::number(uint32_t(int(d.ValueOfFieldInteger))));
}

// Only the table number is an input. After the call RowNumber and FieldNumber hold the table's
// size, not the row and field typed on the page, and the spin boxes are left alone.
void TfmTable::btnGetTableStructClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.TableNumber = seTableNumber->value();
    Check(d.GetTableStruct());
    AddText(QStringLiteral("Название таблицы: ") + QString(d.TableName));
    AddText(QStringLiteral("Количество рядов: ") + QString::number(int(d.RowNumber)));
    AddText(QStringLiteral("Количество полей: ") + QString::number(int(d.FieldNumber)));
}

// The row is not set, since a field's structure is the same for the whole table.
void TfmTable::btnGetFieldStructClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.TableNumber = seTableNumber->value();
    d.FieldNumber = seFieldNumber->value();
    Check(d.GetFieldStruct());
    AddFieldReport(false);
}

void TfmTable::btnReadTableClick()
{
    Memo->clear();
    SetAddress();
    Check(Driver().ReadTable());
    AddFieldReport(false);
    ShowValue();
}

// The value always goes out as text through ValueOfFieldString, for number fields too; the page
// does not convert it. Afterwards the edit is refilled from the driver, so it may show a different
// spelling from the one typed.
void TfmTable::btnWriteTableClick()
{
    Memo->clear();
    TDriver &d = Driver();
    SetAddress();
    d.ValueOfFieldString = edtValue->text();
    Check(d.WriteTable());
    AddText(QStringLiteral("Структура поля:"));
    AddFieldReport(true);
    ShowValue();
}

void TfmTable::btnShowTablesDlgClick()
{
    TDriver &d = Driver();
    // winId makes Qt create a native window if there is none yet, which gives the driver's dialog
    // a handle to use as its parent.
    d.ParentWnd = qint64(winId());
    d.ShowTablesDlg();
}

// Any answer but yes, closing the question included, leaves the tables untouched.
void TfmTable::btnInitTableClick()
{
    if (MessageBox(this, QStringLiteral("Вы уверены?"), QStringLiteral("Инициализировать таблицы"),
                   MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    Action([] { Driver().InitTable(); });
}

// One file name serves both export and import. The save dialog lets a file that does not exist yet
// be named, and a cancelled dialog leaves the edit as it was.
void TfmTable::btnOpenFileClick()
{
    QString fileName = edtFileName->text();
    if (SaveFileDialog(this, fileName, QStringLiteral("CSV (*.csv)|*.csv|ALL (*.*)|*.*"), QString(),
                       QStringLiteral("csv")))
        edtFileName->setText(fileName);
}

// The name is passed on as typed, even when empty; the page does not check it.
void TfmTable::btnExportTablesClick()
{
    TDriver &d = Driver();
    d.FileName = edtFileName->text();
    d.ExportTables();
}

void TfmTable::btnImportTablesClick()
{
    TDriver &d = Driver();
    d.FileName = edtFileName->text();
    d.ImportTables();
}
