/*
 * Listens on a TCP or UDP port and turns the incoming bytes into text in the memo. Opening the
 * port starts one of two Qt sockets, whose signals lead to TCPRead or UDPRead; these take the
 * input in pieces of at most MaxRead bytes and pass them to ServerData, which decodes, shows and
 * counts them. The page starts no threads: reading shares the event loop with the window, so
 * limits on clients, buffers, datagrams per turn and memo length bound what a busy sender can
 * take. Closing must cut the clients' signals before the sockets.
 */
#include "testbench/pages/device/fmuCashControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "shared/CodePages.h"
#include "shared/ControlParams.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"

namespace {

// The constructor picks the two buttons out of the returned list by position, so the order of
// these rows matters.
const TButtonRow<TfmCashControl> PortButtons[] = {
    {"btnOpenPort", "Открыть порт", nullptr, Guarded(&TfmCashControl::btnOpenPortClick)},
    {"btnClosePort", "Закрыть порт", nullptr, Guarded(&TfmCashControl::btnClosePortClick)},
};

const TButtonRow<TfmCashControl> MemoButtons[] = {
    {"btnClear", "Очистить", nullptr, Guarded(&TfmCashControl::btnClearClick)},
    {"btnSaveData", "Сохранить", nullptr, Guarded(&TfmCashControl::btnSaveDataClick)},
};

// Largest piece handed to ServerData at once, for TCP reads and UDP datagrams alike.
constexpr qint64 MaxRead = 2048;
// Bytes a TCP client may have waiting in the page: a sender faster than the
// window is held back by the network, not by memory.
constexpr qint64 ClientBuffer = 16 * MaxRead;
// Datagrams taken in one go before the window gets its turn again.
constexpr int DatagramsPerTurn = 64;
constexpr int ListenBacklog = 5;

// Reads one limit from the settings. A value that is missing, not an integer, zero or negative
// gives defValue, so the callers can rely on a positive limit.
int ReadLimit(TRegistry &reg, const char *name, int defValue)
{
    const QString n = QString::fromLatin1(name);
    if (reg.GetDataType(n) != rdInteger)
        return defValue;
    const int value = reg.ReadInteger(n);
    return value > 0 ? value : defValue;
}

} // namespace

TCashControlLimits CashControlLimits()
{
    TCashControlLimits limits;
    TRegistry reg;
    // If the key cannot be opened, the defaults from the struct stay in force.
    if (reg.OpenKeyReadOnly(TestBenchParamKey())) {
        limits.MaxClients = ReadLimit(reg, "CashControlMaxClients", limits.MaxClients);
        limits.MaxText = ReadLimit(reg, "CashControlMaxText", limits.MaxText);
    }
    return limits;
}

// Text made of digits is taken as a number and never looked up as a name: "4000" gives 4000, while
// "70000" skips the return and ends in the exception. Other text, such as "http" with "tcp", goes
// to the system's service table. Empty text matches neither branch and raises. Zero is accepted,
// and the system then picks a free port.
int CashControlPort(const QString &text, const char *protocol)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(text).hasMatch()) {
        bool ok = false;
        // A number too long for uint clears ok, so it ends in the exception instead of wrapping to
        // some valid port.
        const uint port = text.toUInt(&ok);
        if (ok && port <= 65535)
            return int(port);
    } else if (!text.isEmpty()) {
        servent entry{};
        servent *found = nullptr;
        char buffer[1024];
        const QByteArray name = text.toLocal8Bit();
        // The reentrant lookup keeps its strings in the local buffer. It can return 0 with no
        // entry found, so both results are tested. The port comes in network byte order, hence
        // ntohs.
        if (getservbyname_r(name.constData(), protocol, &entry, buffer, sizeof buffer, &found) == 0 && found)
            return ntohs(uint16_t(found->s_port));
    }
    throw Exception(QStringLiteral("%1: %2").arg(text, QString::fromLocal8Bit(gai_strerror(EAI_SERVICE))));
}

// An ending counts when it is met, and the last character counts only if it is not an ending. "a",
// CR, LF, "b" gives 2: one for the pair, one for the open "b". Empty text gives 0, and an empty
// line between two endings counts as a line.
int CountLines(const QString &text)
{
    int lines = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            ++lines;
            // Steps over the LF of a CR LF pair, which would otherwise count as a second line.
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            ++lines;
        } else if (i + 1 == n) {
            ++lines; // the last line has no ending
        }
    }
    return lines;
}

