/*
 * Shares COM ports among clients: a TPrinterPortLink finds or creates the port of its number, and
 * the port is deleted with its last link. On the port a client takes the lock, runs exchanges
 * through SendData and reads the results left in FCommand. With AutoPortClose set, a timer that
 * SendData restarts frees the lock of a holder gone quiet, and may first cancel an open receipt on
 * a separate thread. Links are made and dropped under the list's lock, so neither a timer event
 * nor the change handler may wait for it.
 */
#include "server/ports/PrinterPorts.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "server/ports/ComPort.h"
#include "server/ports/ServerSettings.h"
#include "server/ports/untTimer.h"
#include "server/protocols/PrinterProtocolFactory.h"

namespace {

// Guards the single instance; taken before the list's own lock.
std::mutex GInstanceCS;
TPrinterPorts *GInstance = nullptr;
std::atomic<int> GLastPortID{0};

// Builds a five-byte command: the code, then the password with its low byte first. Code 0x11 with
// password 30 gives 11 1E 00 00 00.
QByteArray PasswordCommand(uint8_t code, int32_t password)
{
    QByteArray cmd(1, char(code));
    const uint32_t p = uint32_t(password);
    for (int i = 0; i < 4; ++i)
        cmd.append(char((p >> (8 * i)) & 0xFF));
    return cmd;
}

} // namespace

// ---------------------------------------------------------------- list

TPrinterPorts *GetPrinterPorts()
{
    std::lock_guard lock(GInstanceCS);
    if (!GInstance)
        GInstance = new TPrinterPorts;
    return GInstance;
}

TPrinterPorts::~TPrinterPorts()
{
    std::lock_guard lock(FEventCS);
    FOnChange = nullptr;
}

TPrinterPort *TPrinterPorts::Add(int PortNumber, int AProtocolType)
{
    std::lock_guard lock(FCS);
    return new TPrinterPort(this, PortNumber, AProtocolType);
}

// The lock taken here ends with the search. Only the caller's own hold on it keeps another
// client's last link from deleting the port that was found.
TPrinterPort *TPrinterPorts::ItemByID(int ID) const
{
    std::lock_guard lock(FCS);
    for (TPrinterPort *p : FList)
        if (p->ID() == ID)
            return p;
    return nullptr;
}

TPrinterPort *TPrinterPorts::ItemByPortNumber(int Value) const
{
    std::lock_guard lock(FCS);
    for (TPrinterPort *p : FList)
        if (p->PortNumber() == Value)
            return p;
    return nullptr;
}

void TPrinterPorts::UpdateTimers()
{
    std::lock_guard lock(FCS);
    for (TPrinterPort *p : FList)
        p->UpdateTimer();
}

void TPrinterPorts::UnlockAll()
{
    std::lock_guard lock(FCS);
    for (TPrinterPort *p : FList)
        p->UnlockPort(0);
}

TPrinterPorts::TListEvent TPrinterPorts::OnChange() const
{
    std::lock_guard lock(FEventCS);
    return FOnChange;
}

void TPrinterPorts::SetOnChange(TListEvent Value)
{
    std::lock_guard lock(FEventCS);
    FOnChange = std::move(Value);
}

void TPrinterPorts::Insert(TPrinterPort *port)
{
    std::lock_guard lock(FCS);
    FList.push_back(port);
    DoChange(port, ctInsert);
}

void TPrinterPorts::Remove(TPrinterPort *port)
{
    std::lock_guard lock(FCS);
    auto it = std::find(FList.begin(), FList.end(), port);
    if (it == FList.end())
        return;
    DoChange(port, ctRemove);
    FList.erase(it);
}

// The handler runs on the changing thread; it must not wait for the list
// (the main window posts a message).
void TPrinterPorts::DoChange(TPrinterPort *port, TChangeType changeType)
{
    TListEvent handler = OnChange();
    if (handler)
        handler(port, changeType);
}

TPrinterPortsLink::TPrinterPortsLink()
{
    // GInstanceCS stays held until this link is registered, or another thread's last link could
    // delete the list in between. It is not recursive, so the instance is created here and not
    // through GetPrinterPorts.
    std::lock_guard lock(GInstanceCS);
    if (!GInstance)
        GInstance = new TPrinterPorts;
    FOwner = GInstance;
    std::lock_guard listLock(FOwner->FCS);
    FOwner->FLinks.push_back(this);
}

