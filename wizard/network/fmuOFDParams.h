#pragma once

#include <QStringList>

#include "wizard/frame/ParamPages.h"
#include "wizard/registration/RegParams.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The link to the fiscal data operator: server and port, the operator's
// name, address and taxpayer number, the tax service's address, the
// marking-code server and the sender e-mail; loaded from and saved to
// template files.
class TfmOFDParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDParams(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    // The nine texts in template order, and back.
    QStringList Texts() const;
    void SetTexts(const QStringList &Texts);
    void LoadTemplate(const QString &Path);
    void RestoreDefParams();

    void btnOpenFileClick();
    void btnSaveFileClick();
    void btn1Click();

    QLineEdit *edtOFDServer = nullptr;
    QLineEdit *edtOFDPort = nullptr;
    QLineEdit *edtOFDName = nullptr;
    QLineEdit *edtOFDUrl = nullptr;
    QLineEdit *edtINNOFD = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QLineEdit *edtServerKM = nullptr;
    QLineEdit *edtPortKM = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLabel *lblServerKM = nullptr;
    QLabel *lblPortKM = nullptr;
    QComboBox *cbTemplate = nullptr;
    QPushButton *btnOpenFile = nullptr;
    QPushButton *btnSaveFile = nullptr;

    TRegParams FDefRegParams;
    QStringList FFileList;

private:
    void cbTemplateActivated(int Index);
    void ReadFromKKT();
    void SaveToKKT();
    QList<QLineEdit *> Edits() const;
};
