#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "testbench/frame/ReportPage.h"

class QLineEdit;

// The fiscal storage's status, its documents and its service operations.
class TfmFN : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFN(QWidget *owner = nullptr);

    QLineEdit *edtRequestType;
    QLineEdit *edtDocumentNumber;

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
    // Service operations (the plain ones are rows of the button table).
    void btnFNResetStateClick();
    void btnFNOpenSessionClick();
    void btnFNCloseFiscalModeClick();
    void btnBuildCalculationStateReportClick();
    void btnFNUpdateOKPKeysClick();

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

private:
    void AddDocHead();
};

// The extended reason code of the driver's last answer: its value line, then
// one line per defined bit that is set (the code read again for each row).
void AddRegistrationReasonCodeEx(TReportLines &report);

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
