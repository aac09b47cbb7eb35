/*
 * Collects the taxpayer number and the register's registration number and puts them into the
 * controller's RegParams. PageShow uses FirstTime and NewFN to decide whether the fields may be
 * edited, and for any re-registration fills them from the device. Next checks the taxpayer number
 * first, then reads the serial number because the registration number is tested against both.
 * RegParams and the next page are written last, so an exception or Abort leaves them as they were.
 */
#include "wizard/pages/fmuINN.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuWorkMode.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/untDriver.h"

TfmINN::TfmINN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(QStringLiteral("Введите ИНН и РНМ ККТ"));
    SetDesignSize(449, 225);

    edtINN = new QLineEdit(this);
    edtINN->setObjectName(QStringLiteral("edtINN"));
    edtINN->setFont(BoldFont(16));
    DigitsOnly(edtINN);
    edtRNM = new QLineEdit(this);
    edtRNM->setObjectName(QStringLiteral("edtRNM"));
    edtRNM->setFont(BoldFont(16));
    edtRNM->setMaxLength(20);
    DigitsOnly(edtRNM);
    lblInfo = MakeLabel(QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!"), this, 16);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    SetLabelColor(lblInfo, Qt::red);
    lblInfo->hide();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 24, 40, 12);
    layout->addWidget(MakeLabel(QStringLiteral("ИНН:"), this), 0, 0);
    layout->addWidget(edtINN, 0, 1);
    layout->addWidget(MakeLabel(QStringLiteral("РНМ:"), this), 1, 0);
    layout->addWidget(edtRNM, 1, 1);
    layout->addWidget(lblInfo, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->addWidget(MakeLabel(QStringLiteral("Нажмите \"Далее\" для продолжения"), this), 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void TfmINN::PageShow()
{
    const TController &c = Controller();
    const TRegParams &p = c.RegParams;
    // True only for a re-registration that keeps the fiscal storage; both numbers are then shown
    // but locked, with the red warning visible.
    const bool sameFN = !p.FirstTime && !p.NewFN;
    lblInfo->setVisible(sameFN);
    SetEditEnabled(edtINN, !sameFN);
    SetEditEnabled(edtRNM, !sameFN);
    edtINN->clear();
    edtRNM->clear();
    // Set on each showing, because the client type may have changed and an earlier device value
    // may have widened the limit.
    edtINN->setMaxLength(c.Yur ? 10 : 12);
    if (!p.FirstTime) {
        TKelvo &d = Driver();
        try {
            // A value read from the device is shown whole, whatever the limit
            // for typing: the check refuses one that does not fit.
            const QString inn = ReadTableStr(18, 1, 2).trimmed();
            const QString rnm = ReadTableStr(18, 1, 3).trimmed();
            // The limit must grow before setText, since QLineEdit cuts text to its maximum length.
            // For an organisation a 12-character value lifts the limit from 10 to 12, is shown
            // whole, and is then refused in Next.
            edtINN->setMaxLength(qMax(edtINN->maxLength(), int(inn.size())));
            edtRNM->setMaxLength(qMax(20, int(rnm.size())));
            edtINN->setText(inn);
            edtRNM->setText(rnm);
        } catch (...) {
            d.Disconnect();
            throw;
        }
        d.Disconnect();
    }
    if (edtINN->isEnabled()) {
        edtINN->setFocus();
        edtINN->setCursorPosition(0);
    }
}

void TfmINN::Next()
{
    // An organisation's number has 10 digits: a longer one read from the
    // device is refused here, and the user may go back to the client type.
    if (!CheckINN(edtINN->text()) || (Controller().Yur && edtINN->text().size() > 10))
        throw Exception(QStringLiteral("Введен некорректный ИНН!"));
    if (edtRNM->text().isEmpty())
        throw Exception(QStringLiteral("Введите РНМ!"));

    TKelvo &d = Driver();
    QString serial;
    try {
        CheckDriverResult(d.ReadSerialNumber());
        // Copied out while connected; the check below runs after the disconnect and needs only
        // this local.
        serial = d.SerialNumber;
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
    // A mismatch is a warning and not an error: the user may continue, but Cancel is the default
    // button and ends in Abort.
    if (!CheckRNM(edtRNM->text().trimmed(), edtINN->text().trimmed(), serial.trimmed())
        && MessageBox(this, QStringLiteral("Введен некорректный РНМ для данной ККТ\nВсе равно продолжить?"),
                      QStringLiteral("Внимание!"), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        Abort();

    TRegParams &p = Controller().RegParams;
    p.INN = edtINN->text();
    p.RNM = edtRNM->text();
    Controller().NextPageClass = &TfmWorkMode::staticMetaObject;
}
