#pragma once

#include <QVariant>

#include "testbench/frame/ReportPage.h"

class TPageLoop;

// One long report of everything the bench can read without changing the
// device: status, short status, printer parameters, every table, the cash
// and operation registers. It grows while it is read and can be stopped.
class TfmFullStatus : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget *owner = nullptr);

    QPushButton *btnFullEcrStatus;
    QPushButton *btnInterrupt;
    QPushButton *btnSaveToFile;

    void btnFullEcrStatusClick();
    void btnInterruptClick();
    void btnSaveToFileClick();

    // Values as variants: numbers in decimal, floats in their shortest form,
    // date-time values as the user's date and/or time.
    void AddLineWidth(const QVariant &Name, const QVariant &Value, int Width);
    void AddLine(const QVariant &Name, const QVariant &Value);

    bool StopFlag() const { return FStopFlag; }

private:
    void AddFullStatus(const TPageLoop &Loop);
    void AddShortStatus(const TPageLoop &Loop);
    void AddDeviceMetrics(const TPageLoop &Loop);
    void AddTables(const TPageLoop &Loop);
    int AddTable(const TPageLoop &Loop, int Table);
    void AddCashTotalizers(const TPageLoop &Loop);
    void AddOperationRegisters(const TPageLoop &Loop);

    bool FStopFlag = false;
};

// A variant's text as the report shows it.
QString VarToStr(const QVariant &Value);
// A TDateTime as a date-time variant.
QVariant VarFromDateTime(double Value);
