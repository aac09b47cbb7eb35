/*
 * Shows a fixed closing message and sends the wizard back to the device connection page, without
 * any exchange with the register.
 */
#include "wizard/pages/fmuFinalMessage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/search/fmuConnectDevice.h"

TfmFinalMessage::TfmFinalMessage(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(QStringLiteral("Завершение"));
    SetDesignSize(497, 214);
    lblInfo = MakeLabel(QStringLiteral("Все шаги выполнены. \nНажмите \"Далее\" для возврата в начало"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 16);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmFinalMessage::Next()
{
    // Only the page class is set here; the controller's RegParams keep the values of the finished
    // task.
    Controller().NextPageClass = &TfmConnectDevice::staticMetaObject;
}
