/*
 * Shows one integer field of a device table as a set of check boxes and converts both ways between
 * the boxes and the number. The boxes are the only record of the mask: a click recomputes the
 * shown number from them, a read sets them from the device's value, and a write sends what they
 * add up to. The edit field is output only and is not parsed back.
 */
#include "testbench/pages/device/BitMaskPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

constexpr int Table = 17;
constexpr int Row = 1;

const TButtonRow<TBitMaskPage> Buttons[] = {
    {"btnReadValue", "Прочитать", nullptr, &TBitMaskPage::btnReadValueClick},
    {"btnWriteValue", "Записать", nullptr, &TBitMaskPage::btnWriteValueClick},
};

QList<QCheckBox *> Boxes(const QWidget *page)
{
    // A check box nested deeper in the page takes no part in the mask.
    return page->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly);
}

} // namespace

TBitMaskPage::TBitMaskPage(QWidget *owner, int field, const QString &valueLabel, std::initializer_list<TBitBox> boxes)
    : TPage(owner), FField(field)
{
    auto *layout = new QVBoxLayout(this);
    for (const TBitBox &b : boxes) {
        auto *box = new QCheckBox(QString::fromUtf8(b.Caption), this);
        box->setObjectName(QString::fromLatin1(b.Name));
        SetTag(box, b.Bit);
        // The boxes start unticked, so no toggle reaches BoxClick before edtValue, which it writes
        // to, is created below.
        Bind(box, &QCheckBox::toggled, &TBitMaskPage::BoxClick);
        layout->addWidget(box);
    }

    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setReadOnly(true);
    auto *label = new QLabel(valueLabel, this);
    label->setBuddy(edtValue);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(label, 0, 0);
    buttons->addWidget(edtValue, 0, 1);
    AddButtonTable(this, buttons, Buttons, 1);
    buttons->setColumnStretch(4, 1);

    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

uint32_t TBitMaskPage::BoxesValue() const
{
    uint32_t value = 0;
    // With the boxes of bits 0 and 3 ticked this gives 1 | 8 = 9. A tag has to lie in 0..31, since
    // a wider shift of a 32-bit value is undefined.
    for (const QCheckBox *box : Boxes(this))
        if (box->isChecked())
            value |= 1u << GetTag(box);
    return value;
}

void TBitMaskPage::BoxClick()
{
    // Cast to int so that a mask with bit 31 set appears in the same signed form that ShowValue
    // prints.
    edtValue->setText(QString::number(int(BoxesValue())));
}

void TBitMaskPage::ShowValue(int value)
{
    edtValue->setText(QString::number(value));
    for (QCheckBox *box : Boxes(this)) {
        // Setting the boxes must not recompute the value shown.
        const QSignalBlocker blocker(box);
        // For the value 9, bit 3 gives 9 >> 3 = 1 and is ticked, while bit 1 gives 4, whose lowest
        // bit is 0, and is cleared.
        box->setChecked((uint32_t(value) >> GetTag(box)) & 1u);
    }
}

void TBitMaskPage::btnReadValueClick()
{
    ShowValue(Driver().ReadTableInt(Table, Row, FField));
}

void TBitMaskPage::btnWriteValueClick()
{
    Driver().WriteTableInt(Table, Row, FField, BoxesValue());
}
