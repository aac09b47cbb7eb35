#pragma once

#include <QStringList>

#include "testbench/frame/ReportPage.h"

class QLabel;
class QSpinBox;

// Character tables generated into the memo, or any text file, printed line by
// line in a chosen font with fixed print flags.
class TfmTestEncoding : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *owner = nullptr);

    QLabel *lblStrCount;
    QSpinBox *seFontType;
    QPushButton *btnStop;

    void UpdatePage() override;
    void EnableButtons(bool value) override;

    void btnPrintClick();
    void btnStopClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnCodePageClick();
    void btnCodePageFRClick();
    void btnArmenianClick();
    void btnFontClick();

private:
    void UpdateCount();

    bool FStopFlag = false;
};

// The generated tables as the memo holds them.
// The 256 characters of the first block, 16 to a line.
QStringList CodePageTable();
// The numbers 0 to 255 as "&#n;" references, 8 to a line.
QStringList DeviceCodePageTable();
// U+0530 to U+058F, 8 to a line.
QStringList ArmenianTable();
