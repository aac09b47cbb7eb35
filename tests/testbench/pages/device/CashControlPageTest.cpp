/*
 * Drives the cash control page through real loopback sockets: a test sets the radio buttons, port
 * box and check boxes, presses Open, sends bytes and waits in the event loop until the memo and
 * the line count show them. The page and the test sockets share one thread, so nothing arrives
 * unless that loop runs. Open has to succeed before anything is sent, and limits are stored before
 * the port is opened. The two plain tests at the level of functions check port parsing and line
 * counting without a page.
 */
#include <QFile>
#include <QRadioButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuCashControl.h"

namespace {

// A port no one uses now for either protocol: a free TCP port can still be
// bound for UDP by a parallel test.
int FreePort()
{
    // The system picks a free TCP port, then the same number is tried for UDP. DontShareAddress
    // makes the bind fail instead of sharing a port that is already taken. Both sockets close on
    // return, which frees the port for the page.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        // With port 0 a refused listen is not about one busy number, so another attempt would not
        // help and the loop ends in the throw.
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            break;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort(), QAbstractSocket::DontShareAddress))
            return tcp.serverPort();
    }
    throw std::runtime_error("no free port");
}

class CashControlPageTest : public PageTest
{
protected:
    // Opens the page's server on a free port and returns it; another process
    // may take the probed port before the page binds it, so a refused open
    // is tried again on a new port.
    int Open(bool tcp)
    {
        (tcp ? page.rbTCP : page.rbUDP)->setChecked(true);
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int port = FreePort();
            page.edtPort->setText(QString::number(port));
            // Drops the messages of refused attempts, so a test that expects no messages is not
            // upset by a retry.
            answers.Clear();
            Click(page.btnOpenPort);
            // A disabled Open button is the sign of success; after a refused open it stays
            // enabled.
            if (!page.btnOpenPort->isEnabled())
                return port;
        }
        // An ASSERT cannot be used in a function that returns a value, so the failure is only
        // recorded and the caller gets 0. The UDP test therefore checks the button again before it
        // sends.
        ADD_FAILURE() << "the page opened no port";
        return 0;
    }

    int Count() const { return page.lblLineCount->text().toInt(); }
    QString Text() const { return page.Memo->toPlainText(); }

    void SendDatagrams(int port, const QList<QByteArray> &datagrams)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        for (const QByteArray &d : datagrams)
            ASSERT_EQ(sender.writeDatagram(d, QHostAddress::LocalHost, quint16(port)), d.size());
    }

    // The page is a fixture member and exists before the test body runs, so a limit stored here
    // takes effect only because the page reads it later than its construction.
    static void SetLimit(const char *name, int value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
        reg.WriteInteger(QString::fromLatin1(name), value);
    }

    // Uses the same loopback address that FreePort probes and the clients send to.
    TfmCashControl page{nullptr, QHostAddress(QHostAddress::LocalHost)};
    QUdpSocket sender;
};

TEST_F(CashControlPageTest, ArrivalsOverUdp)
{
    // Lines are counted per datagram: "ABC" and "DEF" join into one memo line but count as 2. In
    // "\r\r\n\n" the endings are \r, \r\n and \n, which gives 3. One page serves all cases, so
    // each expected count also needs the counter to start again with a new open.
    const struct
    {
        const char *name;
        QList<QByteArray> datagrams;
        bool cp866;
        bool show;
        QString memo;
        int count;
    } cases[] = {
        {"two arrivals, one line", {"ABC", "DEF"}, true, true, "ABCDEF", 2},
        {"line ends", {"a\r\nb\nc"}, true, true, "a\nb\nc", 3},
        {"empty lines count", {"\r\r\n\n"}, false, true, "\n\n\n", 3},
        {"code page 866", {"\x8F\xE0\xA8\xA2\xA5\xE2"}, true, true, "Привет", 1},
        {"866 box drawing", {"\xB3"}, true, true, "?", 1},
        {"taken as 1251", {"\xCF\xF0\xE8\xE2\xE5\xF2"}, false, true, "Привет", 1},
        {"not shown", {"x\ny", "z"}, true, false, "kept", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The marker stays in place only for the hidden case, where it must survive the arrivals
        // although their 3 lines are counted.
        page.Memo->setPlainText(QStringLiteral("kept"));
        if (c.show)
            page.Memo->clear();
        page.chbCP866->setChecked(c.cp866);
        page.chbShowData->setChecked(c.show);
        const int port = Open(false);
        ASSERT_FALSE(page.btnOpenPort->isEnabled());
        SendDatagrams(port, c.datagrams);
        // The label keeps the last count until data arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.FLineCount >= c.count; }));
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(Text(), c.memo);
        Click(page.btnClosePort);
    }
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(CashControlPageTest, TcpClientTextReachesTheMemoAsSent)
{
    page.chbCP866->setChecked(false);
    const int port = Open(true);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(5000));
    QByteArray sent;
    for (int i = 0; i < 300; ++i)
        sent += "line " + QByteArray::number(i) + "\r\n";
    client.write(sent);
    // Starts sending at once; whatever the socket does not take yet goes out while the waits below
    // run the event loop.
    client.flush();
    // The text is plain ASCII, so Latin-1 and code page 1251 decode it alike. The memo has to show
    // one break per \r\n even when the two bytes come in different reads.
    QString expected = QString::fromLatin1(sent);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text() == expected; }));
    EXPECT_EQ(Text(), expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() >= 300; }));
    EXPECT_GE(Count(), 300); // a read may split a line end
}

