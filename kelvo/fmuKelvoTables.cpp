/*
 * Lists a device's tables, shows the chosen one as a grid and writes edited cells back. LoadTables
 * probes table numbers and fills the list; choosing a row there runs ShowTable, which reads the
 * field descriptions into FFields and then the values. An edit runs CellChanged, which checks the
 * text against FFields and either writes it or has Refuse put the device's value back. Requests go
 * through properties of the shared driver, so table, row and field are set before the call that
 * uses them. Grid signals are blocked while code fills cells, since CellChanged would otherwise
 * treat the filling as edits.
 */
#include "kelvo/fmuKelvoTables.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kelvo/Device.h"
#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"

namespace {

constexpr int TableNotFound = 93;
constexpr int LastTable = 64; // devices number their tables well below this

} // namespace

TfmKelvoTables::TfmKelvoTables(TKelvo &driver, QWidget *parent) : QDialog(parent), FDriver(driver)
{
    setObjectName(QStringLiteral("fmKelvoTables"));
    setWindowTitle(QStringLiteral("Таблицы"));
    setModal(true);

    lstTables = new QListWidget(this);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    grdValues = new QTableWidget(this);
    grdValues->setObjectName(QStringLiteral("grdValues"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(lstTables);
    top->addWidget(grdValues, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(buttons);
    resize(760, 420);

    connect(lstTables, &QListWidget::currentRowChanged, this, &TfmKelvoTables::ShowTable);
    connect(grdValues, &QTableWidget::itemChanged, this, &TfmKelvoTables::CellChanged);
}

int TfmKelvoTables::LoadTables()
{
    auto s = FDriver.session();
    FTableNumbers.clear();
    QStringList names;
    // Table numbers may have gaps, so a missing one is skipped instead of ending the search.
    // Number and name are appended together: with tables 1 and 3 present, list rows 0 and 1 stand
    // for FTableNumbers[0] = 1 and FTableNumbers[1] = 3.
    for (int table = 1; table <= LastTable; ++table) {
        FDriver.TableNumber = table;
        const int code = FDriver.GetTableStruct();
        if (code == TableNotFound)
            continue;
        if (code != 0)
            return code;
        FTableNumbers.append(table);
        names.append(QStringLiteral("%1. %2").arg(table).arg(QString(FDriver.TableName)));
    }
    {
        // Clearing a list that has a current row would emit currentRowChanged and run ShowTable in
        // the middle of the refill. The block ends before setCurrentRow(0) below, whose signal is
        // wanted: it loads the first table.
        const QSignalBlocker blocker(lstTables);
        lstTables->clear();
        lstTables->addItems(names);
    }
    lstTables->setFixedWidth(qMin(lstTables->sizeHintForColumn(0) + 2 * lstTables->frameWidth() + 4, 360));
    if (!FTableNumbers.isEmpty())
        lstTables->setCurrentRow(0);
    return 0;
}

// Row and field count from 1. Only code tells a failed read from a string field that is really
// empty, as both return an empty string.
QString TfmKelvoTables::ReadValue(int row, int field, int &code)
{
    FDriver.TableNumber = FTable;
    FDriver.RowNumber = row;
    FDriver.FieldNumber = field;
    code = FDriver.ReadTable();
    if (code != 0)
        return QString();
    return FDriver.ValueOfFieldString;
}

void TfmKelvoTables::ShowTable(int index)
{
    auto s = FDriver.session();
    // Held until return: each setItem below would otherwise emit itemChanged, and CellChanged
    // would write the value just read back to the device.
    const QSignalBlocker blocker(grdValues);
    grdValues->clear();
    grdValues->setRowCount(0);
    grdValues->setColumnCount(0);
    FFields.clear();
    lblStatus->clear();
    // The list reports -1 when it has no current row; the grid then stays empty.
    if (index < 0 || index >= FTableNumbers.size())
        return;
    FTable = FTableNumbers[index];
    FDriver.TableNumber = FTable;
    if (FDriver.GetTableStruct() != 0) {
        lblStatus->setText(FDriver.ResultCodeDescription);
        return;
    }
    const int rows = FDriver.RowsNumber;
    const int fields = FDriver.FieldsNumber;
    QStringList headers;
    for (int f = 1; f <= fields; ++f) {
        FDriver.TableNumber = FTable;
        FDriver.FieldNumber = f;
        if (FDriver.GetFieldStruct() != 0) {
            lblStatus->setText(FDriver.ResultCodeDescription);
            return;
        }
        Field field{FDriver.FieldName, FDriver.FieldType, FDriver.FieldSize, FDriver.MINValueOfField,
                    FDriver.MAXValueOfField};
        // Limits come as 32-bit values: a field that starts at 0 is unsigned.
        if (!field.isString && field.minValue >= 0) {
            // An upper limit of 0xFFFFFFFF that arrives as -1 becomes 4294967295 here. Fields with
            // a negative minimum keep their signed limits.
            field.minValue = uint32_t(field.minValue);
            field.maxValue = uint32_t(int(field.maxValue));
        }
        FFields.append(field);
        headers.append(QStringLiteral("%1. %2").arg(f).arg(field.name));
    }
    // Columns appear only once each field has been described, so a failure above leaves an empty
    // grid, not columns without limits.
    grdValues->setColumnCount(fields);
    grdValues->setRowCount(rows);
    grdValues->setHorizontalHeaderLabels(headers);
    for (int r = 1; r <= rows; ++r) {
        for (int f = 1; f <= fields; ++f) {
            int code = 0;
            const QString value = ReadValue(r, f, code);
            if (code != 0) {
                lblStatus->setText(FDriver.ResultCodeDescription);
                return;
            }
            grdValues->setItem(r - 1, f - 1, new QTableWidgetItem(value));
        }
    }
    grdValues->resizeColumnsToContents();
}

// Strings are judged by length alone. Numbers may have spaces around them, but empty text or a
// number beyond 64 bits fails the conversion; both limits are allowed, so with 0..255 the text 255
// passes and 256 is refused.
QString TfmKelvoTables::Refusal(const Field &field, const QString &text) const
{
    if (field.isString) {
        if (text.size() > field.size)
            return QStringLiteral("Длина значения больше размера поля (%1)").arg(field.size);
        return QString();
    }
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("Значение поля должно быть целым числом");
    if (value < field.minValue || value > field.maxValue)
        return QStringLiteral("Значение вне диапазона %1..%2").arg(field.minValue).arg(field.maxValue);
    return QString();
}

void TfmKelvoTables::Refuse(QTableWidgetItem *item, const QString &why)
{
    int code = 0;
    const QString old = ReadValue(item->row() + 1, item->column() + 1, code);
    {
        // Without the block, setText would run CellChanged again and write the restored text to
        // the device.
        const QSignalBlocker blocker(grdValues);
        item->setText(old);
    }
    lblStatus->setText(why);
    MessageBox(this, why, windowTitle(), MB_OK | MB_ICONERROR);
}

void TfmKelvoTables::CellChanged(QTableWidgetItem *item)
{
    const int fieldIndex = item->column();
    if (fieldIndex < 0 || fieldIndex >= FFields.size())
        return;
    const Field &field = FFields[fieldIndex];
    const QString text = item->text();
    if (const QString why = Refusal(field, text); !why.isEmpty()) {
        Refuse(item, why);
        return;
    }
    auto s = FDriver.session();
    FDriver.TableNumber = FTable;
    FDriver.RowNumber = item->row() + 1;
    FDriver.FieldNumber = fieldIndex + 1;
    // An accepted number is passed on as its low 32 bits, the same form the limits come in:
    // 4294967295 is stored as -1, and -5 stays -5.
    if (field.isString)
        FDriver.ValueOfFieldString = text;
    else
        FDriver.ValueOfFieldInteger = int(uint32_t(text.trimmed().toLongLong()));
    if (FDriver.WriteTable() != 0) {
        Refuse(item, FDriver.ResultCodeDescription);
        return;
    }
    lblStatus->clear();
}
