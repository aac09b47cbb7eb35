#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "kelvo/emulator/StartingState.h"

// Where an emulated register is reached: a COM port at a baud rate, or a TCP
// address and port.
struct BenchConnection
{
    bool tcp = false;
    int comNumber = 0;
    int baud = 0; // the rate, not the code: code 99 reads as 4800 like code 1
    QString address;
    int port = 0;

    static BenchConnection Serial(int comNumber, int baudRateCode);
    static BenchConnection Tcp(const QString &address, int port);
    // The connection the driver's properties select; false for a type the
    // bench has no devices on (remote computers).
    static bool FromState(const KelvoState &state, BenchConnection &result);

    bool operator==(const BenchConnection &o) const;
};

// The process-wide bench of emulated registers. By default it holds one
// register at the driver's default connection (COM1, code 6).
class Bench
{
public:
    static Bench &Instance();

    // A new register at the connection (replaces the one there).
    std::shared_ptr<EmulatedRegister> Place(const BenchConnection &connection);
    // The same register also at another connection.
    void Put(const BenchConnection &connection, std::shared_ptr<EmulatedRegister> reg);
    void Remove(const BenchConnection &connection);
    void Clear();
    // Back to the default: one new register at the default connection, in
    // the starting state of the stand-in's settings.
    void Reset();
    // A new register in the starting state in place of the one the
    // driver's connection reaches (none there: nothing).
    void Restart(const KelvoState &state, EmulatorStart start);

    std::shared_ptr<EmulatedRegister> At(const BenchConnection &connection) const;
    std::shared_ptr<EmulatedRegister> Find(const KelvoState &state) const;
    // The register at the default connection, or none.
    std::shared_ptr<EmulatedRegister> DefaultRegister() const;

    static BenchConnection DefaultConnection();

    // The serial placements, one per COM number, in number order (the
    // computer's port list shows them).
    std::vector<BenchConnection> SerialPlacements() const;
    // A port with a register on it (at any rate, or the TCP address).
    bool PortExists(const BenchConnection &connection) const;

    // How long a command at a port whose register listens at another rate
    // waits before "no link" (0 by default), as a real line times out.
    void SetWrongRateSilence(int ms);
    int WrongRateSilence() const;

    // The serial register a search over every port and rate finds first:
    // its COM number and baud-rate code (the lowest port, then the lowest code).
    std::optional<std::pair<int, int>> FindSerial() const;

    // Port locks, per COM number, held by one driver instance (owner) at a
    // time: 0, or KELVO_E_PORTLOCKED while another owner holds it. The holder
    // may lock again; unlocking a port nobody holds does nothing.
    int LockPort(int comNumber, const void *owner);
    int UnlockPort(int comNumber, const void *owner);
    // Every lock of owner (a driver instance that goes away).
    void ReleaseLocks(const void *owner);
    // The holder of the port's lock, or null.
    const void *PortLockOwner(int comNumber) const;
    // The administrator's release: the port's lock whoever holds it, or all.
    void AdminUnlockPort(int comNumber);
    void AdminUnlockPorts();

    // Computers with a device-sharing server: the local one and those placed.
    void PlaceServer(const QString &computerName);
    bool HasServer(const QString &computerName) const;

private:
    Bench();
    // A TCP connection nobody was placed at: the register whose network
    // tables hold that address and port (EmulatedNetwork.cpp).
    std::shared_ptr<EmulatedRegister> AtNetworkAddress(const BenchConnection &connection) const;

    mutable std::mutex FLock;
    int FSilenceMs = 0;
    std::vector<std::pair<BenchConnection, std::shared_ptr<EmulatedRegister>>> FDevices;
    std::vector<std::pair<int, const void *>> FPortLocks;
    QStringList FServers;
};

// TKelvo's default device: the register that the connection properties
// select on the bench, "no link" when there is none.
class EmulatorDevice : public Device
{
public:
    ~EmulatorDevice() override;
    int execute(KelvoOp op, KelvoState &state) override;
    void propertyWritten(KelvoProp prop, const QVariant &value) override;
    void propertyRead(KelvoProp prop, KelvoState &state) override;

private:
    LastWritten FWritten;
};
