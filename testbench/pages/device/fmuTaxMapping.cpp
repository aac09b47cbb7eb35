/*
 * Shows a combo box for each tax row and moves the choices to and from the device's table through
 * the shared driver. Widgets are found again by their tags: the constructor numbers the combos
 * from 1, so a row number alone leads to its combo. Showing the page and Button3 both read the
 * table into the combos; Button1 and Button2 write it back. The table holds rate numbers from 1
 * and a combo holds indexes from 0, so both directions shift by one.
 */
#include "testbench/pages/device/fmuTaxMapping.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

constexpr int TaxTable = 6;
constexpr int MappingField = 3;
constexpr int TaxRows = 10;
// Keeps the marks' tags (101 to 112) clear of the combos' tags (1 to 12), because GetComboByIndex
// looks for a tag among all the children.
constexpr int ShapeTag = 100;

// The position is the stored value: the first entry is written as 1. A new order would change what
// an existing table value shows.
const char *const Rates[] = {"НДС 20%",    "НДС 10%",    "НДС 0%", "БЕЗ НДС", "НДС 20/120", "НДС 10/110",
                             "НДС 5%",     "НДС 7%",     "НДС 5/105", "НДС 7/107", "НДС 22%", "НДС 22/122"};
constexpr int RateCount = int(std::size(Rates));

const TButtonRow<TfmTaxMapping> Buttons[] = {
    {"Button1", "Записать", nullptr, Guarded(&TfmTaxMapping::Button1Click)},
    {"Button2", "По умолчанию", nullptr, Guarded(&TfmTaxMapping::Button2Click)},
    {"Button3", "Прочитать", nullptr, Guarded(&TfmTaxMapping::Button3Click)},
};

} // namespace

TfmTaxMapping::TfmTaxMapping(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTaxMapping"));
    setWindowTitle(QStringLiteral("Маппинг налоговых ставок"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    QStringList rates;
    for (const char *rate : Rates)
        rates.append(QString::fromUtf8(rate));
    for (int n = 1; n <= RateCount; ++n) {
        auto *label = new QLabel(rates[n - 1], this);
        label->setObjectName(QStringLiteral("Label%1").arg(n));
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("ComboBox%1").arg(n));
        combo->addItems(rates);
        combo->setMaxVisibleItems(12);
        SetTag(combo, n);
        // The red mark of a duplicate rate; never shown.
        auto *shape = new QLabel(QStringLiteral("●"), this);
        shape->setObjectName(QStringLiteral("Shape%1").arg(n));
        shape->setStyleSheet(QStringLiteral("color: red"));
        SetTag(shape, ShapeTag + n);
        shape->hide();
        grid->addWidget(label, n - 1, 0);
        grid->addWidget(combo, n - 1, 1);
        grid->addWidget(shape, n - 1, 2);
        // Every rate gets its widgets, but the table has only ten rows, so rows 11 and 12 stay
        // hidden and are neither read nor written.
        if (n > TaxRows) {
            label->hide();
            combo->hide();
        }
    }
    grid->setColumnStretch(3, 1);

    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setText(QStringLiteral("* Не допускается установка одинаковой ставки для разных налогов"));
    Label13->hide();

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> b = AddButtonTable(this, buttons, Buttons, 1);
    Button1 = b[0];
    Button2 = b[1];
    Button3 = b[2];
    buttons->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label13);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfmTaxMapping::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { LoadMapping(); });
}

QComboBox *TfmTaxMapping::GetComboByIndex(int index) const
{
    for (QObject *child : children())
        if (child->isWidgetType() && GetTag(child) == index)
            return qobject_cast<QComboBox *>(child);
    return nullptr;
}

void TfmTaxMapping::SetComboBoxValue(int value, QComboBox *combo)
{
    if (!combo)
        return;
    // Keeps listeners from taking a loaded value for a choice made by the user.
    const QSignalBlocker blocker(combo);
    // A value of 3 selects index 2. A 0 gives -1, which clears the selection, and so does a value
    // past the list, such as 13 with twelve entries.
    combo->setCurrentIndex(value - 1 < combo->count() ? value - 1 : -1);
}

void TfmTaxMapping::LoadMapping()
{
    TDriver &d = Driver();
    for (int row = 1; row <= TaxRows; ++row) {
        // A failed read ends the reading quietly.
        const int value = d.ReadTableInt(TaxTable, row, MappingField);
        // Only the low byte selects a rate: 0x0103 is taken as 3.
        SetComboBoxValue((value & 0xFF), GetComboByIndex(row));
    }
}

bool TfmTaxMapping::SaveMapping()
{
    TDriver &d = Driver();
    for (int row = 1; row <= TaxRows; ++row) {
        const QComboBox *combo = GetComboByIndex(row);
        // Lives to the end of the loop body, so one session spans the fields set here and the
        // WriteTable that uses them.
        auto s = d.session();
        d.Password = d.SysAdminPassword.value();
        d.TableNumber = TaxTable;
        d.FieldNumber = MappingField;
        d.RowNumber = row;
        // A combo with nothing selected has index -1 and writes 0, which LoadMapping shows as an
        // empty choice again.
        d.ValueOfFieldInteger = (combo ? combo->currentIndex() : -1) + 1;
        if (d.WriteTable() != 0)
            return false;
    }
    return true;
}

void TfmTaxMapping::Button1Click()
{
    if (SaveMapping())
        MessageBox(this, QStringLiteral("Успешно."), ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, QStringLiteral("Ошибка записи."), ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void TfmTaxMapping::Button2Click()
{
    // Row n gets rate n, for instance row 4 the fourth entry, and the result is written at once
    // without a press of Button1.
    for (int row = 1; row <= TaxRows; ++row)
        if (QComboBox *combo = GetComboByIndex(row))
            combo->setCurrentIndex(row - 1);
    SaveMapping();
    Button1->setEnabled(true);
}

void TfmTaxMapping::Button3Click()
{
    LoadMapping();
}
