#pragma once

#include <functional>

#include "testbench/frame/ReportPage.h"

class QLineEdit;

// The receipt database of one session: its control tape printed document by
// document, or the totals of its receipts listed in the memo.
class TfmDBSession : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget *owner = nullptr);

    QLineEdit *edtSessionNumber;
    QLineEdit *edtSerialNumber;
    QLineEdit *edtDBFilePath;
    QPushButton *btnStopPrintKL;

    void EnableButtons(bool value) override;

    void btnDBPrintKLClick();
    void btn1Click();
    void btnStopPrintKLClick();

private:
    // The steps both runs begin with; false when the query failed.
    bool StartRun();
    // Fetches documents with next until a non-zero result or the stop flag,
    // onDocument after each one fetched; returns how many were fetched.
    int RunDocuments(int (TKelvo::*next)(), const std::function<void()> &onDocument);

    bool FStopFlag = false;
};

// The text of a receipt type of the database; empty for other types.
QString DBDocTypeToStr(int type);
