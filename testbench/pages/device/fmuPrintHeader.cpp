/*
 * Prints the parts around a document: its title, cliché, advertising text and end. The title and
 * the end need input, so their handlers copy controls into driver properties before the call. The
 * cliché and the advertising text need none, and UncheckedOp ties their buttons straight to the
 * driver methods. After a successful title the driver's running document number is shown in a
 * read-only field.
 */
#include "testbench/pages/device/fmuPrintHeader.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmPrintHeader> Buttons[] = {
    {"btnPrintDocumentTitle", "Печать заголовка", "PrintDocumentTitle", &TfmPrintHeader::btnPrintDocumentTitleClick},
    {"btnPrintCliche", "Печать клише", "PrintCliche", UncheckedOp(&TKelvo::PrintCliche)},
    {"btnPrintTrailer", "Печать рекламного текста", "PrintTrailer", UncheckedOp(&TKelvo::PrintTrailer)},
    {"btnFinishDocument", "Конец документа", "FinishDocument", &TfmPrintHeader::btnFinishDocumentClick},
};

} // namespace

TfmPrintHeader::TfmPrintHeader(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintHeader"));
    setWindowTitle(QStringLiteral("Клише"));

    edtDocumentName = new QLineEdit(QStringLiteral("Заголовок документа"), this);
    edtDocumentName->setObjectName(QStringLiteral("edtDocumentName"));
    edtDocumentName->setMaxLength(4096);
    seDocumentNumber = new QSpinBox(this);
    seDocumentNumber->setObjectName(QStringLiteral("seDocumentNumber"));
    // The upper limit is the largest 32-bit signed integer, the most a QSpinBox can hold.
    seDocumentNumber->setRange(0, 2147483647);
    edtOpenDocumentNumber = new QLineEdit(this);
    edtOpenDocumentNumber->setObjectName(QStringLiteral("edtOpenDocumentNumber"));
    edtOpenDocumentNumber->setReadOnly(true);
    edtOpenDocumentNumber->setFocusPolicy(Qt::ClickFocus); // skipped by the tab key
    chkFinishDocumentMode = new QCheckBox(QStringLiteral("С рекламным текстом"), this);
    chkFinishDocumentMode->setObjectName(QStringLiteral("chkFinishDocumentMode"));
    chkFinishDocumentMode->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Заголовок:"), edtDocumentName);
    form->addRow(QStringLiteral("Номер документа:"), seDocumentNumber);
    form->addRow(QStringLiteral("Сквозной номер:"), edtOpenDocumentNumber);
    // The empty label puts the checkbox in the field column, in line with the inputs above.
    form->addRow(QString(), chkFinishDocumentMode);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 4);
    buttons->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfmPrintHeader::btnPrintDocumentTitleClick()
{
    TDriver &d = Driver();
    d.DocumentNumber = seDocumentNumber->value();
    d.DocumentName = edtDocumentName->text();
    // Zero means success, and only then is OpenDocumentNumber read. On failure the field is
    // cleared, so a number from an earlier title cannot pass for the result of this one.
    if (d.PrintDocumentTitle() == 0)
        edtOpenDocumentNumber->setText(QString::number(int(d.OpenDocumentNumber)));
    else
        edtOpenDocumentNumber->clear();
}

void TfmPrintHeader::btnFinishDocumentClick()
{
    TDriver &d = Driver();
    // The driver property is a number: 1 ends the document with the advertising text, 0 without
    // it.
    d.FinishDocumentMode = chkFinishDocumentMode->isChecked() ? 1 : 0;
    // Nothing on the page depends on the outcome, so the result is not read.
    d.FinishDocument();
}
