#pragma once

#include "wizard/frame/ParamPages.h"
#include "wizard/registration/BrennFile.h"

class QColor;
class QLabel;
class QLineEdit;
class QPushButton;

// Closes the fiscal storage's archive as soon as it is shown; in the
// customer mode the closing record can be saved as the customer's report.
class TfmCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCloseFN(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;
    void btnSaveBrennClick();

    QLabel *lblStatus = nullptr;
    QLabel *lblBrennFactoryCode = nullptr;
    QLineEdit *edtBrennFactoryCode = nullptr;
    QPushButton *btnSaveBrenn = nullptr;
    TBrennCloseFNRec FBrennParams;

private:
    void ShowCustomerControls(bool AVisible);
    void SetStatus(const QString &AText, const QColor &AColor);
    // The closing record's fields that the device holds after the closing.
    void ReadCloseRecord();
    // True once the record is complete; a closing cannot be repeated, so a
    // record left incomplete is read again when it is saved.
    bool FRecordRead = false;
};
