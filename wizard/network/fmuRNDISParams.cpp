/*
 * Edits the static address used over the USB cable. The fields come from the wired table when the
 * page is shown; Next() writes the checked values back and leaves the address and port in the
 * controller before naming the check page.
 */
#include "wizard/network/fmuRNDISParams.h"

#include <QLineEdit>

#include "wizard/frame/Controller.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/registration/untDriver.h"

TfmRNDISParams::TfmRNDISParams(QWidget *parent) : TNetParamsPage(parent, false)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));
    SetDesignSize(500, 300);
    lbl5 = AddHint(
        QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и нажмите \"Далее\""), "lbl5");
    PlaceRows(0);
    // Shown only: the DNS server is never written back.
    ipDNS->setReadOnly(true);
}

void TfmRNDISParams::PageShow()
{
    ShowWiredTable();
    ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    // Both checks come before the driver is used, so input they refuse reaches no table.
    const int port = CheckedPort();
    const TWiredAddress address = CheckedWiredAddress();
    {
        const TDisconnectOnExit disconnect(Driver());
        WriteWiredSettings(&address, port, true);
    }
    TController &c = Controller();
    c.IP = ipStatic->text();
    c.TCPPort = port;
    c.NextPageClass = &TfmCheckRNDIS::staticMetaObject;
    ShowWritten(QStringLiteral("RNDIS"));
}
