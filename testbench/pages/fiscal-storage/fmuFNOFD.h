#pragma once

#include <QString>

#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untPages.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The exchange with the fiscal data operator and the marking server.
class TfmFNOFD : public TPage, public TReportLines
{
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *owner = nullptr);

    QPlainTextEdit *Memo;
    QLabel *lbl1;
    QLineEdit *edtDocumentNumber;
    QPushButton *btnFNGetInfoExchangeStatus;
    QPushButton *btnFNGetUnconfirmedDocCount;
    QPushButton *btnFNGetKMServerExchangeStatus;
    QPushButton *btnFNGetOFDTicketByDocNumber;
    QPushButton *btnFNPrintOperatorConfirm;
    QPushButton *btnSaveAs;
    QPushButton *btnFNGetInfoExchangeStatusEx;
    QPushButton *btnPrint;

    void btnFNGetInfoExchangeStatusClick();
    void btnFNGetUnconfirmedDocCountClick();
    void btnFNGetKMServerExchangeStatusClick();
    void btnFNGetOFDTicketByDocNumberClick();
    void btnFNPrintOperatorConfirmClick();
    void btnSaveAsClick();
    void btnFNGetInfoExchangeStatusExClick();
    void btnPrintClick();

    void AddInfoExchangeStatus();
    QString OFDErrorToStr(int Flag, int Code);

private:
    void AddExchangeLog();
    void AddExchangeParams();
};

QString MessageStateToStr(int Value);

// The exchange service on this computer.
extern const char *const ExchangeServiceName;
