#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The marking-code scanner of the Sorvel line: search, link, key, the key
// agreement printed as a QR code, the last check's status and its sending.
class TfmServiceSorvel : public TPage
{
    Q_OBJECT
public:
    explicit TfmServiceSorvel(QWidget *owner = nullptr);

    void Initialize() override;

    QComboBox *cbPorts;
    QLineEdit *edtScannerStatus;
    QLineEdit *edtAuthKey;
    QLineEdit *edtBarcodeDataLength;
    QLineEdit *edtBarcodeParameter3;
    QLineEdit *edtBarcodeParameter5;
    QLineEdit *edtMCScannerStatusHex;
    QPushButton *btnSearchScanner;
    QPushButton *btnMCScannerReadDeviceStatus;
    QPushButton *btnMCScannerReadKey;
    QPushButton *btnMCScannerKeyAgreement;
    QPushButton *btnMCScannerGetLastMCStatus;
    QPushButton *Button1;

    void btnSearchScannerClick();
    void btnMCScannerReadDeviceStatusClick();
    void btnMCScannerReadKeyClick();
    void btnMCScannerKeyAgreementClick();
    void btnMCScannerGetLastMCStatusClick();
    void Button1Click();

private:
    void FormCreate();
    void SelectPort(int comNumber);
    int PortNumber() const;
    QString ScannerText(const char *format) const;
};
