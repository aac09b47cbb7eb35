/*
 * Lets the user pick a registration-parameter file, loads it into the controller's RegParams, and
 * adds the serial numbers of the connected storage and register. The next page then asks for the
 * remaining values.
 */
#include "wizard/pages/fmuOpenRegParamsBrenn.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuRegParamsBrenn.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/untDriver.h"

TfmOpenRegParamsBrenn::TfmOpenRegParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsBrenn"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Brenn)"));
    SetDesignSize(500, 150);

    lbl2 = MakeLabel(QStringLiteral("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    KeepWrappedLines(lbl2, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 12);
    layout->addWidget(lbl2);
    layout->addStretch(1);
}

void TfmOpenRegParamsBrenn::Next()
{
    QString name;
    if (!OpenTextFileDialog(this, name))
        Abort();
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    LoadRegParamsFromFile(p, name);
    // The device is read after the file is loaded, so the serial numbers in RegParams are those of
    // the connected device whatever the file held. Each is copied at once because both calls
    // answer through SerialNumber.
    TKelvo &d = Driver();
    TDisconnectOnExit disconnect(d);
    CheckDriverResult(d.FNGetSerial());
    p.FNSerial = d.SerialNumber;
    CheckDriverResult(d.ReadSerialNumber());
    p.KKTSerial = d.SerialNumber;
    c.NextPageClass = &TfmRegParamsBrenn::staticMetaObject;
}
