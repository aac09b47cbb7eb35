#pragma once

#include "testbench/frame/ReportPage.h"
#include "testbench/frame/untDriver.h"

// The receipt presenter: output, holding, the shutter and the paper sensors.
class TfmPresenter : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget *owner = nullptr);

    // "Выдать чек" (0), "Фиксировать чек" (1), "Выдать чек с фиксацией" (2).
    template <int Type>
    void OutputReceipt()
    {
        Driver().ReceiptOutputType = Type;
        Driver().OutputReceipt();
    }
    void btnGetECRStatusClick();
};
