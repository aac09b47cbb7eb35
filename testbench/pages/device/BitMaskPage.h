#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;

// One bit-mask field of table 17, row 1, a check box per bit: each box
// placed directly on the page carries its bit number in its tag.
class TBitMaskPage : public TPage
{
    Q_OBJECT
public:
    struct TBitBox
    {
        int Bit;
        const char *Name;
        const char *Caption; // UTF-8
    };

    QLineEdit *edtValue;

    void btnReadValueClick();
    void btnWriteValueClick();

    // The bits of the ticked boxes.
    uint32_t BoxesValue() const;

protected:
    TBitMaskPage(QWidget *owner, int field, const QString &valueLabel, std::initializer_list<TBitBox> boxes);

private:
    void BoxClick();
    void ShowValue(int value);

    int FField;
};