TEST_F(CashControlPageTest, ClosePortClosesBothWhicheverWasOpen)
{
    for (bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "TCP" : "UDP");
        const int port = Open(tcp);
        ASSERT_TRUE(tcp ? page.FTCPServer->isListening() : page.FUDPServer->state() == QAbstractSocket::BoundState);
        QTcpSocket client;
        if (tcp) {
            client.connectToHost(QHostAddress::LocalHost, quint16(port));
            ASSERT_TRUE(client.waitForConnected(5000));
            // The client is connected as soon as the system completes the handshake, which may be
            // before the page has accepted it. Without this wait the close could find no client to
            // drop.
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.ClientCount() == 1; }));
        }
        Click(page.btnClosePort);
        EXPECT_FALSE(page.FTCPServer->isListening());
        EXPECT_EQ(page.FUDPServer->state(), QAbstractSocket::UnconnectedState);
        EXPECT_EQ(page.ClientCount(), 0);
        EXPECT_TRUE(page.btnOpenPort->isEnabled());
        EXPECT_FALSE(page.btnClosePort->isEnabled());
        if (tcp) {
            // The client learns of the close only through its own socket events, so its state is
            // waited for.
            EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
        }
        // The port is free again.
        QUdpSocket udp;
        QTcpServer server;
        EXPECT_TRUE(tcp ? server.listen(QHostAddress::LocalHost, quint16(port))
                        : udp.bind(QHostAddress::LocalHost, quint16(port), QAbstractSocket::DontShareAddress));
    }
}

