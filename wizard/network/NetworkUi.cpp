/*
 * Builds the widgets shared by the network settings pages and moves their values between the
 * screen and the device's tables. The constructor creates the edits and an empty grid; a derived
 * page then adds its hint and calls PlaceRows, which fills the grid. ShowWiredTable loads the
 * current settings, while the Checked methods turn the edits into numbers or throw, so a page can
 * call them before WriteWiredSettings. A null chkDHCP stands for a page without the DHCP choice.
 */
#include "wizard/network/NetworkUi.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/DelphiFormat.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/untDriver.h"

namespace {

QString BadFieldText(const QString &Name)
{
    return QStringLiteral("Некорректное значение в поле \"%1\"").arg(Name);
}

QLabel *FieldLabel(const QString &text, const char *name, QWidget *parent)
{
    QLabel *label = MakeLabel(text, parent, 10, false);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

IpAddressEdit *AddressEdit(const char *name, QWidget *parent)
{
    auto *edit = new IpAddressEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(150);
    return edit;
}

// The field's name in a message: its label without the colon.
QString FieldName(const QLabel *label)
{
    QString text = label->text();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

TNetParamsPage::TNetParamsPage(QWidget *parent, bool withDHCP) : TParamPage(parent)
{
    if (withDHCP) {
        chkDHCP = new QCheckBox(QStringLiteral("Использовать DHCP"), this);
        chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
        // Checked before the signal is connected: UpdateEnabled uses the address edits and labels,
        // which are still null here.
        chkDHCP->setChecked(true);
        connect(chkDHCP, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    lbl1 = FieldLabel(QStringLiteral("IP адрес:"), "lbl1", this);
    lbl2 = FieldLabel(QStringLiteral("Маска:"), "lbl2", this);
    lbl3 = FieldLabel(QStringLiteral("Шлюз:"), "lbl3", this);
    lbl4 = FieldLabel(QStringLiteral("DNS:"), "lbl4", this);
    ipStatic = AddressEdit("ipStatic", this);
    ipMask = AddressEdit("ipMask", this);
    ipGateway = AddressEdit("ipGateway", this);
    ipDNS = AddressEdit("ipDNS", this);
    lblTCPPort = FieldLabel(QStringLiteral("Порт:"), "lblTCPPort", this);
    edtTCPPort = new QLineEdit(QStringLiteral("7779"), this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setFixedWidth(80);
    DigitsOnly(edtTCPPort);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 16, 24, 12);
    FGrid = new QGridLayout;
    FGrid->setHorizontalSpacing(12);
    // PlaceRows fills columns 0 and 1; the stretch in column 2 takes the spare width and keeps the
    // edits beside their labels.
    FGrid->setColumnStretch(2, 1);
    layout->addLayout(FGrid);
    layout->addStretch(1);
}

QLabel *TNetParamsPage::AddHint(const QString &Text, const char *Name)
{
    QLabel *hint = MakeLabel(Text, this, 10, true);
    hint->setObjectName(QString::fromLatin1(Name));
    hint->setWordWrap(true);
    // The cast relies on the constructor having installed a QVBoxLayout. The hint goes above the
    // grid, and a second hint would land above the first.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, hint);
    static_cast<QVBoxLayout *>(layout())->insertSpacing(1, 12);
    return hint;
}

// With the DHCP box and FirstRow 0, the box takes row 0, the addresses rows 1 to 4 and the port
// row 5; without it everything moves up by one. Call it after AddHint, because the minimum size is
// taken from the layout as it is at that moment.
void TNetParamsPage::PlaceRows(int FirstRow)
{
    int row = FirstRow;
    if (chkDHCP)
        FGrid->addWidget(chkDHCP, row++, 0, 1, 2);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {lbl1, ipStatic}, {lbl2, ipMask}, {lbl3, ipGateway}, {lbl4, ipDNS}, {lblTCPPort, edtTCPPort}};
    for (const auto &[label, edit] : rows) {
        FGrid->addWidget(label, row, 0);
        FGrid->addWidget(edit, row++, 1, Qt::AlignLeft);
    }
    UpdateEnabled();
    // The smallest window still shows every row whole.
    setMinimumSize(layout()->sizeHint());
}

// The port is left out on purpose of the list below: it stays editable with DHCP too. Without a
// DHCP box the addresses are always enabled.
void TNetParamsPage::UpdateEnabled()
{
    const bool enabled = !chkDHCP || !chkDHCP->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ipStatic, ipMask, ipGateway, ipDNS, lbl1, lbl2, lbl3, lbl4})
        w->setEnabled(enabled);
}

QString TNetParamsPage::ReadOctets(int Table, int First)
{
    return Format(QStringLiteral("%d.%d.%d.%d"), {ReadTableInt(Table, 1, First), ReadTableInt(Table, 1, First + 1),
                                                  ReadTableInt(Table, 1, First + 2), ReadTableInt(Table, 1, First + 3)});
}

// Octets[0] goes to field First and Octets[3] to First + 3. No range check happens here;
// WriteWiredSettings passes on what it was given.
void TNetParamsPage::WriteOctets(int Table, int First, const std::array<int, 4> &Octets)
{
    for (int i = 0; i < 4; ++i)
        WriteTableInt(Table, 1, First + i, Octets[i]);
}

int TNetParamsPage::CheckedPort() const
{
    // A text that is no number keeps the platform's conversion error.
    const int port = StrToInt(edtTCPPort->text());
    // 1 and 65535 pass; 0 and 65536 throw a message naming the field "Порт".
    if (port < 1 || port > 65535)
        throw Exception(BadFieldText(FieldName(lblTCPPort)));
    return port;
}

// Throws when the edit yields no complete address. The label for the message is found by comparing
// pointers, and any edit other than the first three counts as the DNS one.
std::array<int, 4> TNetParamsPage::CheckedOctets(const IpAddressEdit *Edit) const
{
    const auto octets = Edit->Octets();
    if (!octets) {
        const QLabel *label = Edit == ipStatic ? lbl1 : Edit == ipMask ? lbl2 : Edit == ipGateway ? lbl3 : lbl4;
        throw Exception(BadFieldText(FieldName(label)));
    }
    return *octets;
}

void TNetParamsPage::ShowWiredTable()
{
    const TDisconnectOnExit disconnect(Driver());
    // Field 16/1 holds 0 for DHCP and 1 for a static address, the same coding WriteWiredSettings
    // uses.
    if (chkDHCP)
        chkDHCP->setChecked(ReadTableInt(16, 1, 1) == 0);
    // Called explicitly because toggled fires only when the box changes, and a page may have no
    // box.
    UpdateEnabled();
    ipStatic->setText(ReadOctets(16, 3));
    // In the table the gateway (7 to 10) comes before the mask (11 to 14), the reverse of the rows
    // on screen.
    ipGateway->setText(ReadOctets(16, 7));
    ipMask->setText(ReadOctets(16, 11));
    ipDNS->setText(ReadOctets(16, 15));
    edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

// The values must follow the member order Ip, Gateway, Mask. They are checked in that order too,
// so with several bad fields the gateway is reported before the mask. The DNS edit is not checked.
TNetParamsPage::TWiredAddress TNetParamsPage::CheckedWiredAddress() const
{
    return {CheckedOctets(ipStatic), CheckedOctets(ipGateway), CheckedOctets(ipMask)};
}

// A null Static selects DHCP and leaves the address fields 3 to 14 as they were; the port and the
// RNDIS flag are written in both modes.
void TNetParamsPage::WriteWiredSettings(const TWiredAddress *Static, int Port, bool Rndis)
{
    WriteTableInt(21, 1, 3, 1);
    WriteTableInt(21, 1, 6, 0);
    WriteTableInt(16, 1, 1, Static ? 1 : 0);
    if (Static) {
        WriteOctets(16, 3, Static->Ip);
        WriteOctets(16, 7, Static->Gateway);
        WriteOctets(16, 11, Static->Mask);
    }
    WriteTableInt(21, 1, 4, Port);
    WriteTableInt(21, 1, 9, Rndis ? 1 : 0);
}

void TNetParamsPage::ShowWritten(const QString &Interface)
{
    Dialogs::ShowMessage(QStringLiteral("Настройки %1 успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")
                             .arg(Interface),
                         nullptr);
}
