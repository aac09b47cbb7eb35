/*
 * Lets the user view and change the Ethernet settings. PageShow fills the edits from the device;
 * Next checks them, writes the tables, records the choice in the controller and leads to the
 * Ethernet check.
 */
#include "wizard/network/fmuEthernetParams.h"

#include <QCheckBox>
#include <QLineEdit>

#include "wizard/frame/Controller.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/registration/untDriver.h"

TfmEthernetParams::TfmEthernetParams(QWidget *parent) : TNetParamsPage(parent, true)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));
    SetDesignSize(500, 300);
    lbl5 = AddHint(QStringLiteral("Введите настройки сети и нажмите \"Далее\""), "lbl5");
    PlaceRows(0);
    // Shown only: the DNS server is never written back.
    ipDNS->setReadOnly(true);
}

void TfmEthernetParams::PageShow()
{
    ShowWiredTable();
}

void TfmEthernetParams::Next()
{
    TController &c = Controller();
    const bool dhcp = chkDHCP->isChecked();
    // Everything is checked before the first write: bad input writes nothing.
    const int port = CheckedPort();
    // With DHCP the address edits are not checked, so leftover text in them cannot block the page.
    const TWiredAddress address = dhcp ? TWiredAddress{} : CheckedWiredAddress();

    {
        const TDisconnectOnExit disconnect(Driver());
        WriteWiredSettings(dhcp ? nullptr : &address, port, false);
    }
    c.DHCP = dhcp;
    // With DHCP the controller keeps its old IP and port; the Ethernet check reads both from the
    // device.
    if (!dhcp) {
        c.IP = ipStatic->text();
        c.TCPPort = port;
    }
    c.NextPageClass = &TfmCheckEthernet::staticMetaObject;
    ShowWritten(QStringLiteral("Ethernet"));
}
