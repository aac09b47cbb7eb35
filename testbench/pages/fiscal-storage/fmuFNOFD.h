#pragma once

#include <QString>

#include "testbench/frame/ReportPage.h"

class QLabel;
class QLineEdit;

// The exchange with the fiscal data operator and the marking server.
class TfmFNOFD : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *owner = nullptr);

    QLabel *lbl1;
    QLineEdit *edtDocumentNumber;

    void btnFNGetInfoExchangeStatusClick();
    void btnFNGetUnconfirmedDocCountClick();
    void btnFNGetKMServerExchangeStatusClick();
    void btnFNGetOFDTicketByDocNumberClick();
    void btnFNPrintOperatorConfirmClick();
    void btnFNGetInfoExchangeStatusExClick();
    void btnPrintClick();

    void AddInfoExchangeStatus();
    QString OFDErrorToStr(int Flag, int Code);

private:
    void AddExchangeLog();
    void AddExchangeParams();
};

QString MessageStateToStr(int Value);

// The notification-exchange report of the marking server: the status query
// (checked) and its five lines, for every page that shows it.
void AddKMServerExchangeStatus(TReportLines &report);

// The exchange service on this computer.
extern const char *const ExchangeServiceName;
