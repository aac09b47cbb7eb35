/*
 * Connects the register's driver with a marking-code scanner on a COM port: finds it, tests the
 * link, reads its key, prints the key agreement as a QR code and passes the result of a code
 * check. The handlers write their inputs into the shared driver object, run a command and copy its
 * result fields back to the page. The port list is the common input, filled by a search or by hand
 * and read through PortNumber. The key has to be read before the agreement, because the agreement
 * takes it from the page's field.
 */
#include "testbench/pages/fiscal-storage/TfmServiceSorvel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"

namespace {

using T = TfmServiceSorvel;
// The constructor takes the buttons of this table and the two below by index, so swapping two rows
// would swap their members.
const TButtonRow<T> LinkButtons[] = {
    {"btnSearchScanner", "Найти сканер", nullptr, &T::btnSearchScannerClick},
    {"btnMCScannerReadDeviceStatus", "Проверить связь со сканером", nullptr, &T::btnMCScannerReadDeviceStatusClick},
};
const TButtonRow<T> KeyButtons[] = {
    {"btnMCScannerReadKey", "Прочитать ключ из сканера", nullptr, &T::btnMCScannerReadKeyClick},
    {"btnMCScannerKeyAgreement", "Распечатать QR для согласования ключа", nullptr,
     &T::btnMCScannerKeyAgreementClick},
};
const TButtonRow<T> StatusButtons[] = {
    {"btnMCScannerGetLastMCStatus", "Запрос статуса проверки последн. КМ", nullptr,
     &T::btnMCScannerGetLastMCStatusClick},
    {"Button1", "Отправить результат в сканер", nullptr, &T::Button1Click},
};

// The buttons of one group side by side under its fields.
QList<QPushButton *> ButtonRow(TfmServiceSorvel *page, QVBoxLayout *group, const TButtonRow<T> (&rows)[2])
{
    // The array parameter accepts tables of exactly two rows, which is what the callers' b[0] and
    // b[1] rely on. With one button per grid column they fill columns 0 and 1, and the empty
    // column 2 takes the spare width.
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const QList<QPushButton *> buttons = AddButtonTable(page, grid, rows, 1);
    grid->setColumnStretch(2, 1);
    group->addLayout(grid);
    return buttons;
}

} // namespace

