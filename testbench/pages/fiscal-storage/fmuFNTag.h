#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// One tag of a chosen value type into the document or the receipt's item,
// and the driver's description of a tag. The encoding is the driver's.
class TfmFNTag : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget *owner = nullptr);

    QLineEdit *edtTagNumber;
    QComboBox *cbTagType;
    QLineEdit *edtTagValueInt;
    QLineEdit *edtTagValueStr;
    QDateEdit *dtPickerDate;
    QTimeEdit *dtPickerTime;
    QLineEdit *edtTagVAlueFVLN;
    QLineEdit *edtTagValueBin;
    QLineEdit *edtTagValueLength;
    QLineEdit *edtTagDescription;
    QPushButton *btnSetCurrent;
    QPushButton *btnFNSendTag;
    QPushButton *btnSendTagOperation;
    QPushButton *btnFNGetTagDescription;

    void FormCreate();
    void FormShow();
    void cbTagTypeChange();
    void btnSetCurrentClick();
    void btnFNSendTagClick();
    void btnSendTagOperationClick();
    void btnFNGetTagDescriptionClick();

    // The code of the selected entry, -1 with none selected.
    int GetTagType() const;
    // Selects the entry carrying the code, or none.
    void SetTagType(int code);
    void UpdateControls();
    void UpdateDrvObject();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static void EnableEdtControl(QWidget *control, bool enabled);
};