TPrinterPortsLink::~TPrinterPortsLink()
{
    std::lock_guard lock(GInstanceCS);
    bool last = false;
    {
        std::lock_guard listLock(FOwner->FCS);
        auto &links = FOwner->FLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
        last = links.empty() && FOwner->FList.empty();
    }
    // The inner block has released FCS by now; that mutex is a member of the list being deleted.
    if (last) {
        if (GInstance == FOwner)
            GInstance = nullptr;
        delete FOwner;
    }
}

TPrinterPortLink::TPrinterPortLink(int PortNumber, int AProtocolType)
{
    TPrinterPorts *ports = FPortsLink.Ports();
    // The lookup and the Add share one hold of the lock; otherwise two clients asking for the same
    // number could each create a port. An existing port keeps its protocol, and AProtocolType is
    // then ignored.
    std::lock_guard lock(ports->FCS);
    FOwner = ports->ItemByPortNumber(PortNumber);
    if (!FOwner)
        FOwner = ports->Add(PortNumber, AProtocolType);
    FOwner->FLinks.push_back(this);
}

TPrinterPortLink::~TPrinterPortLink()
{
    TPrinterPorts *ports = FPortsLink.Ports();
    std::lock_guard lock(ports->FCS);
    auto &links = FOwner->FLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (links.empty())
        delete FOwner;
}

// ---------------------------------------------------------------- port

TPrinterPort::TPrinterPort(TPrinterPorts *AOwner, int PortNumber, int AProtocolType)
    : FOwner(AOwner)
{
    FParams.ComNumber = PortNumber;
    FParams.ProtocolType = AProtocolType;
    FPort = std::make_shared<TComPort>(&FParams);
    FProtocol = GetProtocolFactory(AProtocolType).Instance(FPort, &FParams);
    FID = ++GLastPortID;
    FPortNumber = PortNumber;
    UpdateTimer();
    FOwner->Insert(this);
}

TPrinterPort::~TPrinterPort()
{
    // No timer event and no receipt cancel may outlive the port.
    FTimer.reset();
    // The timer went first, so no new expiry can start after this wait. FTimer is already null
    // here, so the expiry thread must not reach RestartTimer.
    WaitExpiry();
    {
        std::lock_guard lock(FCS);
        FPort->Close();
    }
    FOwner->Remove(this);
    FProtocol.reset();
    FPort.reset();
}

uint32_t TPrinterPort::AppPID() const
{
    std::lock_guard lock(FStateCS);
    return FAppPID;
}

QString TPrinterPort::AppName() const
{
    std::lock_guard lock(FStateCS);
    return FAppName;
}

QString TPrinterPort::CompName() const
{
    std::lock_guard lock(FStateCS);
    return FCompName;
}

bool TPrinterPort::Locked() const
{
    std::lock_guard lock(FStateCS);
    return FLocked;
}

int TPrinterPort::LockerID() const
{
    std::lock_guard lock(FStateCS);
    return FLockerID;
}

// The line's open state is atomic: the main window may look while an
// exchange runs.
bool TPrinterPort::Opened()
{
    return FPort->GetOpened();
}

bool TPrinterPort::CheckOpened() const
{
    std::lock_guard lock(FStateCS);
    return FCheckOpened;
}

void TPrinterPort::SetCheckOpened(bool Value)
{
    std::lock_guard lock(FStateCS);
    FCheckOpened = Value;
}

int TPrinterPort::Password() const
{
    std::lock_guard lock(FStateCS);
    return FPassword;
}

QByteArray TPrinterPort::Answer() const
{
    return FCommand.Answer;
}

int TPrinterPort::ResultCode() const
{
    const QByteArray &a = FCommand.Answer;
    // An answer beginning with FF has a two-byte command code, so its error is the third byte, not
    // the second: FF 01 05 gives 5, and so does 11 05. An answer too short to hold that byte gives
    // 0.
    if (!a.isEmpty() && uint8_t(a[0]) == 0xFF)
        return a.size() >= 3 ? uint8_t(a[2]) : 0;
    return a.size() >= 2 ? uint8_t(a[1]) : 0;
}