TfmServiceSorvel::TfmServiceSorvel(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmServiceSorvel"));
    setWindowTitle(QStringLiteral("Sorvel"));

    cbPorts = new QComboBox(this);
    cbPorts->setObjectName(QStringLiteral("cbPorts"));
    edtScannerStatus = NewEdit(this, "edtScannerStatus", true);
    edtAuthKey = NewEdit(this, "edtAuthKey", true);
    // The scanner's key is shown only, never kept among the saved values.
    SetTag(edtAuthKey, TAG_NOT_SAVED);
    edtBarcodeDataLength = NewEdit(this, "edtBarcodeDataLength", true, QStringLiteral("0"));
    edtBarcodeParameter3 = NewEdit(this, "edtBarcodeParameter3", false, QStringLiteral("8"));
    edtBarcodeParameter5 = NewEdit(this, "edtBarcodeParameter5", false, QStringLiteral("1"));
    // Both values are single digits, 3 to 8 and 0 to 3 by their labels, so one character is
    // enough.
    for (QLineEdit *e : {edtBarcodeParameter3, edtBarcodeParameter5}) {
        SetTypedMaxLength(e, 1, true);
        e->setMaximumWidth(60);
    }
    edtMCScannerStatusHex = NewEdit(this, "edtMCScannerStatusHex", true);

    // inner is a reference to the caller's pointer: the call returns the box and also stores the
    // box's own layout in the variable passed in.
    auto group = [this](QVBoxLayout *&inner) {
        auto *box = new QGroupBox(this);
        inner = new QVBoxLayout(box);
        return box;
    };
    QVBoxLayout *link = nullptr;
    QVBoxLayout *key = nullptr;
    QVBoxLayout *status = nullptr;
    QGroupBox *linkBox = group(link);
    QGroupBox *keyBox = group(key);
    QGroupBox *statusBox = group(status);

    auto *linkForm = new QFormLayout;
    linkForm->addRow(QStringLiteral("COM порт сканера:"), cbPorts);
    linkForm->addRow(QStringLiteral("Состояние сканера:"), edtScannerStatus);
    link->addLayout(linkForm);
    QList<QPushButton *> b = ButtonRow(this, link, LinkButtons);
    btnSearchScanner = b[0];
    btnMCScannerReadDeviceStatus = b[1];

    auto *keyForm = new QFormLayout;
    keyForm->addRow(QStringLiteral("Ключ сканера (HEX, 16 байт):"), edtAuthKey);
    keyForm->addRow(QStringLiteral("Размер точки QR кода (3-8):"), edtBarcodeParameter3);
    keyForm->addRow(QStringLiteral("Ур. коррекц. ошибок QR кода (0-3):"), edtBarcodeParameter5);
    keyForm->addRow(QStringLiteral("Размер блока данных QR кода:"), edtBarcodeDataLength);
    key->addLayout(keyForm);
    b = ButtonRow(this, key, KeyButtons);
    btnMCScannerReadKey = b[0];
    btnMCScannerKeyAgreement = b[1];

    auto *statusForm = new QFormLayout;
    statusForm->addRow(QStringLiteral("Статус проверки последн. КМ:"), edtMCScannerStatusHex);
    status->addLayout(statusForm);
    b = ButtonRow(this, status, StatusButtons);
    btnMCScannerGetLastMCStatus = b[0];
    Button1 = b[1];

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(linkBox);
    layout->addWidget(keyBox);
    layout->addWidget(statusBox);
    layout->addStretch(1);

    // Fills the port list, so cbPorts must exist by now.
    FormCreate();
}

// Entry i is COM(i + 1) with no gaps, from COM1 at 0 to COM255 at 254. SelectPort and PortNumber
// convert by adding or subtracting one and would be wrong if the list were sorted, filtered or
// given an empty first entry.
void TfmServiceSorvel::FormCreate()
{
    cbPorts->clear();
    for (int n = 1; n <= 255; ++n)
        cbPorts->addItem(QStringLiteral("COM") + QString::number(n));
    cbPorts->setCurrentIndex(0);
}

// Shows the port that the driver currently holds, replacing the COM1 chosen by FormCreate.
void TfmServiceSorvel::Initialize()
{
    SelectPort(Driver().MCScannerComNumber);
}

// A number outside the list leaves no port selected.
void TfmServiceSorvel::SelectPort(int comNumber)
{
    // Port 5 selects index 4; 0 and 256 are outside the 255 entries and give -1.
    cbPorts->setCurrentIndex(comNumber >= 1 && comNumber <= cbPorts->count() ? comNumber - 1 : -1);
}

// The reverse of SelectPort. With nothing selected the index is -1 and the result is 0, which is
// not a port of the list.
int TfmServiceSorvel::PortNumber() const
{
    return cbPorts->currentIndex() + 1;
}

// The format must take a string and then three integers, in the order name, type, firmware
// version, hardware version. The values are the driver's current ones, so call this only after a
// search or a status request has succeeded.
QString TfmServiceSorvel::ScannerText(const char *format) const
{
    TDriver &d = Driver();
    return Format(QString::fromUtf8(format),
                  {QString(d.MCScannerDeviceName), int(d.MCScannerDeviceType), int(d.MCScannerFirmwareVersion),
                   int(d.MCScannerHardwareVersion)});
}

