/*
 * Computes a registration number from three typed fields and shows it in a read-only one. The
 * computation is the free function GenerateRNM, which needs no driver; the page only converts text
 * to bytes and back. The driver is used just to fetch the serial number as one of the inputs.
 */
#include "testbench/pages/device/fmuRNM.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shared/CodePages.h"
#include "shared/Crc16.h"
#include "shared/LangUtils.h"
#include "shared/StringUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmRNM> Buttons[] = {
    {"btnOpenDrawer", "Сгенерировать РНМ", nullptr, &TfmRNM::btnOpenDrawerClick},
    {"btnGetSerial", "Запросить зав. номер", "ReadSerialNumber", &TfmRNM::btnGetSerialClick},
};

} // namespace

// The result has 16 characters. "123" becomes "0000000123", and a CRC of 4660 is appended as
// "004660". A 16-bit CRC has at most five digits, so the eleventh character is '0'.
QByteArray GenerateRNM(const QByteArray &Number, const QByteArray &INN, const QByteArray &Serial)
{
    const QByteArray number = AddLeadingZeros(Number, 10);
    // The fixed widths make a 42-byte input. Changing a width, the order or the padding changes
    // the CRC, and so the number.
    const QByteArray s = number + AddLeadingZeros(INN, 12) + AddLeadingZeros(Serial, 20);
    const quint16 crc = CRCCITT16(s, 0x1021, 0xFFFF);
    return number + AddLeadingZeros(QByteArray::number(crc), 6);
}

TfmRNM::TfmRNM(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmRNM"));
    setWindowTitle(QStringLiteral("РНМ"));

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    // A maxLength of 0 leaves the edit's own default limit, as the result field needs no limit on
    // typing.
    auto addEdit = [&](int row, const char *name, const char *label, int maxLength) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        auto *l = new QLabel(GetRes(label), this);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    edtNumber = addEdit(0, "edtNumber", "Номер ККТ (макс. 10 симв.):", 10);
    edtINN = addEdit(1, "edtINN", "ИНН (макс. 12 симв.):", 12);
    edtSerial = addEdit(2, "edtSerial", "Зав. Номер ККТ (макс 20 симв.):", 20);
    edtRNM = addEdit(3, "edtRNM", "РНМ:", 0);
    edtRNM->setReadOnly(true);
    QPalette palette = edtRNM->palette();
    // The button colour as background marks the field as one not to type in.
    palette.setColor(QPalette::Base, palette.color(QPalette::Active, QPalette::Button));
    edtRNM->setPalette(palette);
    for (QLineEdit *edit : {edtNumber, edtINN, edtSerial})
        SetNumberKeys(edit);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 8);
    for (int row = 0; row < 4; ++row)
        grid->addItem(new QSpacerItem(0, 0), row, 2);
    AddButtonTable(this, grid, Buttons, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Padding and CRC work on bytes, hence the ANSI conversion. Empty fields are not refused: they
// count as all zeros.
void TfmRNM::btnOpenDrawerClick()
{
    edtRNM->setText(AnsiToText(
        GenerateRNM(TextToAnsi(edtNumber->text()), TextToAnsi(edtINN->text()), TextToAnsi(edtSerial->text()))));
}

void TfmRNM::btnGetSerialClick()
{
    TDriver &d = Driver();
    Check(d.ReadSerialNumber());
    // Read after the operation that fills it; the edit cuts anything beyond its 20 characters.
    edtSerial->setText(d.SerialNumber);
}
