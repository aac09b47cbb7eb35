/*
 * Speaks the data-block protocol over one blocking stream socket, TCP or Unix-domain. An answered
 * call builds its block, hands it to Exchange, which sends it and reads one reply block, and then
 * decodes the payload field by field in wire order. Replies are matched only by their order and
 * action code, so one call has to finish before the next starts. Ids flow from call to call:
 * CreateObject yields the object, GetID the dispid, and Invoke needs both.
 */
#include "support/client/DataBlockClient.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace DataBlock;
using Clock = std::chrono::steady_clock;

TDataBlockClient::~TDataBlockClient()
{
    Close();
}

void TDataBlockClient::Close()
{
    // The reset to -1 makes a repeated Close, such as the destructor's after an explicit one, do
    // nothing.
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

void TDataBlockClient::ConnectTcp(const QString &host, int port, const QString &from)
{
    // An earlier connection is dropped first, so it is gone even when the new connect fails.
    Close();
    QHostAddress a(host);
    if (a.isNull() || a.protocol() != QAbstractSocket::IPv4Protocol)
        throw EClientError(QStringLiteral("Not an IPv4 address: %1").arg(host));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(a.toIPv4Address());
    // The zeroed port lets the system pick a free local port when only the address is bound.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (!from.isEmpty()) {
        const QHostAddress f(from);
        if (f.protocol() != QAbstractSocket::IPv4Protocol)
            throw EClientError(QStringLiteral("Not an IPv4 address: %1").arg(from));
        local.sin_addr.s_addr = htonl(f.toIPv4Address());
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || (!from.isEmpty() && ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        || ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        // Saved before close, which may overwrite errno.
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw EClientError(QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    // Stored only after success, so IsOpen stays false when a connect raises.
    FFd = fd;
}

void TDataBlockClient::ConnectLocal(const QString &path)
{
    Close();
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    // The >= leaves room for the terminating zero, which the zeroed structure already holds: with
    // Linux's 108-byte sun_path the longest path is 107 bytes.
    if (size_t(p.size()) >= sizeof sa.sun_path)
        throw EClientError(QStringLiteral("Path too long"));
    std::memcpy(sa.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw EClientError(QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    FFd = fd;
}

void TDataBlockClient::SendRaw(const QByteArray &bytes)
{
    if (FFd < 0)
        throw EClientError(QStringLiteral("Not connected"));
    qsizetype sent = 0;
    // send may accept only part of the data, so the loop goes on from the first unsent byte.
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and end the test process instead of returning an error.
        const ssize_t n = ::send(FFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EClientError(QStringLiteral("send: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        sent += n;
    }
}

// Fills buf completely or returns false on timeout, end of stream or error. Bytes read before a
// failure are already taken from the stream.
bool TDataBlockClient::ReadExact(char *buf, qsizetype size)
{
    // One deadline covers the whole read, so a peer sending byte by byte can't stretch it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FTimeoutMs);
    qsizetype got = 0;
    while (got < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A remainder under one millisecond truncates to 0 and counts as expired. A negative value
        // must not reach poll, where it means waiting forever.
        if (left <= 0)
            return false;
        pollfd p{FFd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        const ssize_t n = ::recv(FFd, buf + got, size_t(size - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// Header and payload are two reads with a full timeout each, so the wait can last up to twice
// FTimeoutMs. When the payload read fails, sig and payload have already been changed.
bool TDataBlockClient::ReceiveBlock(uint32_t &sig, QByteArray &payload)
{
    if (FFd < 0)
        return false;
    char header[HeaderSize];
    if (!ReadExact(header, HeaderSize))
        return false;
    const THeader h = ParseHeader(header, 1 << 26);
    sig = h.Signature;
    payload.resize(h.Length);
    return ReadExact(payload.data(), h.Length);
}

// Reads and discards whatever still arrives, because the end of the stream shows up only after the
// pending data. A client that isn't connected counts as closed.
bool TDataBlockClient::WaitClosed(int timeoutMs)
{
    if (FFd < 0)
        return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{FFd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char b[256];
        const ssize_t n = ::recv(FFd, b, sizeof b, 0);
        if (n <= 0)
            return true; // end of stream or reset
    }
}

// Sends one request and returns the payload of its reply; a timeout is reported as a closed
// connection too.
QByteArray TDataBlockClient::Exchange(const QByteArray &block, uint8_t action)
{
    SendRaw(block);
    uint32_t sig = 0;
    QByteArray payload;
    if (!ReceiveBlock(sig, payload))
        throw EClientError(QStringLiteral("Connection closed"));
    // Tested before the action check, which would otherwise report the server's error as an
    // unexpected reply and lose its text.
    if (sig == (ResultSig | asError)) {
        TBlockReader r(payload);
        const QString text = r.GetStr();
        throw EClientError(text);
    }
    if (sig != (ResultSig | action))
        throw EClientError(QStringLiteral("Unexpected reply %1").arg(sig, 0, 16));
    return payload;
}

QByteArray TDataBlockClient::CreateObjectBlock(const QString &name)
{
    TBlockWriter w;
    w.PutStr(name);
    return MakeBlock(CallSig | asCreateObject, w.Data());
}

QByteArray TDataBlockClient::GetIDBlock(int obj, const QString &name)
{
    TBlockWriter w;
    w.PutI4(obj);
    w.PutStr(name);
    return MakeBlock(CallSig | asGetID, w.Data());
}

QByteArray TDataBlockClient::InvokeBlock(int obj, int dispid, int flags, const QList<TWireVariant> &args,
                                         bool expectResult, const QList<int> &named)
{
    TBlockWriter w;
    // Both counts precede the lists they describe: argument count, named count, named ids, then
    // the values.
    w.PutI4(obj);
    w.PutI4(dispid);
    w.PutI4(flags);
    w.PutBool(expectResult);
    w.PutI4(int32_t(args.size()));
    w.PutI4(int32_t(named.size()));
    for (int n : named)
        w.PutI4(n);
    for (qsizetype i = args.size() - 1; i >= 0; --i) // IDispatch order: last argument first
        w.Put(args[i]);
    return MakeBlock(CallSig | asInvoke, w.Data());
}

QByteArray TDataBlockClient::FreeObjectBlock(int obj)
{
    TBlockWriter w;
    w.PutI4(obj);
    return MakeBlock(CallSig | asFreeObject, w.Data());
}

int TDataBlockClient::CreateObject(const QString &name)
{
    TBlockReader r(Exchange(CreateObjectBlock(name), asCreateObject));
    const TWireVariant v = r.Get();
    r.ExpectEnd();
    // Either tag is accepted, since the object id is read from Int in both cases.
    if (v.Tag != VT_DISPATCH && v.Tag != VT_I4)
        throw EClientError(QStringLiteral("Unexpected create reply"));
    return int(v.Int);
}

int32_t TDataBlockClient::GetID(int obj, const QString &name, int &dispid)
{
    TBlockReader r(Exchange(GetIDBlock(obj, name), asGetID));
    const int32_t hr = r.GetInt();
    // The dispid is in the reply only on success; otherwise the caller's variable keeps its value.
    if (hr == 0)
        dispid = r.GetInt();
    r.ExpectEnd();
    return hr;
}

int TDataBlockClient::GetID(int obj, const QString &name)
{
    int dispid = 0;
    const int32_t hr = GetID(obj, name, dispid);
    if (hr != 0)
        throw EClientError(QStringLiteral("Method '%1' not supported by automation object").arg(name));
    return dispid;
}

TDataBlockClient::TInvokeResult TDataBlockClient::Invoke(int obj, int dispid, int flags,
                                                         const QList<TWireVariant> &args, bool expectResult,
                                                         const QList<int> &named)
{
    TBlockReader r(Exchange(InvokeBlock(obj, dispid, flags, args, expectResult, named), asInvoke));
    TInvokeResult res;
    res.HResult = r.GetInt();
    // 0x80020009 is DISP_E_EXCEPTION, and only then do an error code and a text follow. The cast
    // is needed because HResult is signed and holds this value as a negative number.
    if (uint32_t(res.HResult) == 0x80020009u) {
        res.SCode = r.GetInt();
        res.Description = r.GetStr();
    }
    // By-reference values come back in wire order, last argument first: for (a, &b, &c), ByRef[0]
    // is c and ByRef[1] is b. They are read whatever HResult says, as is the result below.
    for (qsizetype i = args.size() - 1; i >= 0; --i)
        if (args[i].IsByRef())
            res.ByRef.append(r.Get());
    if (expectResult) {
        res.Result = r.Get();
        res.HasResult = true;
    }
    r.ExpectEnd();
    return res;
}

TDataBlockClient::TInvokeResult TDataBlockClient::Call(int obj, const QString &name,
                                                       const QList<TWireVariant> &args, int flags)
{
    const int dispid = GetID(obj, name);
    // Flags 1 is DISPATCH_METHOD and 2 is DISPATCH_PROPERTYGET. A plain call without arguments
    // sends 3, so the same name may be a method or a readable property.
    return Invoke(obj, dispid, args.isEmpty() && flags == 1 ? 3 : flags, args, true);
}

int TDataBlockClient::CallInt(int obj, const QString &name, const QList<TWireVariant> &args)
{
    const TInvokeResult r = Call(obj, name, args);
    if (r.HResult != 0)
        throw EClientError(QStringLiteral("%1 failed: %2 %3").arg(name).arg(uint32_t(r.HResult), 0, 16).arg(r.Description));
    return int(r.Result.Int);
}

QString TDataBlockClient::CallStr(int obj, const QString &name, const QList<TWireVariant> &args)
{
    const TInvokeResult r = Call(obj, name, args);
    if (r.HResult != 0)
        throw EClientError(QStringLiteral("%1 failed: %2 %3").arg(name).arg(uint32_t(r.HResult), 0, 16).arg(r.Description));
    return r.Result.Str;
}

void TDataBlockClient::PutProperty(int obj, const QString &name, const TWireVariant &value)
{
    const int dispid = GetID(obj, name);
    // 4 is DISPATCH_PROPERTYPUT, and -3 is DISPID_PROPERTYPUT, the named id that COM requires for
    // the new value.
    const TInvokeResult r = Invoke(obj, dispid, 4, {value}, false, {-3});
    if (r.HResult != 0)
        throw EClientError(QStringLiteral("%1 put failed: %2").arg(name).arg(uint32_t(r.HResult), 0, 16));
}

void TDataBlockClient::FreeObject(int obj)
{
    // Goes around Exchange, which would wait for a reply until the timeout.
    SendRaw(FreeObjectBlock(obj)); // never answered
}

QStringList TDataBlockClient::GetServers(uint8_t action)
{
    TBlockReader r(Exchange(MakeBlock(CallSig | action, {}), action));
    const TWireVariant v = r.Get();
    r.ExpectEnd();
    QStringList names;
    for (const TWireVariant &item : v.Items)
        names.append(item.Str);
    return names;
}