void TfmServiceSorvel::btnSearchScannerClick()
{
    TDriver &d = Driver();
    edtScannerStatus->setText(GetRes("Поиск..."));
    // Lets the field repaint before the driver call; otherwise the text would not appear until the
    // handler had returned.
    QCoreApplication::processEvents();
    // Not finding one is an answer, not a failure.
    if (d.MCScannerSearchDevice() != 0) {
        edtScannerStatus->setText(GetRes("Сканер не найден"));
        return;
    }
    // Puts the found port into the list, because the other handlers take their port from there and
    // not from the search.
    SelectPort(d.MCScannerComNumber);
    edtScannerStatus->setText(ScannerText("Найден: %s (0x%.2lx); Fw ver: 0x%.4lx; Hw ver: 0x%.4lx"));
}

void TfmServiceSorvel::btnMCScannerReadDeviceStatusClick()
{
    TDriver &d = Driver();
    edtScannerStatus->setText(GetRes("Проверка связи..."));
    QCoreApplication::processEvents();
    d.MCScannerComNumber = PortNumber();
    const int code = d.MCScannerReadDeviceStatus();
    // The text is set before Check so that the field already tells of the lost link when the error
    // is reported. The success text below relies on Check not returning for a nonzero code.
    if (code != 0) {
        edtScannerStatus->setText(GetRes("Нет связи со сканером"));
        Check(code);
    }
    edtScannerStatus->setText(ScannerText("Связь есть: %s (0x%.2lx); Fw ver: 0x%.4lx; Hw ver: 0x%.4lx"));
}

void TfmServiceSorvel::btnMCScannerReadKeyClick()
{
    TDriver &d = Driver();
    // Emptied first, so a failed read cannot leave the key of an earlier scanner on the page.
    edtAuthKey->clear();
    d.MCScannerComNumber = PortNumber();
    Check(d.MCScannerReadKey());
    edtAuthKey->setText(d.MCScannerKeyHex);
}

void TfmServiceSorvel::btnMCScannerKeyAgreementClick()
{
    TDriver &d = Driver();
    // Reset before the command, so that a length from an earlier agreement does not outlive a
    // failed one.
    edtBarcodeDataLength->setText(QStringLiteral("0"));
    // Takes the key from the page, where btnMCScannerReadKeyClick puts it; no key is read from the
    // scanner here.
    d.MCScannerKeyHex = edtAuthKey->text();
    Check(d.MCScannerKeyAgreement());
    edtBarcodeDataLength->setText(QString::number(int(d.BarcodeDataLength)));
    d.BarcodeType = 3; // QR code
    // No barcode data is loaded between the agreement and the print, so printing from block 0
    // depends on what the agreement left in place. Another command that loads barcode data must
    // not come between them.
    d.BarcodeStartBlockNumber = 0;
    d.BarcodeParameter1 = 0;
    d.BarcodeParameter2 = 0;
    d.BarcodeParameter3 = StrToInt(edtBarcodeParameter3->text());
    d.BarcodeParameter4 = 0;
    d.BarcodeParameter5 = StrToInt(edtBarcodeParameter5->text());
    d.BarcodeAlignment = 1;
    Check(d.Print2DBarcode());
    // The paper is fed 14 lines after the code. The message comes last because it tells the user
    // to scan a code that must already be printed.
    d.StringQuantity = 14;
    Check(d.FeedDocument());
    MessageDlg(GetRes("QR код распечатан на ККТ.\r\nОтсканируйте его сканером\r\nдля согласования сканера и ККТ"),
               mtInformation, mbOK);
}

// Sets no port: the status of the last check is asked of the driver, not read through the port
// list.
void TfmServiceSorvel::btnMCScannerGetLastMCStatusClick()
{
    TDriver &d = Driver();
    edtMCScannerStatusHex->clear();
    Check(d.MCScannerGetLastMCStatus());
    edtMCScannerStatusHex->setText(d.MCScannerStatusHex);
}

// Does not use the status shown on the page; the driver is given only the port and works with the
// result it holds.
void TfmServiceSorvel::Button1Click()
{
    TDriver &d = Driver();
    d.MCScannerComNumber = PortNumber();
    Check(d.MCScannerSendMCStatus());
}
