#pragma once

#include <QStringList>

#include "testbench/pages/device/TextPrinting.h"

class QSpinBox;

// Character tables generated into the memo, or any text file, printed line by
// line in a chosen font with fixed print flags.
class TfmTestEncoding : public TMemoPrintPage
{
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *owner = nullptr);

    QSpinBox *seFontType;

    void btnPrintClick();
    void btnCodePageClick();
    void btnCodePageFRClick();
    void btnArmenianClick();
    void btnFontClick();
};

// The generated tables as the memo holds them.
// The 256 characters of the first block, 16 to a line.
QStringList CodePageTable();
// The numbers 0 to 255 as "&#n;" references, 8 to a line.
QStringList DeviceCodePageTable();
// U+0530 to U+058F, 8 to a line.
QStringList ArmenianTable();
