// Every exchange, however it ends, waits for its last write to leave the
// port before it returns: protocol 1's final ACK above all.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/Exceptions.h"
#include "server/protocols/PrinterProtocol1.h"
#include "server/protocols/PrinterProtocol2.h"
#include "server/protocols/PrinterProtocol3.h"
#include "support/server/FakeSerialPort.h"

namespace {

// One exchange: the protocol to use, what the device says to each write, and whether Send is
// expected to succeed.
struct TCase
{
    const char *name;
    // Makes the protocol on the given port, so one loop can run all three kinds.
    std::function<std::unique_ptr<IPrinterProtocol>(const ISerialPortPtr &, TConnectionParams *)> make;
    // The device's reply to the n-th write; an empty reply is silence.
    QList<QByteArray> replies;
    bool succeeds;
};

template <class T>
std::unique_ptr<IPrinterProtocol> Make(const ISerialPortPtr &port, TConnectionParams *params)
{
    return std::make_unique<T>(port, params);
}

// Wraps an answer given in hex into a protocol 1 frame, using the protocol's own encoder. Encoding
// needs no port or parameters, hence the nulls.
QByteArray Frame1(const char *hex)
{
    return TPrinterProtocol(nullptr, nullptr).Encode(QByteArray::fromHex(hex));
}

} // namespace

TEST(DrainTest, LastWriteHasLeftThePortWhenTheExchangeReturns)
{
    const QByteArray NAK = QByteArray::fromHex("15"), ACK = QByteArray::fromHex("06");
    // In the first case the first write gets NAK and the second gets ACK with the answer frame in
    // one piece. In the second case an old answer comes first, the next write meets silence, and
    // only then does the same NAK and answer follow.
    const TCase cases[] = {
        {"protocol 1, answer acknowledged", Make<TPrinterProtocol>, {NAK, ACK + Frame1("FC00")}, true},
        {"protocol 1, old answer dropped first", Make<TPrinterProtocol>,
         {ACK + Frame1("1100"), {}, NAK, ACK + Frame1("FC00")}, true},
        {"protocol 1, silent device", Make<TPrinterProtocol>, {}, false},
        {"protocol 1, frame refused", Make<TPrinterProtocol>, {NAK, NAK, NAK, NAK, NAK}, false},
        {"protocol 2, silent device", Make<TPrinterProtocol2>, {}, false},
        {"protocol 3, protocol select refused", Make<TPrinterProtocol3>, {}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TConnectionParams params;
        // Short, like the command's timeout below, so the silent cases end soon.
        params.Timeout = 50;
        auto port = std::make_shared<TFakeSerialPort>();
        port->Open();
        // A copy, because the handler takes replies off the list as they are used.
        QList<QByteArray> replies = c.replies;
        // Once the list is empty, further writes get no reply, so an empty list is a silent device
        // from the start.
        port->OnWrite = [&](const QByteArray &) {
            if (!replies.isEmpty())
                port->Feed(replies.takeFirst());
        };
        const auto protocol = c.make(port, &params);
        TCommandRec cmd;
        cmd.Command = QByteArray::fromHex("FC");
        cmd.Timeout = 100;
        bool ok = true;
        try {
            protocol->Send(cmd);
        } catch (const Exception &) {
            // An expected outcome for the cases that fail; the drain is checked for them just the
            // same.
            ok = false;
        }
        EXPECT_EQ(ok, c.succeeds);
        ASSERT_FALSE(port->Calls.isEmpty());
        // Being the last call, it also shows that nothing was written after it.
        EXPECT_EQ(port->Calls.last(), QStringLiteral("Drain"));
        // Only a successful exchange, all of them protocol 1 here, must end with an ACK for the
        // answer.
        if (c.succeeds) {
            EXPECT_EQ(port->Writes.last(), ACK);
        }
    }
}