TfmCashControl::TfmCashControl(QWidget *owner, const QHostAddress &address)
    : TReportPage(owner), FAddress(address), FLimits(CashControlLimits())
{
    setObjectName(QStringLiteral("fmCashControl"));
    setWindowTitle(QStringLiteral("CashControl"));
    SetFilter({QStringLiteral("Текстовый файл (*.txt)|*.txt"), QStringLiteral("txt"), QStringLiteral("CashControl")});

    FUDPServer = new QUdpSocket(this);
    FTCPServer = new QTcpServer(this);
    // Must be set before listen, which hands the backlog to the system.
    FTCPServer->setListenBacklogSize(ListenBacklog);
    connect(FTCPServer, &QTcpServer::newConnection, this, &TfmCashControl::TCPConnection);
    connect(FUDPServer, &QUdpSocket::readyRead, this, &TfmCashControl::UDPRead);

    rbTCP = new QRadioButton(QStringLiteral("TCP"), this);
    rbTCP->setObjectName(QStringLiteral("rbTCP"));
    rbTCP->setChecked(true);
    rbUDP = new QRadioButton(QStringLiteral("UDP"), this);
    rbUDP->setObjectName(QStringLiteral("rbUDP"));
    edtPort = new QLineEdit(QStringLiteral("4000"), this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setMaxLength(100);
    edtPort->setMinimumWidth(edtPort->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    lblLineCount = new QLabel(QStringLiteral("0"), this);
    lblLineCount->setObjectName(QStringLiteral("lblLineCount"));

    // Creates Memo, so it has to come before the lines that configure it or put it into the
    // layout.
    CreateReportMemo(MemoMode::Editable);
    // Received text is no edit to undo; an undo history would grow without bound.
    Memo->setUndoRedoEnabled(false);

    chbShowData = new QCheckBox(QStringLiteral("Отображать данные"), this);
    chbShowData->setObjectName(QStringLiteral("chbShowData"));
    chbShowData->setChecked(true);
    chbCP866 = new QCheckBox(QStringLiteral("Кодировка CP866"), this);
    chbCP866->setObjectName(QStringLiteral("chbCP866"));
    chbCP866->setChecked(true);

    auto *portButtons = new QGridLayout;
    const QList<QPushButton *> port = AddButtonTable(this, portButtons, PortButtons, 1);
    btnOpenPort = port[0];
    btnClosePort = port[1];
    btnClosePort->setEnabled(false);
    auto *memoButtons = new QGridLayout;
    AddButtonTable(this, memoButtons, MemoButtons, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Протокол:"), this));
    top->addWidget(rbTCP);
    top->addWidget(rbUDP);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Порт:"), this));
    top->addWidget(edtPort);
    top->addSpacing(12);
    top->addLayout(portButtons);
    top->addStretch(1);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Количество пакетов: "), this));
    count->addWidget(lblLineCount);
    count->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chbShowData);
    bottom->addWidget(chbCP866);
    bottom->addStretch(1);
    bottom->addLayout(memoButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(count);
    layout->addWidget(Memo, 1);
    layout->addLayout(bottom);
}

// The clients go first: a socket that closes while the page is destroyed
// must not reach the page any more.
TfmCashControl::~TfmCashControl()
{
    // CloseTCP also detaches the clients' handlers, which hold this page's pointer.
    CloseTCP();
    FUDPServer->disconnect(this);
    FUDPServer->close();
}

QString TfmCashControl::GetLineData(const QByteArray &Text) const
{
    // AnsiToText is applied in both cases; with the box ticked the bytes are first recoded from
    // CP866 to 1251. The box is read for each piece, so a change affects the next arrival and not
    // the text already shown.
    return AnsiToText(chbCP866->isChecked() ? Str866To1251(Text) : Text);
}

// Common end of the TCP and UDP paths. Lines are counted even while display is switched off.
void TfmCashControl::ServerData(const QByteArray &Data)
{
    const QString text = GetLineData(Data);
    if (chbShowData->isChecked())
        AppendToMemo(text);
    // The count wraps rather than overflows after two billion lines.
    FLineCount = int(uint32_t(FLineCount) + uint32_t(CountLines(text)));
    lblLineCount->setText(QString::number(FLineCount));
}

// Adds text through a cursor of its own, so the user's caret is not used as the place to insert.
// After that the memo is cut back to the limit from its start.
void TfmCashControl::AppendToMemo(const QString &text)
{
    QTextDocument *doc = Memo->document();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    const int length = doc->characterCount() - 1; // without the closing separator
    if (length > FLimits.MaxText) {
        QTextCursor oldest(doc);
        // Selects from the start of the document up to the excess. With a limit of 100000 and a
        // length of 100500, the first 500 characters go, even if that splits a line.
        oldest.setPosition(length - FLimits.MaxText, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}

// Any failure leaves by an exception before the buttons change, so the page still offers to open
// the port.
void TfmCashControl::btnOpenPortClick()
{
    FLineCount = 0;
    // Limits are read again on each opening, so changed settings take effect without building a
    // new page.
    FLimits = CashControlLimits();
    if (rbTCP->isChecked()) {
        // An earlier listener and its clients are dropped before the port text is examined, since
        // listen fails on a server that is already listening.
        CloseTCP();
        const int port = CashControlPort(edtPort->text(), "tcp");
        if (!FTCPServer->listen(FAddress, quint16(port)))
            throw Exception(FTCPServer->errorString());
    } else {
        FUDPServer->close();
        const int port = CashControlPort(edtPort->text(), "udp");
        // Not shared: a port another program listens on is busy.
        if (!FUDPServer->bind(FAddress, quint16(port), QAbstractSocket::DontShareAddress))
            throw Exception(FUDPServer->errorString());
        const int on = 1;
        setsockopt(int(FUDPServer->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    // The close button is enabled before it gets the focus, because a disabled widget cannot take
    // it.
    btnOpenPort->setEnabled(false);
    btnClosePort->setEnabled(true);
    btnClosePort->setFocus();
}

// Closes both servers whichever protocol is selected now, as the radio buttons may have been
// switched since the port was opened.
void TfmCashControl::btnClosePortClick()
{
    CloseTCP();
    FUDPServer->close();
    btnClosePort->setEnabled(false);
    btnOpenPort->setEnabled(true);
    btnOpenPort->setFocus();
}

void TfmCashControl::btnClearClick()
{
    Memo->clear();
}

void TfmCashControl::btnSaveDataClick()
{
    SaveReportAs(this);
}

// Stops the listener first so that no new client joins while the list is taken apart.
void TfmCashControl::CloseTCP()
{
    FTCPServer->close();
    const QList<QTcpSocket *> clients = FClients;
    FClients.clear();
    for (QTcpSocket *socket : clients) {
        // abort emits disconnected at once; without this line the handler from TCPConnection would
        // run in the middle of the closing and touch the page and the list.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void TfmCashControl::TCPConnection()
{
    // Takes connections until none is pending, so several that arrived together are handled in one
    // call.
    while (QTcpSocket *socket = FTCPServer->nextPendingConnection()) {
        // Clients over the limit are closed before any handler is attached, so they never appear
        // in FClients and deliver no text.
        if (FClients.size() >= FLimits.MaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FClients.append(socket);
        socket->setReadBufferSize(ClientBuffer);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { TCPRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Takes the bytes that arrived just before the peer closed, which would be lost with
            // the socket. Deletion is deferred because the socket is still emitting this signal.
            TCPRead(socket);
            FClients.removeOne(socket);
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, so it is read now instead of
        // waiting for the next signal.
        TCPRead(socket);
    }
}

void TfmCashControl::TCPRead(QTcpSocket *socket)
{
    Guard([this, socket] {
        while (socket->bytesAvailable() > 0) {
            const QByteArray data = socket->read(MaxRead);
            // An empty read means failure or nothing to take; leaving here prevents an endless
            // loop.
            if (data.isEmpty())
                break;
            ServerData(data);
        }
    });
}

void TfmCashControl::UDPRead()
{
    // Cleared on entry, since this call may be the queued one; a later remainder can then queue
    // again.
    FUDPReadQueued = false;
    Guard([this] {
        for (int i = 0; i < DatagramsPerTurn && FUDPServer->hasPendingDatagrams(); ++i) {
            QByteArray data(MaxRead, Qt::Uninitialized);
            // A datagram is taken whole in one read, and what exceeds MaxRead is discarded by the
            // socket. An empty one gives size 0 and adds no line.
            const qint64 size = FUDPServer->readDatagram(data.data(), MaxRead);
            if (size < 0)
                break;
            data.resize(size);
            ServerData(data);
        }
    });
    // The rest after the window's other events.
    if (FUDPServer->hasPendingDatagrams() && !FUDPReadQueued) {
        // Qt does not repeat readyRead for datagrams left unread, so the page must call itself
        // again. The flag keeps at most one such call waiting, even if a signal runs this method
        // in between.
        FUDPReadQueued = true;
        QTimer::singleShot(0, this, &TfmCashControl::UDPRead);
    }
}
