/*
 * Carries out one client's calls on a printer port that other clients may share, and keeps the
 * outcome of the last call for later reading. Calls that touch the port link or the result hold
 * FCallCS throughout; the identity fields have a lock of their own, so they can be read while a
 * long exchange runs. Port work goes through FPortLink, which GetPort creates or replaces, and
 * outcomes are stored by SetResult. OpenPort, ClosePort and SendData turn exceptions into result
 * codes, while the check, lock and unlock calls let them through to the caller. Lock, check or
 * open calls for another port number move the client to that port.
 */
#include "server/com/Zelmo.h"

#include <QByteArray>

#include <atomic>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "shared/DriverError.h"
#include "shared/VersionInfo.h"

namespace {

// Incremented before use, so the first object gets 1 and the 0 that AdminUnlockPort passes is not
// a number given out at the start. Atomic because objects may be constructed on several threads at
// once.
std::atomic<int> GLastClientID{0};

// Holds a port's exchange lock for one scope.
class TPortExchange
{
public:
    // The port is not owned: it must outlive the scope, which here means FPortLink may not be
    // reset while an exchange object exists.
    explicit TPortExchange(TPrinterPort *port) : FPort(port) { FPort->Lock(); }
    ~TPortExchange() { FPort->Unlock(); }
    TPortExchange(const TPortExchange &) = delete;
    TPortExchange &operator=(const TPortExchange &) = delete;

private:
    TPrinterPort *FPort;
};

// Gives 0 to 15, or -1 for anything else, so callers must test before shifting. 'b' and 'B' both
// give 1 + 10 = 11.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

TZelmo::TZelmo()
    : FID(++GLastClientID),
      FPortsLink(std::make_unique<TPrinterPortsLink>()),
      FClientsLink(std::make_unique<TClientsLink>())
{
}

// FCallCS is recursive, so UnlockPort and ClosePort can take it again below. Exceptions are
// swallowed because one leaving a destructor would end the process.
TZelmo::~TZelmo()
{
    std::lock_guard call(FCallCS);
    try {
        UnlockPort();
        ClosePort();
    } catch (...) {
    }
    // Must come before FClientsLink is reset, since Clients() reads the list through that link.
    Clients()->Remove(this);
    FPortLink.reset();
    FPortsLink.reset();
    FClientsLink.reset();
}

uint32_t TZelmo::AppPID() const
{
    std::lock_guard lock(FIdentityCS);
    return FAppPID;
}

QString TZelmo::AppName() const
{
    std::lock_guard lock(FIdentityCS);
    return FAppName;
}

QString TZelmo::CompName() const
{
    std::lock_guard lock(FIdentityCS);
    return FCompName;
}

// The list lock is held around the search so that the position comes from a list that does not
// change under it.
int TZelmo::Index() const
{
    TClients *clients = Clients();
    clients->Lock();
    const int index = clients->IndexOf(this);
    clients->Unlock();
    return index;
}

TPrinterPort *TZelmo::Port() const
{
    std::lock_guard call(FCallCS);
    return FPortLink ? FPortLink->Port() : nullptr;
}

// Copies the whole identity under one lock, so a Connect on another thread cannot produce a record
// with the new process number and the old names.
TLockerRec TZelmo::Locker() const
{
    std::lock_guard lock(FIdentityCS);
    return {FID, FAppPID, FAppName, FCompName};
}

// A link to another port number is dropped first: the old port is neither
// unlocked nor closed, it goes with its last link.
TPrinterPort *TZelmo::GetPort(int PortNumber)
{
    if (FPortLink && FPortLink->Port()->PortNumber() != PortNumber)
        FPortLink.reset();
    // FProtocolType counts only here, when a link is made. A call for the port already linked
    // reuses the link as it is.
    if (!FPortLink)
        FPortLink = std::make_unique<TPrinterPortLink>(PortNumber, FProtocolType);
    return FPortLink->Port();
}

// Code and text are set together and the code is handed back, so callers can end with a single
// return and ResultDescription matches ResultCode.
int TZelmo::SetResult(int Code, const QString &Text)
{
    FResultCode = Code;
    FResultDescription = Text;
    return Code;
}

int TZelmo::ClearResult()
{
    return SetResult(0, SNoErrors());
}

// Tells the refused client who is in the way: a holder "Shop" with process 42 on PC1 adds "
// PC1.42.'Shop'" to the localized text.
int TZelmo::LockedResult(const TLockerRec &Holder)
{
    // One arg() call: a "%1" inside a client's names must stay literal.
    return SetResult(E_PORTLOCKED, SPortLocked()
                                       + QStringLiteral(" %1.%2.'%3'")
                                             .arg(Holder.CompName, QString::number(Holder.AppPID),
                                                  Holder.AppName));
}

// A driver error brings its own code and text; other exceptions keep their message but share
// E_UNKNOWN.
int TZelmo::HandleException(const Exception &E)
{
    if (auto *d = dynamic_cast<const EDriverError *>(&E))
        return SetResult(d->ErrorCode(), d->WideMessage());
    return SetResult(E_UNKNOWN, E.Message());
}

int TZelmo::HandleException(int Code, const QString &Message)
{
    return SetResult(Code, Message);
}

// Uses the existing link and not GetPort, so that closing does not create a link first. The port
// is told which client is leaving through FID.
void TZelmo::CloseOwnPort()
{
    if (FPortLink)
        FPortLink->Port()->ClosePort(FID);
}

int TZelmo::OpenPort(int PortNumber, int BaudRate, int Timeout)
{
    std::lock_guard call(FCallCS);
    try {
        TPrinterPort *port = GetPort(PortNumber);
        // Taken before Opened is tested and held until the port is open, so that another client
        // going through here cannot open it between the test and the settings.
        TPortExchange exchange(port);
        // An open port keeps the rate and timeout of whoever opened it.
        if (!port->Opened()) {
            port->SetBaudRate(BaudRate);
            port->SetTimeout(Timeout);
        }
        port->OpenPort(FID);
        return ClearResult();
    } catch (const Exception &e) {
        // The exchange lock is already released here, as unwinding precedes the handler. A second
        // failure during this cleanup is dropped so that the client gets the error that stopped
        // the opening.
        try {
            CloseOwnPort();
        } catch (...) {
        }
        return HandleException(e);
    } catch (const std::exception &e) {
        try {
            CloseOwnPort();
        } catch (...) {
        }
        return HandleException(E_UNKNOWN, QString::fromLocal8Bit(e.what()));
    }
}

int TZelmo::ClosePort()
{
    std::lock_guard call(FCallCS);
    try {
        CloseOwnPort();
        return ClearResult();
    } catch (const Exception &e) {
        return HandleException(e);
    } catch (const std::exception &e) {
        return HandleException(E_UNKNOWN, QString::fromLocal8Bit(e.what()));
    }
}

QByteArray TZelmo::HexToData(const QString &Text)
{
    // Integer division drops an odd last character: "1F3" gives a count of 1 and the single byte
    // 0x1F. Empty text gives an empty array.
    const qsizetype count = Text.size() / 2;
    QByteArray data(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const int hi = HexDigit(Text[2 * i]);
        const int lo = HexDigit(Text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw Exception(QStringLiteral("Неверный формат данных"));
        // For "1F" the digits 1 and 15 combine to 16 + 15 = 31.
        data[i] = char((hi << 4) | lo);
    }
    return data;
}

QString TZelmo::DataToHex(const QByteArray &Data)
{
    return QString::fromLatin1(Data.toHex());
}

// Returns the answer as hex and the outcome through ResultCode. Without a linked port nothing is
// sent: the answer is empty and the code is the 0 just set by ClearResult.
QString TZelmo::SendData(int CmdTimeout, const QString &TxData, int &ResultCode)
{
    std::lock_guard call(FCallCS);
    ResultCode = ClearResult();
    if (!FPortLink)
        return QString();
    try {
        const QByteArray data = HexToData(TxData);
        TPrinterPort *port = FPortLink->Port();
        port->OpenPort(FID);
        TPortExchange exchange(port);
        // The port takes the timeout unsigned: a negative one is a long wait.
        port->SendData(uint32_t(CmdTimeout), data);
        // Answer, raw strings and result belong to the shared port, so they are copied while the
        // exchange lock is still held; after it another client's exchange could replace them. If
        // an exception comes earlier, FRawAnswer and FRawTxData still hold the previous exchange.
        const QString answer = DataToHex(port->Answer());
        FRawAnswer = DataToHex(port->RawAnswer());
        FRawTxData = DataToHex(port->RawTxData());
        ResultCode = SetResult(port->ResultCode(), port->ResultDescription());
        return answer;
    } catch (const Exception &e) {
        ResultCode = HandleException(e);
    } catch (const std::exception &e) {
        ResultCode = HandleException(E_UNKNOWN, QString::fromLocal8Bit(e.what()));
    }
    return QString();
}

QString TZelmo::FileVersion()
{
    return GetFileVersionInfoStr();
}

QString TZelmo::ResultDescription()
{
    std::lock_guard call(FCallCS);
    return FResultDescription;
}

int TZelmo::ResultCode()
{
    std::lock_guard call(FCallCS);
    return FResultCode;
}

// Exceptions are not caught here. They reach ZelmoDispatch::Invoke, which reports
// DISP_E_EXCEPTION, and the stored result stays that of the earlier call.
int TZelmo::OpenCheck(int PortNumber, int Password)
{
    std::lock_guard call(FCallCS);
    GetPort(PortNumber)->OpenCheck(Password);
    return ClearResult();
}

int TZelmo::CloseCheck(int PortNumber)
{
    std::lock_guard call(FCallCS);
    GetPort(PortNumber)->CloseCheck();
    return ClearResult();
}

int TZelmo::Connect(int AAppPID, const QString &AAppName, const QString &ACompName)
{
    std::lock_guard call(FCallCS);
    {
        std::lock_guard lock(FIdentityCS);
        FAppPID = uint32_t(AAppPID);
        FAppName = AAppName;
        FCompName = ACompName;
    }
    // Done after the identity lock is released, so a thread that holds the list lock while reading
    // a client's names cannot deadlock with this call. The identity is complete by the time the
    // client is listed.
    Clients()->Add(this);
    return ClearResult();
}

QString TZelmo::GetComputerName()
{
    // Zero-filled and passed one byte short, so the name is terminated even if gethostname cuts
    // it.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return QString();
    QString host = QString::fromLocal8Bit(name);
    host = host.left(host.indexOf(u'.') < 0 ? host.size() : host.indexOf(u'.'));
    // A host "cash-desk-number-7.shop" loses its domain above and is then cut to 15 characters:
    // "CASH-DESK-NUMBE".
    return host.left(15).toUpper();
}

// Links to the port first, which may drop the link to another one. A refusal is not an exception:
// TryLock reports the holder, and its names go into the result text.
int TZelmo::LockPort(int PortNumber)
{
    std::lock_guard call(FCallCS);
    const TLockerRec locker = Locker();
    TLockerRec holder;
    if (GetPort(PortNumber)->TryLock(locker, holder))
        return ClearResult();
    return LockedResult(holder);
}

// Having no link counts as success, which lets the destructor call this unconditionally. The lock
// is given up under this client's own FID.
int TZelmo::UnlockPort()
{
    std::lock_guard call(FCallCS);
    if (!FPortLink)
        return ClearResult();
    TLockerRec holder;
    if (FPortLink->Port()->TryUnlock(FID, holder))
        return ClearResult();
    return LockedResult(holder);
}

int TZelmo::AdminUnlockPort(int PortNumber)
{
    std::lock_guard call(FCallCS);
    // Looks the port up in the shared list and not through GetPort, so the caller's own link stays
    // and no port is created. The list lock keeps the found port in place until it is unlocked; an
    // unknown number is simply a success.
    TPrinterPorts *ports = FPortsLink->Ports();
    ports->Lock();
    if (TPrinterPort *port = ports->ItemByPortNumber(PortNumber))
        port->UnlockPort(0);
    ports->Unlock();
    return ClearResult();
}

int TZelmo::AdminUnlockPorts()
{
    std::lock_guard call(FCallCS);
    FPortsLink->Ports()->UnlockAll();
    return ClearResult();
}

int TZelmo::ProtocolType()
{
    std::lock_guard call(FCallCS);
    return FProtocolType;
}

void TZelmo::SetProtocolType(int Value)
{
    std::lock_guard call(FCallCS);
    // An existing link is left alone: the value takes effect when GetPort next creates one.
    FProtocolType = Value;
}

QString TZelmo::RawAnswer()
{
    std::lock_guard call(FCallCS);
    return FRawAnswer;
}

QString TZelmo::RawTxData()
{
    std::lock_guard call(FCallCS);
    return FRawTxData;
}
