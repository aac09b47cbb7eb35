/*
 * Prints numbered attributes through the driver, either one with the number and text from the page
 * or a run over the whole number range. Both handlers fill AttributeNumber and AttributeValue
 * first and then call PrintAttribute, which takes no arguments. Neither looks at the result of the
 * call.
 */
#include "testbench/pages/device/fmuPrintAttribute.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmPrintAttribute> Buttons[] = {
    {"btnPrintAttribute", "Печать реквизита", "PrintAttribute", &TfmPrintAttribute::btnPrintAttributeClick},
    {"btnPrintAttributes", "Печать реквизитов", "PrintAttribute", &TfmPrintAttribute::btnPrintAttributesClick},
};

} // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintAttribute"));
    setWindowTitle(QStringLiteral("Реквизиты"));

    seAttributeNumber = new QSpinBox(this);
    seAttributeNumber->setObjectName(QStringLiteral("seAttributeNumber"));
    seAttributeNumber->setRange(0, 255);
    seAttributeNumber->setValue(1);
    memAttribute = new QPlainTextEdit(QStringLiteral("test1"), this);
    memAttribute->setObjectName(QStringLiteral("memAttribute"));
    // QPlainTextEdit has no maximum length of its own, so a helper sets the limit.
    SetTypedMaxLength(memAttribute, 4096);
    // Without wrapping, a line on the screen is a line of the value that is sent.
    memAttribute->setLineWrapMode(QPlainTextEdit::NoWrap);
    memAttribute->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memAttribute->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memAttribute->setMinimumHeight(120);
    auto *lblNumber = new QLabel(QStringLiteral("Номер реквизита, 0..255:"), this);
    lblNumber->setBuddy(seAttributeNumber);
    auto *lblValue = new QLabel(QStringLiteral("Значение реквизита:"), this);
    lblValue->setBuddy(memAttribute);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblNumber, 0, 0);
    grid->addWidget(seAttributeNumber, 0, 1);
    grid->addWidget(lblValue, 1, 0, 1, 2);
    // The memo spans all three columns, and row 2 and column 2 get the spare space below, so it
    // grows both ways while the spin box keeps its width.
    grid->addWidget(memAttribute, 2, 0, 1, 3);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 1);
    buttons->setColumnStretch(2, 1);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

void TfmPrintAttribute::btnPrintAttributeClick()
{
    TDriver &d = Driver();
    d.AttributeNumber = seAttributeNumber->value();
    // toPlainText parts lines with a bare line feed, so each one is widened to a carriage return
    // and line feed: "a\nb" has three characters and goes out as four.
    d.AttributeValue = memAttribute->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    d.PrintAttribute();
}

void TfmPrintAttribute::btnPrintAttributesClick()
{
    TDriver &d = Driver();
    // Every number is sent, whatever the device answers.
    for (int n = 0; n <= 255; ++n) {
        // Both properties are written on each pass, so nothing a call may leave in them reaches
        // the next number. The memo and the spin box are not read here.
        d.AttributeNumber = n;
        d.AttributeValue = QStringLiteral(" ");
        d.PrintAttribute();
    }
}
