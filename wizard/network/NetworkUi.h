#pragma once

#include <array>

#include "wizard/frame/ParamPages.h"

class IpAddressEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// What the three network settings pages share: the DHCP box, the four
// address edits with their labels, the port edit and the hint line.
class TNetParamsPage : public TParamPage
{
    Q_OBJECT
public:
    explicit TNetParamsPage(QWidget *parent, bool withDHCP);

    QCheckBox *chkDHCP = nullptr; // none on the RNDIS page
    IpAddressEdit *ipStatic = nullptr;
    IpAddressEdit *ipMask = nullptr;
    IpAddressEdit *ipGateway = nullptr;
    IpAddressEdit *ipDNS = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lbl4 = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QLabel *lblTCPPort = nullptr;

protected:
    // The rows above the address rows (the Wi-Fi page's network name and
    // password) go into rows 0 .. FirstRow - 1 of this grid.
    QGridLayout *Grid() const { return FGrid; }
    void PlaceRows(int FirstRow);
    QLabel *AddHint(const QString &Text, const char *Name);
    // The address edits and their labels are live exactly without DHCP.
    void UpdateEnabled();

    // The table's octet fields First .. First + 3 as "a.b.c.d", and back.
    static QString ReadOctets(int Table, int First);
    static void WriteOctets(int Table, int First, const std::array<int, 4> &Octets);
    // The port and addresses, checked before anything is written.
    int CheckedPort() const;
    std::array<int, 4> CheckedOctets(const IpAddressEdit *Edit) const;
    // Table 16 as the Ethernet and RNDIS pages show it.
    void ShowWiredTable();
    // The static address, gateway and mask of table 16.
    struct TWiredAddress
    {
        std::array<int, 4> Ip, Gateway, Mask;
    };
    TWiredAddress CheckedWiredAddress() const;
    // What the Ethernet and RNDIS pages write: 21/3 and 21/6, the address
    // mode 16/1 (static with 16/3..6, 7..10, 11..14 from Static, else DHCP),
    // the port 21/4 and the RNDIS flag 21/9.
    static void WriteWiredSettings(const TWiredAddress *Static, int Port, bool Rndis);
    void ShowWritten(const QString &Interface);

private:
    QGridLayout *FGrid = nullptr;
};
