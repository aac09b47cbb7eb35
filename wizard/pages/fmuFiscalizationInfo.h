#pragma once

#include "wizard/frame/ParamPages.h"
#include "wizard/registration/Slip.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The registration's result read back from the fiscal storage, printable
// on the tape and savable as text.
class TfmFiscalizationInfo : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationInfo(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;
    void btnPrintReceiptClick();
    void btnSaveClick();
    void btnSaveBrennClick();

    // The file "Сохранить..." writes: the memo's lines, each ending in CR LF.
    QByteArray ReportFileBytes() const;

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnPrintReceipt = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveBrenn = nullptr;
    TSlip FSlip{TSlip::DefaultWidth};

    // Tries per printed line while the printer answers busy, and the pause.
    static constexpr int PrintTries = 5;
    static constexpr int PrintPauseMs = 50;

private:
    void ReadResult();
};
