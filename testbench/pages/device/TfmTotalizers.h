#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;
class QSpinBox;

// One register by number: an operation, a cash or an extended cash register.
class TfmTotalizers : public TPage
{
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget *owner = nullptr);

    QSpinBox *seRegisterNumber;
    QLineEdit *edtRegName;
    QLineEdit *edtRegContent;

    void btnGetOperationRegClick();
    void btnGetCashRegClick();
    void btnGetCashRegExClick();

private:
    // The register's name and content, or both cleared when code is not 0.
    void Show(int code, const QString &name, const QString &content);
};
