/*
 * Lets the user pick one of three network interfaces and leads the wizard to its settings page.
 * The list row is the choice itself: it is stored as NetType and selects the page in Next(), so
 * the order of the texts in the constructor must match the cases there. A double click goes
 * forward through the controller.
 */
#include "wizard/network/fmuSelectNetType.h"

#include <QListWidget>
#include <QResizeEvent>

#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuWiFiParams.h"

TfmSelectNetType::TfmSelectNetType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
    SetDesignSize(516, 215);
    listBox = MakeChoiceList(this, {QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")});
    listBox->move(40, 40);
    setMinimumSize(listBox->width() + 16, listBox->y() + listBox->height() + 8);
    connect(listBox, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectNetType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    CentreList(listBox, this);
}

void TfmSelectNetType::PageShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectNetType::Next()
{
    TController &c = Controller();
    const int index = listBox->currentRow();
    c.NetType = index;
    // Cleared first, so that coming back and choosing row 0 or 1 drops the flag set by an earlier
    // RNDIS choice.
    c.IsRNDIS = false;
    switch (index) {
    case 0:
        c.NextPageClass = &TfmEthernetParams::staticMetaObject;
        break;
    case 1:
        c.NextPageClass = &TfmWiFiParams::staticMetaObject;
        break;
    case 2:
        c.NextPageClass = &TfmRNDISParams::staticMetaObject;
        c.IsRNDIS = true;
        break;
    default:
        break;
    }
}
