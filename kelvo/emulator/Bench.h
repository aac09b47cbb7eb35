#pragma once

#include <QString>
#include <memory>
#include <mutex>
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

private:
    Bench();

    mutable std::mutex FLock;
    std::vector<std::pair<BenchConnection, std::shared_ptr<EmulatedRegister>>> FDevices;
};

// TKelvo's default device: the register that the connection properties
// select on the bench, "no link" when there is none.
class EmulatorDevice : public Device
{
public:
    int execute(KelvoOp op, KelvoState &state) override;
    void propertyWritten(KelvoProp prop, const QVariant &value) override;

private:
    bool FVlnFromBin = false;
};
