#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The agent sign and the agent's and supplier's data as tags of the document
// being formed: bound to the last position, or to the receipt as a whole.
class TfmFNAgent : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget *owner = nullptr);

    QRadioButton *rbTagsPosition;
    QRadioButton *rbTagsDocument;
    QCheckBox *chkAgent[7]; // chkAgent0 .. chkAgent6: bits 0 to 6 of the sign
    QLineEdit *edt1075;
    QLineEdit *edt1044;
    QLineEdit *edt1073;
    QLineEdit *edt1074;
    QLineEdit *edt1026;
    QLineEdit *edt1005;
    QLineEdit *edt1016;
    QLineEdit *edt1171;
    QLineEdit *edt1225;
    QLineEdit *edtSupplierINN;
    QCheckBox *chkUse1075;
    QCheckBox *chkUse1044;
    QCheckBox *chkUse1073;
    QCheckBox *chkUse1074;
    QCheckBox *chkUse1026;
    QCheckBox *chkUse1005;
    QCheckBox *chkUse1016;
    QCheckBox *chkUse1171;
    QCheckBox *chkUse1225;
    QCheckBox *chkUse1226;
    QPushButton *btnFNSendAgentSign;
    QPushButton *btnSendAgentData;
    QPushButton *btnSendSupplierINN;
    QPushButton *btnSendSupplierData;

    void FormShow();
    void rbTagsDocumentClick();
    void btnFNSendAgentSignClick();
    void btnSendAgentDataClick();
    void btnSendSupplierINNClick();
    void btnSendSupplierDataClick();

    uint8_t GetAgentSign() const;
    // The position operations, also called by the receipt operations page
    // inside its own action; a failed driver call ends that action.
    void SendAgentSignPosition();
    void SendAgentDataPosition();
    void SendSupplierINN();
    void SendSupplierDataPosition();
    void SendAgentSignDocument();
    void SendAgentDataDocument();
    void SendSupplierDataDocument();

    void AddStrTag(int Tag, const QString &Text);
    void AddStrMultiTag(int Tag, const QString &Text);
    void SendStrTag(int Tag, const QString &Text);
    void SendStrMultiTag(int Tag, const QString &Text);

    void UpdateView();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct AgentField
    {
        int tag;
        QLineEdit *edit;
        QCheckBox *use;
        bool multi;
    };
    // The agent data fields in the order they are sent.
    QList<AgentField> AgentFields() const;
    bool PositionMode() const;
    // One tag by one operation, its code to Check.
    void SendAgentSign(int Tag, int (TKelvo::*Operation)());
    void StringTag(int Tag, const QString &Text, int (TKelvo::*Operation)());
};

namespace FNAgent {
// The items of a text that may hold several values: blanks and commas
// separate them, a quoted item keeps its blanks and commas ("" inside for
// one quote), a trailing comma adds an empty item, a blank text has none.
QStringList SplitItems(const QString &Text);
} // namespace FNAgent
