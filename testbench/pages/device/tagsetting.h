#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The dialog for one tag of the extended-service page's tag tree: number,
// kind and value. It keeps its entries for the run, nothing between runs.
class TTagSettingForm : public QDialog
{
    Q_OBJECT
public:
    enum TTagKind { tkSTLV, tkVLN, tkByte, tkText };

    explicit TTagSettingForm(QWidget *parent = nullptr);

    void TagTypeComboChange();
    void OkButtonClick();

    QLineEdit *TagNuberEdit;
    QComboBox *TagTypeCombo;
    QLineEdit *TagValueEdit;
    QPushButton *OkButton;
};

extern TTagSettingForm *TagSettingForm;
