#pragma once

#include <QString>

#include <memory>
#include <mutex>

#include "server/com/Clients.h"
#include "server/com/ZelmoLib.h"
#include "server/ports/PrinterPorts.h"

class Exception;

// One client connection's automation object: its identity, its link to at
// most one shared port, the protocol it asks for and its last result. Each
// member runs on the calling thread; exchanges on one port wait for each
// other through the port's lock, other ports go on.
class TZelmo : public IZelmo
{
public:
    TZelmo();           // numbered, unlisted, no port
    ~TZelmo() override; // unlocks and closes its port, leaves the client list

    int OpenPort(int PortNumber, int BaudRate, int Timeout) override;
    int ClosePort() override;
    QString SendData(int CmdTimeout, const QString &TxData, int &ResultCode) override;
    QString FileVersion() override;
    QString ResultDescription() override;
    int OpenCheck(int PortNumber, int Password) override;
    int CloseCheck(int PortNumber) override;
    int Connect(int AAppPID, const QString &AAppName, const QString &ACompName) override;
    QString GetComputerName() override;
    int ResultCode() override;
    int LockPort(int PortNumber) override;
    int UnlockPort() override;
    int AdminUnlockPort(int PortNumber) override;
    int AdminUnlockPorts() override;
    int ProtocolType() override;
    void SetProtocolType(int Value) override;
    QString RawAnswer() override;
    QString RawTxData() override;

    TClients *Clients() const { return FClientsLink->Clients(); }
    int ID() const { return FID; }
    uint32_t AppPID() const;
    QString AppName() const;
    QString CompName() const;
    // Position in the client list, -1 when not listed.
    int Index() const;
    // The linked port, or none.
    TPrinterPort *Port() const;

    // "Неверный формат данных" for anything but pairs of hex digits; an odd
    // last character is ignored.
    static QByteArray HexToData(const QString &Text);
    // Two lower-case digits a byte, no separators.
    static QString DataToHex(const QByteArray &Data);

private:
    TPrinterPort *GetPort(int PortNumber);
    int ClearResult();
    int LockedResult(const TLockerRec &Holder);
    int HandleException(const Exception &E);
    int HandleException(int Code, const QString &Message);
    int SetResult(int Code, const QString &Text);
    TLockerRec Locker() const;
    void CloseOwnPort();

    const int FID;
    uint32_t FAppPID = 0;
    QString FAppName;
    QString FCompName;
    std::unique_ptr<TPrinterPortsLink> FPortsLink;
    std::unique_ptr<TPrinterPortLink> FPortLink;
    int FResultCode = 0;
    QString FResultDescription;
    std::unique_ptr<TClientsLink> FClientsLink;
    int FProtocolType = 0;
    QString FRawAnswer;
    QString FRawTxData;

    // One call at a time per object; the identity may also be read by the
    // main window while a call runs.
    mutable std::recursive_mutex FCallCS;
    mutable std::mutex FIdentityCS;
};
