#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The driver's logical devices: numbered connection profiles. The driver's
// values come back into the controls after every call but "Установить
// параметры ЛУ", also after a failure.
class TfmLogicDevice : public TPage
{
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget *owner = nullptr);

    void Initialize() override;

    QSpinBox *seLDIndex;
    QLineEdit *edtLDCount;
    QSpinBox *seLDNumber;
    QLineEdit *edtLDName;
    QComboBox *cbComNumber;
    QComboBox *cbBaudRate;
    QSpinBox *seTimeout;
    QLineEdit *edtComputerName;
    QPushButton *btnComputerName;
    QPushButton *btnAddLD;
    QPushButton *btnDeleteLD;
    QPushButton *btnSetParamLD;
    QPushButton *btnGetParamLD;
    QPushButton *btnSetActiveLD;
    QPushButton *btnGetActiveLD;
    QPushButton *btnGetCountLD;
    QPushButton *btnEnumLD;

    void SetLDParams();
    void GetLDParams();

private:
    // The number written first (or not), the call, the copy back.
    void Run(int (TKelvo::*operation)(), bool writeNumber, bool writeParams, bool readBack);
};