void TPrinterPort::OpenPort(int ClientID)
{
    NotifyActivity(ClientID);
    {
        std::lock_guard lock(FCS);
        FPort->Open();
    }
    FTimer->SetEnabled(ServerSettings.AutoPortClose);
}

void TPrinterPort::ClosePort(int ClientID)
{
    NotifyActivity(ClientID);
    CloseDevice();
}

// A port that someone still holds locked keeps its lock timer, so the lock
// is released even when another client closed the line.
void TPrinterPort::CloseDevice()
{
    {
        std::lock_guard lock(FCS);
        FPort->Close();
    }
    if (!Locked())
        FTimer->SetEnabled(false);
}

bool TPrinterPort::LockPort(const TLockerRec &ALocker)
{
    TLockerRec holder;
    return TryLock(ALocker, holder);
}

bool TPrinterPort::TryLock(const TLockerRec &ALocker, TLockerRec &Holder)
{
    {
        std::lock_guard lock(FStateCS);
        // The holder may lock again: its details are refreshed and the timer restarts. Locks are
        // not counted, so one unlock releases them however often they were taken.
        if (FLocked && FLockerID != ALocker.ID) {
            Holder = {FLockerID, FAppPID, FAppName, FCompName};
            return false;
        }
        FLocked = true;
        FLockerID = ALocker.ID;
        FAppPID = ALocker.AppPID;
        FAppName = ALocker.AppName;
        FCompName = ALocker.CompName;
    }
    // FStateCS is released before this and Changed: it is not recursive, and the handler may ask
    // for Locked or LockerID.
    RestartTimer();
    Changed();
    return true;
}

bool TPrinterPort::UnlockPort(int AID)
{
    {
        std::lock_guard lock(FStateCS);
        // FLockerID is 0 on an unlocked port, so a client number other than 0 is refused there
        // too, whereas TryUnlock reports success. An AID of 0 releases the lock of any holder.
        if (AID != FLockerID && AID != 0)
            return false;
        FLockerID = 0;
        FLocked = false;
    }
    Changed();
    return true;
}

bool TPrinterPort::TryUnlock(int AID, TLockerRec &Holder)
{
    {
        std::lock_guard lock(FStateCS);
        if (!FLocked)
            return true;
        if (AID != FLockerID && AID != 0) {
            Holder = {FLockerID, FAppPID, FAppName, FCompName};
            return false;
        }
        FLockerID = 0;
        FLocked = false;
    }
    Changed();
    return true;
}

void TPrinterPort::OpenCheck(int APassword)
{
    std::lock_guard lock(FStateCS);
    FCheckOpened = true;
    FPassword = APassword;
}

void TPrinterPort::CloseCheck()
{
    std::lock_guard lock(FStateCS);
    FCheckOpened = false;
}

void TPrinterPort::SendData(uint32_t CmdTimeout, const QByteArray &Data)
{
    std::lock_guard lock(FCS);
    RestartTimer();
    // Another client may have closed the line since this one opened it.
    if (!FPort->GetOpened())
        FPort->Open();
    // Timeout is signed: without the limit 4294967295 would turn into -1 instead of 2147483647.
    FCommand.Timeout = int32_t(std::min<uint32_t>(CmdTimeout, INT32_MAX));
    FCommand.Command = Data;
    FCommand.Answer.clear();
    FCommand.TxData.clear();
    FCommand.RxData.clear();
    FProtocol->Send(FCommand);
}

void TPrinterPort::Changed()
{
    FOwner->DoChange(this, ctChange);
}

// ---------------------------------------------------------------- lock timer

void TPrinterPort::UpdateTimer()
{
    if (!FTimer) {
        FTimer = std::make_unique<TTimer>();
        FTimer->SetOnTimer([this](TTimer *) { TimerExpired(); });
    }
    FTimer->SetInterval(uint32_t(std::max(0, ServerSettings.CloseTimeout.load())));
    FTimer->SetEnabled(ServerSettings.AutoPortClose);
}

void TPrinterPort::RestartTimer()
{
    // Enabling a timer that is already enabled does nothing, so it is switched off first; the stop
    // and start posted then begin the interval anew. A CloseTimeout of 0 leaves it stopped.
    FTimer->SetEnabled(false);
    UpdateTimer();
}

