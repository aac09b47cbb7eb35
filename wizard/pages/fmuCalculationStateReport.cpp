/*
 * Prints the settlement report when the user goes forward, then leads back to the choice of work.
 * Showing the page sends nothing to the device.
 */
#include "wizard/pages/fmuCalculationStateReport.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/untDriver.h"

TfmCalculationStateReport::TfmCalculationStateReport(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCalculationStateReport"));
    setWindowTitle(QStringLiteral("Отчет о текущем состоянии расчетов"));
    SetDesignSize(568, 210);

    QLabel *label = MakeLabel(QStringLiteral("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов"), this);
    label->setObjectName(QStringLiteral("lbl1"));
    KeepWrappedLines(label, 488);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 12);
    layout->addWidget(label);
    layout->addStretch(1);
}

void TfmCalculationStateReport::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    {
        // The block ends the connection before the message box, which would otherwise hold it open
        // until the user answers. A failed report throws from the check, so the success message
        // appears only after the driver has accepted the command.
        TKelvo &d = Driver();
        TDisconnectOnExit disconnect(d);
        CheckDriverResult(d.FNBuildCalculationStateReport());
    }
    MessageBox(this, QStringLiteral("Отчет успешно распечатан"), AppTitle(), MB_OK | MB_ICONINFORMATION);
}
