#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/ports/ConnectionParams.h"
#include "server/ports/SerialPort.h"
#include "server/protocols/PrinterProtocol.h"

class TPrinterPorts;
class TPrinterPortLink;
class TTimer;

// The client that asks for a lock.
struct TLockerRec
{
    int32_t ID = 0; // client number
    uint32_t AppPID = 0;
    QString AppName;
    QString CompName;
};

#pragma pack(push, 1)
// The status answer after its command and error bytes, byte for byte.
struct TStatusRec
{
    uint8_t OperatorNumber;
    uint8_t VersionFR[4];
    uint8_t BuildFR[2];
    uint8_t DayFR, MonthFR, YearFR;
    uint8_t LogicalNumber;
    uint8_t DocNumber[2];
    uint8_t FlagsFR[2];
    uint8_t ModeFr;
    uint8_t AdvansedModeFR;
    uint8_t PortFR;
    uint8_t VersionFP[4];
    uint8_t BuildFP[2];
    uint8_t DayFP, MonthFP, YearFP;
    uint8_t Day, Month, Year;
    uint8_t Hour, Minute, Second;
    uint8_t FlagsFP;
    uint8_t SerialNumber[4];
    uint8_t SessionNumber[2];
    uint8_t FreeRecordInCM[2];
    uint8_t RegistrationNumber;
    uint8_t FreeRegistration;
    uint8_t INN[6];
};
#pragma pack(pop)
static_assert(sizeof(TStatusRec) == 50);

// One shared COM port: its line, protocol, lock and lock timer.
//
// Locks: FCS (Lock/Unlock) serialises exchanges on the line; a client holds it
// around SendData and the reading of its results. The lock fields and the
// receipt mark have a small lock of their own, so a lock request, an unlock or
// the main window's look at the holder never waits behind a slow exchange.
// Order: the list's lock, then FCS, then the field lock.
class TPrinterPort
{
public:
    // CreatePort: a closed, unlocked port joined to AOwner's list.
    TPrinterPort(TPrinterPorts *AOwner, int PortNumber, int AProtocolType);
    virtual ~TPrinterPort();
    TPrinterPort(const TPrinterPort &) = delete;
    TPrinterPort &operator=(const TPrinterPort &) = delete;

    int ID() const { return FID; }
    int PortNumber() const { return FPortNumber; }
    int ProtocolType() const { return FParams.ProtocolType; }
    uint32_t AppPID() const;
    QString AppName() const;
    QString CompName() const;
    bool Locked() const;
    int LockerID() const;
    bool Opened();
    bool CheckOpened() const;
    void SetCheckOpened(bool Value);
    int Password() const;
    // The parameters: change them only under Lock, while the port is closed.
    int BaudRate() const { return FParams.BaudRate; }
    void SetBaudRate(int Value) { FParams.BaudRate = Value; }
    int Timeout() const { return FParams.Timeout; }
    void SetTimeout(int Value) { FParams.Timeout = Value; }

    // Results of the last exchange; read under Lock.
    virtual QByteArray Answer() const;
    QByteArray RawAnswer() const { return FCommand.RxData; }
    QByteArray RawTxData() const { return FCommand.TxData; }
    int ResultCode() const;
    QString ResultDescription() const { return QString(); }
    const TStatusRec &Status() const { return FStatus; }

    void OpenPort(int ClientID);
    void ClosePort(int ClientID);
    bool LockPort(const TLockerRec &ALocker);
    bool UnlockPort(int AID);
    // Both as one step, so a refusal reports the holder who caused it.
    // TryLock: LockPort, else false with the holder. TryUnlock: true when the
    // port is not locked (nothing changes) or AID's lock was released, else
    // false with the holder.
    bool TryLock(const TLockerRec &ALocker, TLockerRec &Holder);
    bool TryUnlock(int AID, TLockerRec &Holder);
    void OpenCheck(int APassword);
    void CloseCheck();
    // The caller holds Lock around the call and the reading of the results.
    virtual void SendData(uint32_t CmdTimeout, const QByteArray &Data);

    void Lock() { FCS.lock(); }
    void Unlock() { FCS.unlock(); }

    void UpdateTimer();
    void RestartTimer();

    // Position of the device mode in the status answer (after the command
    // and error bytes): the device sends a 2-byte firmware version, so its
    // mode byte is two places before the record's ModeFr.
    static constexpr int DeviceModeOffset = 13;
    static constexpr uint8_t ModeDocumentOpen = 8;

private:
    friend class TPrinterPorts;
    friend class TPrinterPortLink;

    void NotifyActivity(int ClientID);
    void CloseDevice();
    void TimerExpired();
    void ExpireLock(bool cancelReceipt);
    void CancelOpenReceipt();
    bool ReadStatus();
    void CancelReceipt();
    bool ExecuteCommand(const QByteArray &Command);
    void Changed();
    void WaitExpiry();

    int FID = 0;
    std::vector<TPrinterPortLink *> FLinks; // under the list's lock
    std::unique_ptr<TTimer> FTimer;
    TPrinterPorts *FOwner;
    uint32_t FAppPID = 0;
    QString FAppName;
    bool FLocked = false;
    QString FCompName;
    int32_t FLockerID = 0;
    int32_t FPassword = 0;
    TStatusRec FStatus{};
    QByteArray FStatusBytes;
    int32_t FPortNumber = 0;
    bool FCheckOpened = false;
    std::recursive_mutex FCS;
    mutable std::mutex FStateCS;
    TConnectionParams FParams;
    ISerialPortPtr FPort;
    TCommandRec FCommand;
    IPrinterProtocolPtr FProtocol;

    // The receipt cancel of an expired lock talks to the device, so it runs
    // on a thread of its own instead of the window thread.
    std::mutex FExpiryCS;
    std::condition_variable FExpiryDone;
    bool FExpiryRunning = false;
    std::thread FExpiryThread;
};
