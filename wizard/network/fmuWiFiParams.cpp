#include "wizard/network/fmuWiFiParams.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "wizard/frame/Controller.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/registration/untDriver.h"

TfmWiFiParams::TfmWiFiParams(QWidget *parent) : TNetParamsPage(parent, true)
{
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(QStringLiteral("Настройки подключения WiFi"));
    SetDesignSize(500, 340);
    lbl6 = AddHint(QStringLiteral("Введите настройки сети и нажмите \"Далее\""), "lbl6");

    lblSerial = MakeLabel(QStringLiteral("Точка доступа WiFI:"), this, 10, false);
    lblSerial->setObjectName(QStringLiteral("lblSerial"));
    edtWiFiSSID = new QLineEdit(this);
    edtWiFiSSID->setObjectName(QStringLiteral("edtWiFiSSID"));
    edtWiFiSSID->setFixedWidth(220);
    lbl5 = MakeLabel(QStringLiteral("Пароль WiFi:"), this, 10, false);
    lbl5->setObjectName(QStringLiteral("lbl5"));
    edtWiFiPass = new QLineEdit(this);
    edtWiFiPass->setObjectName(QStringLiteral("edtWiFiPass"));
    edtWiFiPass->setFixedWidth(220);
    // Not echoed, the password read from the device included.
    edtWiFiPass->setEchoMode(QLineEdit::Password);
    Grid()->addWidget(lblSerial, 0, 0);
    Grid()->addWidget(edtWiFiSSID, 0, 1, 1, 2, Qt::AlignLeft);
    Grid()->addWidget(lbl5, 1, 0);
    Grid()->addWidget(edtWiFiPass, 1, 1, 1, 2, Qt::AlignLeft);
    PlaceRows(2);
    // The address itself is not edited here; it still carries the device's
    // value back. A label without its edit would label nothing.
    ipStatic->hide();
    lbl1->hide();
}

void TfmWiFiParams::PageShow()
{
    const TDisconnectOnExit disconnect(Driver());
    edtWiFiSSID->setText(ReadTableStr(21, 1, 7));
    edtWiFiPass->setText(ReadTableStr(21, 1, 8));
    chkDHCP->setChecked(ReadTableInt(22, 1, 1) == 0);
    UpdateEnabled();
    ipStatic->setText(ReadTableStr(22, 1, 2));
    ipMask->setText(ReadTableStr(22, 1, 3));
    ipGateway->setText(ReadTableStr(22, 1, 4));
    ipDNS->setText(ReadTableStr(22, 1, 5));
    edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

void TfmWiFiParams::Next()
{
    const bool dhcp = chkDHCP->isChecked();
    const int port = CheckedPort();
    // The hidden address goes back as the device gave it; the user can only
    // mend what is shown.
    if (!dhcp) {
        for (const IpAddressEdit *edit : {ipMask, ipGateway, ipDNS})
            CheckedOctets(edit);
    }
    {
        const TDisconnectOnExit disconnect(Driver());
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 1);
        WriteTableStr(21, 1, 7, edtWiFiSSID->text());
        WriteTableStr(21, 1, 8, edtWiFiPass->text());
        if (dhcp) {
            WriteTableInt(22, 1, 1, 0);
        } else {
            WriteTableInt(22, 1, 1, 1);
            WriteTableStr(22, 1, 2, ipStatic->text());
            WriteTableStr(22, 1, 3, ipMask->text());
            WriteTableStr(22, 1, 4, ipGateway->text());
            WriteTableStr(22, 1, 5, ipDNS->text());
        }
        WriteTableInt(21, 1, 9, 0);
        WriteTableInt(21, 1, 4, port);
    }
    // No Wi-Fi check exists (the network check reads the wired table): the
    // exchange state follows.
    Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject;
    ShowWritten(QStringLiteral("WiFi"));
}
