#pragma once

#include <cstdint>

#include "wizard/frame/ParamPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The tax systems, work modes, agent flags, the automatic-device number
// and the re-registration reasons, gathered into the registration data as
// bit sets.
class TfmWorkMode : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWorkMode(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;
    void btnSelectReasonCodesClick();

    // The box of a field's bit; none for tax bit 3.
    QCheckBox *chkTax[8] = {};
    QCheckBox *chkWorkMode[8] = {};
    QCheckBox *chkWorkModeEx[8] = {};
    QCheckBox *chkAgent[8] = {};

    QLabel *lblTax = nullptr;
    QLabel *lblWorkMode = nullptr;
    QLabel *lblAgent = nullptr;
    QLabel *lblReasonCode = nullptr;
    QLabel *lblReasonCodes = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QLineEdit *edtReasonCodes = nullptr;
    QPushButton *btnSelectReasonCodes = nullptr;

private:
    void UpdateAutomatNumber();
    uint32_t ReasonCodesValue() const;
};
