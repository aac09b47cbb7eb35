/*
 * Takes a tag's number, kind and value from the user and accepts the dialog once the value passes
 * the check for its kind. Choosing a kind runs TagTypeComboChange, which opens or closes the value
 * field and sets what may be typed; OkButtonClick then checks the limits that typing does not
 * enforce. The combo's indexes are read as TTagKind values, so the order of its items and of the
 * enum must agree.
 */
#include "testbench/pages/device/tagsetting.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/Dialogs.h"

TTagSettingForm *TagSettingForm = nullptr;

namespace {

// The star admits an empty field too. The validator matches the whole text, so a sign, a space or
// a letter is refused.
const QRegularExpression Digits(QStringLiteral("[0-9]*"));

} // namespace

TTagSettingForm::TTagSettingForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TagSettingForm"));
    setWindowTitle(QStringLiteral("Тег"));

    TagNuberEdit = new QLineEdit(this);
    TagNuberEdit->setObjectName(QStringLiteral("TagNuberEdit"));
    TagNuberEdit->setMaxLength(8);
    TagNuberEdit->setValidator(new QRegularExpressionValidator(Digits, TagNuberEdit));
    TagTypeCombo = new QComboBox(this);
    TagTypeCombo->setObjectName(QStringLiteral("TagTypeCombo"));
    TagTypeCombo->addItems({QStringLiteral("STLV"), QStringLiteral("VLN"), QStringLiteral("Byte"), QStringLiteral("Text")});
    TagValueEdit = new QLineEdit(this);
    TagValueEdit->setObjectName(QStringLiteral("TagValueEdit"));
    // Fits the combo's first entry, STLV, for which TagTypeComboChange disables the value as well.
    TagValueEdit->setEnabled(false);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Номер"), TagNuberEdit);
    form->addRow(QStringLiteral("Тип"), TagTypeCombo);
    form->addRow(QStringLiteral("Значение"), TagValueEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // activated reports only the user's own choice, so code that calls setCurrentIndex has to call
    // TagTypeComboChange itself.
    connect(TagTypeCombo, &QComboBox::activated, this, &TTagSettingForm::TagTypeComboChange);
    connect(OkButton, &QPushButton::clicked, this, &TTagSettingForm::OkButtonClick);
}

void TTagSettingForm::TagTypeComboChange()
{
    switch (TagTypeCombo->currentIndex()) {
    case tkVLN:
    case tkByte:
        TagValueEdit->setEnabled(true);
        TagValueEdit->setValidator(new QRegularExpressionValidator(Digits, TagValueEdit));
        break;
    case tkText:
        TagValueEdit->setEnabled(true);
        // Lifts the digits rule that an earlier choice of VLN or Byte may have left.
        TagValueEdit->setValidator(nullptr);
        break;
    default:
        TagValueEdit->setEnabled(false);
        break;
    }
}

void TTagSettingForm::OkButtonClick()
{
    int kind = TagTypeCombo->currentIndex();
    QString value = TagValueEdit->text();
    bool bad = false;
    if (kind == tkByte) {
        bool ok = false;
        qulonglong v = value.toULongLong(&ok);
        // An empty value passes. 255 passes and 256 does not; a number too long for 64 bits clears
        // ok and is refused too.
        bad = !value.isEmpty() && (!ok || v >= 256);
    } else if (kind == tkText) {
        bad = value.size() > 256;
    }
    if (bad) {
        MessageDlg(QStringLiteral("Invalib value"), mtError, mbOK, this);
        // Leaving without accept keeps the dialog open with its entries, ready for a correction.
        return;
    }
    accept();
}
