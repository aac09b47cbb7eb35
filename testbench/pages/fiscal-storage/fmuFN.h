#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untPages.h"

class QLineEdit;
class TKelvo;
class QPlainTextEdit;
class QPushButton;

// The fiscal storage's status, its documents and its service operations.
class TfmFN : public TPage, public TReportLines
{
    Q_OBJECT
public:
    explicit TfmFN(QWidget *owner = nullptr);

    QPushButton *btnFNGetStatus;
    QPushButton *btnFNGetSerial;
    QPushButton *btnFNGetExpirationTime;
    QPushButton *btnFNGetVersion;
    QPushButton *btnFNGetImplementation;
    QPushButton *btnFNGetDocumentSize;
    QPushButton *btnFNGetOSUSupportStatus;
    QPushButton *btnFNGetFreeMemoryResource;
    QPushButton *btnFNCountersSync;
    QPushButton *btnFNBeginOpenSessioin;
    QPushButton *btnFNOpenSession;
    QPushButton *btnFNBeginCloseSession;
    QPushButton *btnFNCloseSession;
    QPushButton *btnBeginCalculationStateReport;
    QPushButton *btnBuildCalculationStateReport;
    QPushButton *btnFNResetState;
    QPushButton *btnFNCancelDocument;
    QPushButton *btnFNGetCurrentSessionParams;
    QPushButton *btnFNBeginCloseFiscalMode;
    QPushButton *btnFNCloseFiscalMode;
    QPushButton *btnFNFindDocument;
    QPushButton *btnFNReadFiscalBarcode;
    QPushButton *btnFNUpdateOKPKeys;
    QLineEdit *edtRequestType;
    QLineEdit *edtDocumentNumber;
    QPlainTextEdit *Memo;
    QPushButton *btnSaveAs;

    // Status and documents.
    void btnFNGetStatusClick();
    void btnFNGetSerialClick();
    void btnFNGetExpirationTimeClick();
    void btnFNGetVersionClick();
    void btnFNGetImplementationClick();
    void btnFNGetDocumentSizeClick();
    void btnFNGetOSUSupportStatusClick();
    void btnFNGetFreeMemoryResourceClick();
    void btnFNGetCurrentSessionParamsClick();
    void btnFNFindDocumentClick();
    void btnFNReadFiscalBarcodeClick();
    void btnSaveAsClick();
    // Service operations.
    void btnFNResetStateClick();
    void btnFNCancelDocumentClick();
    void btnFNBeginOpenSessioinClick();
    void btnFNOpenSessionClick();
    void btnFNBeginCloseSessionClick();
    void btnFNCloseSessionClick();
    void btnFNBeginCloseFiscalModeClick();
    void btnFNCloseFiscalModeClick();
    void btnBeginCalculationStateReportClick();
    void btnBuildCalculationStateReportClick();
    void btnFNCountersSyncClick();
    void btnFNUpdateOKPKeysClick();

    // Drops a typed character other than Backspace, Tab, '.' and the digits
    // (Key becomes the null character).
    void NumberKeyPress(QObject *Sender, QChar &Key);

    void AddFNLifeState();
    void AddDocumentData(int DocumentType);
    void AddDoc1();
    void AddDoc2();
    void AddDoc3();
    void AddDoc6();
    void AddDoc11();
    void AddDoc21();
    void AddTaxSystem();
    void AddWorkMode();
    void AddWorkModeEx();
    void AddRegistrationReasonCodeEx();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddDocHead();
    // A button that runs a plain operation: clear the memo, call, check.
    void RunChecked(int (TKelvo::*operation)());
};

QString FNDocumentDataToStr(int Value);
QString FNSessionStateToStr(int Value);
QString FNVersionTypeToStr(int Value);
QString OSUSupportStatusToStr(int Value);
uint32_t GetKeysCount(uint32_t Status);
// The key-update result after a status query: the result code's text and,
// when bit 0 or 1 of the status is set, a second line after CR LF.
QString GetUpdateKeysResult(int ResultCode, uint32_t Status);
// The line the key-update command's first answer byte gives.
QString OKPKeysAnswerToStr(uint8_t Value);

// The key-update command: FE E1 and the four-byte argument from the test
// bench's settings (value OKPKeysArgumentName, 4 bytes of binary data;
// anything else gives the default). It is never shown in a report.
extern const char *const OKPKeysArgumentName;
QByteArray OKPKeysArgument();
QByteArray OKPKeysCommand();
