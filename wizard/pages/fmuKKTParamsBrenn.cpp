/*
 * Identifies the register and its fiscal storage and writes the result, with the factory code and
 * automat number typed here, to a parameter file. Next gathers the record from the fields and the
 * device, proposes a file name, saves, and moves on to TfmOpenRegParamsBrenn. The automat number
 * and factory code are also kept in RegParams for the rest of the wizard.
 */
#include "wizard/pages/fmuKKTParamsBrenn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuCheckStatus.h"
#include "wizard/pages/fmuOpenRegParamsBrenn.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/untDriver.h"

TfmKKTParamsBrenn::TfmKKTParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmKKTParamsBrenn"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Brenn)"));
    SetDesignSize(500, 220);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(BoldFont(16));
        return e;
    };
    edtFactoryCode = edit("edtFactoryCode");
    edtAutomatNumber = edit("edtAutomatNumber");
    cbbModelFN = new QComboBox(this);
    cbbModelFN->setObjectName(QStringLiteral("cbbModelFN"));
    cbbModelFN->setFont(BoldFont(16));
    cbbModelFN->addItems({QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    cbbModelFN->setCurrentIndex(0);
    lbl1 = MakeLabel(QStringLiteral("Нажмите \"Далее\", чтобы сохранить параметры ФР"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    KeepWrappedLines(lbl1, 420);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 24, 40, 12);
    layout->addWidget(MakeLabel(QStringLiteral("Код завода:"), this), 0, 0);
    layout->addWidget(edtFactoryCode, 0, 1);
    layout->addWidget(MakeLabel(QStringLiteral("Номер автомата:"), this), 1, 0);
    layout->addWidget(edtAutomatNumber, 1, 1);
    layout->addWidget(MakeLabel(QStringLiteral("Модель ФН:"), this), 2, 0);
    layout->addWidget(cbbModelFN, 2, 1);
    layout->setRowStretch(3, 1);
    layout->addWidget(lbl1, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void TfmKKTParamsBrenn::Next()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    TBrennKKTParamsRec rec;
    rec.FactoryCode = edtFactoryCode->text();
    rec.AutomatNumber = edtAutomatNumber->text();
    p.AutomatNumber = edtAutomatNumber->text();
    {
        TKelvo &d = Driver();
        TDisconnectOnExit disconnect(d);
        CheckDriverResult(d.ReadSerialNumber());
        // The register's and the storage's serial numbers both arrive in d.SerialNumber. This one
        // must be copied before FNGetSerial, or both fields of the record would hold the storage's
        // number.
        rec.KKTSerial = d.SerialNumber;
        CheckDriverResult(d.GetDeviceMetrics());
        rec.KKTModel = d.UDescription;
        rec.KKTModelNumber = QString::number(int(d.UModel));
        CheckDriverResult(d.FNGetSerial());
        rec.FNSerial = d.SerialNumber;
    }
    p.BrennFactoryCode = edtFactoryCode->text();
    rec.FNModel = FNModelName(cbbModelFN->currentIndex());

    // The name needs the serial number just read, so it cannot be built earlier. It enters the
    // dialog as the proposal, and the same variable is the path the file is written to.
    QString name = BrennFileName(4, rec.KKTSerial, WizardNow().date(), p.BrennFactoryCode);
    // Leaving Next normally would show the page named before; staying takes the silent abort.
    if (!SaveTextFileDialog(this, name))
        Abort();
    SaveKKTParamsToFile(rec, name);
    c.NextPageClass = &TfmOpenRegParamsBrenn::staticMetaObject;
}
