#pragma once

#include "testbench/frame/ReportPage.h"

class QComboBox;
class QSpinBox;

// The device's print buffer: its line counts, one line, every line, or cleared.
class TfmPrintBuffer : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget *owner = nullptr);

    QSpinBox *seLineNumber;
    QComboBox *cbPrintBufferFormat;
    QPushButton *btnStop;

    void EnableButtons(bool value) override;

    void btnReadPrintBufferLineNumberClick();
    void btnReadPrintBufferLineClick();
    void btnReadPrintBufferClick();
    void btnClearPrintBufferClick();
    void btnClearClick();
    void btnStopClick();

private:
    bool FStopFlag = false;
};
