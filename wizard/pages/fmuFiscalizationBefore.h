#pragma once

#include "wizard/frame/ParamPages.h"
#include "wizard/registration/Slip.h"

class QLabel;
class QPlainTextEdit;

// The data about to be registered; "Далее >" registers the device.
class TfmFiscalizationBefore : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationBefore(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl1 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    TSlip FSlip{TSlip::DefaultWidth};
};

// The report memos' font: fixed pitch at the given size.
QFont SlipFont(int pointSize);
// The narrowest the report pages get, and a wrapped label that keeps room
// for its lines at that width.
inline constexpr int ReportPageMinWidth = 460;
void KeepWrappedLines(QLabel *label);
// The same for a page narrower than the report pages.
void KeepWrappedLines(QLabel *label, int width);
// A read-only report memo: fixed pitch, no wrapping, vertical scroll bar.
QPlainTextEdit *MakeSlipMemo(QWidget *parent, int pointSize);
