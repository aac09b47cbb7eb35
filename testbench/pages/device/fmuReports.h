#pragma once

#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/untPages.h"

class QPlainTextEdit;
class QPushButton;

// Session operations and the printed reports, one driver operation a button;
// the key-update state after opening a session and the calculation-state
// report's figures go to memResult.
class TfmReports : public TPage, public TReportLines
{
    Q_OBJECT
public:
    explicit TfmReports(QWidget *owner = nullptr);

    QPushButton *btnOpenSession;
    QPushButton *btnPrintReportWithCleaning;
    QPushButton *btnPrintReportWithoutCleaning;
    QPushButton *btnBuildCalculationStateReport;
    QPushButton *btnPrintDepartmentReport;
    QPushButton *btnPrintTaxReport;
    QPushButton *btnPrintZReportInBuffer;
    QPushButton *btnPrintZReportFromBuffer;
    QPushButton *btnPrintCashierReport;
    QPushButton *btnPrintHourlyReport;
    QPushButton *btnPrintWareReport;
    QPushButton *btnPrintOperationReg;
    QPlainTextEdit *memResult;

    void btnOpenSessionClick();
    void btnBuildCalculationStateReportClick();
    // A print button: the memo cleared, the operation sent; its result shows
    // only in the result panel.
    template <int (TKelvo::*Operation)()>
    void RunPrint()
    {
        ClearReport();
        (Driver().*Operation)();
    }

protected:
    void ClearReport() override;
};