void TPrinterPort::NotifyActivity(int ClientID)
{
    bool holder;
    {
        std::lock_guard lock(FStateCS);
        holder = FLocked && FLockerID == ClientID;
    }
    if (holder)
        RestartTimer();
}

// On the window thread. A receipt cancel talks to the device, which may be
// slow or silent, so it runs on the port's expiry thread; a plain unlock
// happens here.
void TPrinterPort::TimerExpired()
{
    std::lock_guard lock(FExpiryCS);
    if (FExpiryRunning)
        return; // the previous expiry is still at work
    if (!(ServerSettings.AutoRecCancel && CheckOpened())) {
        if (ServerSettings.AutoPortClose)
            UnlockPort(0);
        return;
    }
    // A finished thread stays joinable, and assigning over a joinable std::thread ends the
    // process. Joining with FExpiryCS held cannot deadlock, as the old thread takes it for the
    // last time to clear FExpiryRunning.
    if (FExpiryThread.joinable())
        FExpiryThread.join();
    FExpiryRunning = true;
    FExpiryThread = std::thread([this] {
        ExpireLock(true);
        std::lock_guard done(FExpiryCS);
        FExpiryRunning = false;
        FExpiryDone.notify_all();
    });
}

void TPrinterPort::ExpireLock(bool cancelReceipt)
{
    if (cancelReceipt) {
        std::lock_guard lock(FCS);
        // Asked again because a client may have finished the receipt or closed the line while this
        // thread waited for FCS. FCS is kept through the status request and the cancel, so no
        // client's exchange comes between them.
        if (FPort->GetOpened() && CheckOpened())
            CancelOpenReceipt();
    }
    if (ServerSettings.AutoPortClose)
        UnlockPort(0);
}

void TPrinterPort::WaitExpiry()
{
    std::unique_lock lock(FExpiryCS);
    FExpiryDone.wait(lock, [this] { return !FExpiryRunning; });
    if (FExpiryThread.joinable())
        FExpiryThread.join();
}

void TPrinterPort::CancelOpenReceipt()
{
    try {
        // FStatusBytes starts after the command and error bytes and needs at least 14 bytes to
        // reach offset 13. Only the low four bits are compared: 0x18 gives 8 and the receipt is
        // cancelled, while 0x02 leaves it alone.
        if (ReadStatus() && FStatusBytes.size() > DeviceModeOffset
            && (uint8_t(FStatusBytes[DeviceModeOffset]) & 0x0F) == ModeDocumentOpen)
            CancelReceipt();
    } catch (...) {
        // The lock is released all the same.
    }
}

bool TPrinterPort::ReadStatus()
{
    return ExecuteCommand(PasswordCommand(0x11, Password()));
}

void TPrinterPort::CancelReceipt()
{
    ExecuteCommand(PasswordCommand(0x88, Password()));
    SetCheckOpened(false);
}

bool TPrinterPort::ExecuteCommand(const QByteArray &Command)
{
    // Goes straight to the protocol, because SendData would restart the lock timer. The caller
    // must hold FCS, since FCommand is shared with the clients' exchanges.
    FCommand.Command = Command;
    FCommand.Timeout = 10000;
    FCommand.Answer.clear();
    FCommand.TxData.clear();
    FCommand.RxData.clear();
    FProtocol->Send(FCommand);
    const QByteArray a = FCommand.Answer;
    if (a.size() < 2)
        return false;
    uint8_t error;
    if (uint8_t(a[0]) == 0xFF) {
        FCommand.Code = uint16_t(uint8_t(a[0]) | (uint8_t(a[1]) << 8));
        error = a.size() >= 3 ? uint8_t(a[2]) : 0;
    } else {
        FCommand.Code = uint8_t(a[0]);
        error = uint8_t(a[1]);
    }
    if (error != 0)
        return false;
    if (FCommand.Code == 0x11) {
        FStatusBytes = a.mid(2);
        FStatus = TStatusRec{};
        // A shorter answer fills only the front of the record and the rest stays 0; bytes beyond
        // its 50 are kept in FStatusBytes alone.
        std::memcpy(&FStatus, FStatusBytes.constData(),
                    std::min<size_t>(sizeof(FStatus), size_t(FStatusBytes.size())));
    }
    return true;
}