TEST_F(CashControlPageTest, PortsThatCannotBeOpenedGiveTheSocketError)
{
    // Both sockets live until the end of the test and keep their ports busy for the first two
    // cases.
    QTcpServer busyTcp;
    ASSERT_TRUE(busyTcp.listen(QHostAddress::LocalHost, 0));
    QUdpSocket busyUdp;
    ASSERT_TRUE(busyUdp.bind(QHostAddress::LocalHost, 0));
    const struct
    {
        bool tcp;
        QString port;
        QString text; // a part of the message
    } cases[] = {
        {true, QString::number(busyTcp.serverPort()), "in use"},
        {false, QString::number(busyUdp.localPort()), "in use"},
        {true, "no-such-service", "no-such-service"},
        {false, "no-such-service", "no-such-service"},
        {true, "70000", "70000"},
        {true, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        answers.Clear();
        (c.tcp ? page.rbTCP : page.rbUDP)->setChecked(true);
        page.edtPort->setText(c.port);
        Click(page.btnOpenPort);
        // Fatal, because Last needs a message to return. The list is cleared per case, so the one
        // message belongs to this click.
        ASSERT_EQ(answers.Count(), 1);
        EXPECT_TRUE(answers.Last().text.contains(c.text)) << answers.Last().text.toStdString();
        EXPECT_TRUE(page.btnOpenPort->isEnabled());
        EXPECT_FALSE(page.btnClosePort->isEnabled());
    }
}

TEST(CashControlPort, NumbersAndServiceNames)
{
    EXPECT_EQ(CashControlPort(QStringLiteral("4000"), "tcp"), 4000);
    EXPECT_EQ(CashControlPort(QStringLiteral("65535"), "udp"), 65535);
    // Resolved only: a port below 1024 needs privileges to listen on.
    EXPECT_EQ(CashControlPort(QStringLiteral("echo"), "tcp"), 7);
    // Needs a service table on the machine that lists echo for both protocols.
    EXPECT_EQ(CashControlPort(QStringLiteral("echo"), "udp"), 7);
    // 65536 and -1 lie just outside the port range; a leading blank is not trimmed, and digits
    // followed by a letter are not cut to 12.
    for (const char *bad : {"65536", "-1", " 4000", "12a", ""})
        EXPECT_THROW(CashControlPort(QString::fromLatin1(bad), "tcp"), Exception) << bad;
}

TEST(CashControlLines, CountsEveryEnding)
{
    // \r\n is one ending but \n\r is two. A last line without an ending counts, while an ending at
    // the very end opens no further line: "a\n" is 1 and "a\r\nb" is 2.
    const struct
    {
        const char *text;
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"\r\n\r\n", 2}, {"\n\r", 2}, {"a\rb\nc\r\n", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(CountLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST_F(CashControlPageTest, FloodStaysWithinBothCaps)
{
    SetLimit("CashControlMaxClients", 2);
    SetLimit("CashControlMaxText", 1000);
    page.chbCP866->setChecked(false);
    const int port = Open(true);

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(clients.back()->waitForConnected(5000));
        // The first two are accepted one by one, so clients 0 and 1 are surely the ones that stay,
        // and the writes below rely on that. The later four still connect, since the system
        // completes the handshake before the page can refuse them.
        if (i < 2) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.ClientCount() == i + 1; }));
        }
    }
    // The ones beyond the cap are closed at once.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (size_t i = 2; i < clients.size(); ++i)
            if (clients[i]->state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    }));
    EXPECT_EQ(page.ClientCount(), 2);

    const QByteArray chunk = QByteArray("0123456789ABCDE\n").repeated(256); // 4 KiB, 256 lines
    // 64 chunks of 256 lines make 16384 lines, 32 chunks from each client.
    constexpr int chunks = 64;
    for (int i = 0; i < chunks; ++i)
        clients[i % 2]->write(chunk);
    // The count covers every line received, although the memo keeps at most 1000 characters of
    // them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == chunks * 256; }, 20000)) << Count();
    // A text document counts one extra character for its final paragraph, hence the 1.
    EXPECT_LE(page.Memo->document()->characterCount() - 1, 1000);
    // Trimming takes the oldest text, so the newest line is still whole at the end.
    EXPECT_TRUE(Text().endsWith(QStringLiteral("0123456789ABCDE\n")));
    EXPECT_EQ(page.ClientCount(), 2);
}

TEST_F(CashControlPageTest, SavedFileIsTheMemoIn1251)
{
    page.Memo->setPlainText(QStringLiteral("ab\nПривет"));
    // The process id keeps test processes running in parallel from writing the same file.
    const QString path = QDir::temp().filePath(QStringLiteral("CashControl-%1.txt").arg(QCoreApplication::applicationPid()));
    // The answer is queued first because the dialog asks for it during the click.
    answers.PushFile(path);
    Click(ButtonByName(&page, "btnSaveData"));
    const Dialogs::DialogRequest request = answers.Last();
    EXPECT_EQ(request.kind, Dialogs::DialogKind::SaveFile);
    EXPECT_EQ(request.fileName, QStringLiteral("CashControl"));
    EXPECT_EQ(request.defaultExt, QStringLiteral("txt"));
    EXPECT_EQ(request.filter, QStringLiteral("Текстовый файл (*.txt)|*.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each memo line is written with \r\n, the last one too, and each Cyrillic letter becomes one
    // byte.
    EXPECT_EQ(file.readAll(), QByteArray("ab\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n"));
    // Closed first, since some platforms refuse to remove an open file.
    file.close();
    QFile::remove(path);

    Click(ButtonByName(&page, "btnClear"));
    EXPECT_EQ(Text(), QString());
}

} // namespace
