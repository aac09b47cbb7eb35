#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include "testbench/frame/ReportPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// Bounds of what the listener takes from the network, settings of the test
// bench ("CashControlMaxClients", "CashControlMaxText"): TCP clients served
// at once (more are closed at once) and the characters the memo keeps (the
// oldest go first).
struct TCashControlLimits
{
    int MaxClients = 8;
    int MaxText = 100000;
};
TCashControlLimits CashControlLimits();

// The port of a port text: a decimal number up to 65535 or a service name
// of the protocol ("tcp", "udp"); anything else raises an Exception with the
// socket layer's text.
int CashControlPort(const QString &text, const char *protocol);

// Lines of an arrival: CR, LF and CR LF end a line; a last unended line counts.
int CountLines(const QString &text);

// A listener for text that devices send over the network: a TCP or UDP port
// of this computer, the text appended to the memo, the lines counted. No
// driver; nothing is answered.
class TfmCashControl : public TReportPage
{
    Q_OBJECT
public:
    // address: where the listeners bind (every local IPv4 address by default).
    explicit TfmCashControl(QWidget *owner = nullptr,
                            const QHostAddress &address = QHostAddress(QHostAddress::AnyIPv4));
    ~TfmCashControl() override;

    QTcpServer *FTCPServer;
    QUdpSocket *FUDPServer;
    int FLineCount = 0;

    QRadioButton *rbTCP;
    QRadioButton *rbUDP;
    QLineEdit *edtPort;
    QPushButton *btnOpenPort;
    QPushButton *btnClosePort;
    QLabel *lblLineCount;
    QCheckBox *chbShowData;
    QCheckBox *chbCP866;

    void btnOpenPortClick();
    void btnClosePortClick();
    void btnClearClick();
    void btnSaveDataClick();

    QString GetLineData(const QByteArray &Text) const;
    // One arrival.
    void ServerData(const QByteArray &Data);

    // TCP clients connected now.
    int ClientCount() const { return int(FClients.size()); }

private:
    void TCPConnection();
    void TCPRead(QTcpSocket *socket);
    void UDPRead();
    void CloseTCP();
    void AppendToMemo(const QString &text);

    QHostAddress FAddress;
    TCashControlLimits FLimits;
    QList<QTcpSocket *> FClients;
    bool FUDPReadQueued = false;
};
