/*
 * Offers the fiscal document format versions, preselects the one the register reports, and stores
 * the choice in the controller's RegParams for the registration that follows. Next first checks
 * whether the firmware is likely to support the choice and may ask the user to confirm it.
 */
#include "wizard/pages/fmuFFD.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/registration/untDriver.h"

TfmFFD::TfmFFD(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(QStringLiteral("Версия ФФД"));
    SetDesignSize(647, 214);

    lbl3 = MakeLabel(QStringLiteral("Версия ФФД:"), this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    cbbFFD->setFont(BoldFont(16));
    // The item data is the version code that ReadFFDVersion returns and RegParams.FFD takes: 2 for
    // 1.05, 4 for 1.2. Code elsewhere on the page goes by this data, not by the item's position.
    cbbFFD->addItem(QStringLiteral("ФФД 1.05"), 2);
    cbbFFD->addItem(QStringLiteral("ФФД 1.2"), 4);
    cbbFFD->setMinimumWidth(220);
    lbl2 = MakeLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 30, 40, 16);
    layout->addWidget(lbl3, 0, 0);
    layout->addWidget(cbbFFD, 0, 1, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    layout->addWidget(lbl2, 2, 0, 1, 2);
}

void TfmFFD::PageShow()
{
    int code = 0;
    try {
        code = ReadFFDVersion();
    } catch (...) {
        Driver().Disconnect();
        throw;
    }
    Driver().Disconnect();
    const int index = cbbFFD->findData(code);
    // A code not in the list makes findData return -1, and the first item, 1.05, is selected.
    cbbFFD->setCurrentIndex(index < 0 ? 0 : index);
}

void TfmFFD::Next()
{
    const int code = cbbFFD->currentData().toInt();
    TKelvo &d = Driver();
    bool warn = false;
    try {
        CheckDriverResult(d.GetDeviceMetrics());
        // Model 152 and devices with CapCashCore skip the firmware check, so no warning appears
        // for them.
        if (int(d.UModel) != 152 && !CapCashCore()) {
            CheckDriverResult(d.GetECRStatus());
            const QString version = d.ECRSoftVersion;
            const bool known = version.startsWith(QLatin1Char('D')) || version == QLatin1String("C.3")
                            || version == QLatin1String("E.3") || version == QLatin1String("T.3");
            // Version "C.2" with code 4 warns; the same version with code 2, or "C.3" with code 4,
            // does not.
            warn = !known && code == 4;
        }
    } catch (...) {
        d.Disconnect();
        throw;
    }
    // The port is free again before the user is asked.
    d.Disconnect();
    // Cancel is the default button. Any answer but OK ends in Abort before the choice or the next
    // page is stored.
    if (warn
        && MessageBox(this,
                      QStringLiteral("Установленная в ККТ версия прошивки\nскорее всего несовместима ФФД 1.2\nВы уверены, что хотите продолжить?"),
                      QStringLiteral("Внимание!"), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        Abort();
    Controller().RegParams.FFD = code;
    Controller().NextPageClass = &TfmOFDParams::staticMetaObject;
}
