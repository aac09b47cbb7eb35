#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLabel;
class QPushButton;

// The device's mapping of its ten tax rows to VAT rates (table 6, field 3 of
// rows 1-10). No page action: the result panel is left alone.
class TfmTaxMapping : public TPage
{
    Q_OBJECT
public:
    explicit TfmTaxMapping(QWidget *owner = nullptr);

    // The first direct child whose tag is the row, as a combo box (null when none).
    QComboBox *GetComboByIndex(int index) const;
    void LoadMapping();
    // False at the first write that fails; the rows before it stay written.
    bool SaveMapping();
    static void SetComboBoxValue(int value, QComboBox *combo);

    void Button1Click();
    void Button2Click();
    void Button3Click();

    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QLabel *Label13;

protected:
    void showEvent(QShowEvent *event) override;
};
