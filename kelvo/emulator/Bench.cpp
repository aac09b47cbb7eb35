/*
 * Runs driver operations against emulated registers that stand on one bench shared by the whole
 * process. EmulatorDevice answers some operations itself, turns the connection properties of a
 * KelvoState into a BenchConnection, and passes the rest to the register found there. The bench
 * guards its registers, port locks, server names and silence time with a mutex that is not
 * recursive, so a method holding it must not call another that takes it. Registers are handed out
 * as shared pointers, so one that is replaced lives on until its last user lets go.
 */
#include "kelvo/emulator/Bench.h"

#include <QSysInfo>
#include <QThread>

#include <algorithm>

#include "kelvo/emulator/LogicalDevices.h"
#include "kelvo/emulator/StartingState.h"
#include "shared/BaudRates.h"

// Stores the rate that the code stands for, not the code, so connections are compared by actual
// rate.
BenchConnection BenchConnection::Serial(int comNumber, int baudRateCode)
{
    BenchConnection c;
    c.comNumber = comNumber;
    c.baud = IntToBaudRate(baudRateCode);
    return c;
}

BenchConnection BenchConnection::Tcp(const QString &address, int port)
{
    BenchConnection c;
    c.tcp = true;
    c.address = address.trimmed();
    c.port = port;
    return c;
}

// Only connection types 0 (serial) and 6 (TCP) lead to the bench. For another type the result
// stays untouched, so callers must check the return value.
bool BenchConnection::FromState(const KelvoState &state, BenchConnection &result)
{
    switch (state.ConnectionType) {
    case 0:
        result = Serial(state.ComNumber, state.BaudRate);
        return true;
    case 6:
        // Without UseIPAddress the host is the computer name.
        result = Tcp(state.UseIPAddress ? state.IPAddress : state.ComputerName, state.TCPPort);
        return true;
    default:
        return false;
    }
}

// A serial place is the port together with its rate: the same port at another rate is a different
// connection, which is how a wrong rate finds no register. TCP addresses ignore letter case.
bool BenchConnection::operator==(const BenchConnection &o) const
{
    if (tcp != o.tcp)
        return false;
    if (tcp)
        return port == o.port && address.compare(o.address, Qt::CaseInsensitive) == 0;
    return comNumber == o.comNumber && baud == o.baud;
}

Bench &Bench::Instance()
{
    static Bench bench;
    return bench;
}

Bench::Bench()
{
    Reset();
}

// Built from the defaults of a fresh KelvoState, so a driver whose connection properties were
// never changed reaches the register that Reset places.
BenchConnection Bench::DefaultConnection()
{
    const KelvoState defaults;
    BenchConnection c;
    BenchConnection::FromState(defaults, c);
    return c;
}

std::shared_ptr<EmulatedRegister> Bench::Place(const BenchConnection &connection)
{
    auto reg = std::make_shared<EmulatedRegister>();
    Put(connection, reg);
    return reg;
}

// Replaces the register of an equal connection instead of adding a second entry, so there is at
// most one register per connection and At has no ambiguity.
void Bench::Put(const BenchConnection &connection, std::shared_ptr<EmulatedRegister> reg)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (auto &entry : FDevices) {
        if (entry.first == connection) {
            entry.second = std::move(reg);
            return;
        }
    }
    FDevices.emplace_back(connection, std::move(reg));
}

void Bench::Remove(const BenchConnection &connection)
{
    std::lock_guard<std::mutex> lock(FLock);
    std::erase_if(FDevices, [&](const auto &entry) { return entry.first == connection; });
}

void Bench::Clear()
{
    std::lock_guard<std::mutex> lock(FLock);
    FDevices.clear();
}

// The new register is prepared before the lock is taken, so the bench is not blocked meanwhile.
// Everything else then changes under one lock, and no other thread sees a half-reset bench.
void Bench::Reset()
{
    auto reg = std::make_shared<EmulatedRegister>();
    ApplyEmulatorStart(*reg, StoredEmulatorStart());
    std::lock_guard<std::mutex> lock(FLock);
    FDevices.clear();
    FDevices.emplace_back(DefaultConnection(), std::move(reg));
    FSilenceMs = 0;
    FPortLocks.clear();
    FServers.clear();
}

// Each port has at most one entry. Locking again by the same owner succeeds without adding
// another, so a single UnlockPort frees it however often it was locked. The owner pointer serves
// only for comparison and is never dereferenced.
int Bench::LockPort(int comNumber, const void *owner)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto &l : FPortLocks)
        if (l.first == comNumber)
            return l.second == owner ? 0 : KELVO_E_PORTLOCKED;
    FPortLocks.emplace_back(comNumber, owner);
    return 0;
}

// Unlocking a port that nobody holds succeeds; one held by another owner stays locked and gives
// KELVO_E_PORTLOCKED.
int Bench::UnlockPort(int comNumber, const void *owner)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (auto it = FPortLocks.begin(); it != FPortLocks.end(); ++it) {
        if (it->first != comNumber)
            continue;
        if (it->second != owner)
            return KELVO_E_PORTLOCKED;
        FPortLocks.erase(it);
        return 0;
    }
    return 0;
}

void Bench::ReleaseLocks(const void *owner)
{
    std::lock_guard<std::mutex> lock(FLock);
    std::erase_if(FPortLocks, [&](const auto &l) { return l.second == owner; });
}

const void *Bench::PortLockOwner(int comNumber) const
{
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto &l : FPortLocks)
        if (l.first == comNumber)
            return l.second;
    return nullptr;
}

// Frees the port whoever holds it, unlike UnlockPort.
void Bench::AdminUnlockPort(int comNumber)
{
    std::lock_guard<std::mutex> lock(FLock);
    std::erase_if(FPortLocks, [&](const auto &l) { return l.first == comNumber; });
}

void Bench::AdminUnlockPorts()
{
    std::lock_guard<std::mutex> lock(FLock);
    FPortLocks.clear();
}

void Bench::PlaceServer(const QString &computerName)
{
    std::lock_guard<std::mutex> lock(FLock);
    FServers.append(computerName);
}

bool Bench::HasServer(const QString &computerName) const
{
    // This machine's own name counts as a server without being placed. The list is not touched
    // here, so no lock is needed yet.
    if (computerName.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return true;
    std::lock_guard<std::mutex> lock(FLock);
    return FServers.contains(computerName, Qt::CaseInsensitive);
}

std::shared_ptr<EmulatedRegister> Bench::At(const BenchConnection &connection) const
{
    {
        // The inner block drops the lock before the network lookup. Placed registers come first; a
        // serial connection without one gives null.
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto &entry : FDevices)
            if (entry.first == connection)
                return entry.second;
    }
    return connection.tcp ? AtNetworkAddress(connection) : nullptr;
}

std::shared_ptr<EmulatedRegister> Bench::Find(const KelvoState &state) const
{
    BenchConnection c;
    if (!BenchConnection::FromState(state, c))
        return nullptr;
    return At(c);
}

std::shared_ptr<EmulatedRegister> Bench::DefaultRegister() const
{
    return At(DefaultConnection());
}

// Acts only where a register answers now. Putting a new object there, instead of changing the old
// one, lets a call still running on the old register finish undisturbed.
void Bench::Restart(const KelvoState &state, EmulatorStart start)
{
    BenchConnection c;
    if (!BenchConnection::FromState(state, c) || !At(c))
        return;
    auto reg = std::make_shared<EmulatedRegister>();
    ApplyEmulatorStart(*reg, start);
    Put(c, std::move(reg));
}

std::vector<BenchConnection> Bench::SerialPlacements() const
{
    std::vector<BenchConnection> result;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto &entry : FDevices) {
            if (entry.first.tcp)
                continue;
            // Lists a port once even if registers stand on it at several rates; the one placed
            // first is kept. Placements on ports 5, 2 and 5 again give ports 2 and 5.
            const bool known = std::any_of(result.begin(), result.end(), [&](const BenchConnection &c) {
                return c.comNumber == entry.first.comNumber;
            });
            if (!known)
                result.push_back(entry.first);
        }
    }
    std::sort(result.begin(), result.end(),
              [](const BenchConnection &a, const BenchConnection &b) { return a.comNumber < b.comNumber; });
    return result;
}

// For a serial connection the rate is ignored, so a port exists even when no register answers at
// the requested rate. For TCP the whole connection has to match a placed entry.
bool Bench::PortExists(const BenchConnection &connection) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return std::any_of(FDevices.begin(), FDevices.end(), [&](const auto &entry) {
        if (entry.first.tcp != connection.tcp)
            return false;
        return connection.tcp ? entry.first == connection : entry.first.comNumber == connection.comNumber;
    });
}

void Bench::SetWrongRateSilence(int ms)
{
    std::lock_guard<std::mutex> lock(FLock);
    FSilenceMs = ms;
}

int Bench::WrongRateSilence() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSilenceMs;
}

// Picks the smallest pair of port and rate code, with the port compared first: from (3, 1), (2, 6)
// and (2, 4) it returns (2, 4). A register whose rate has no code is not found.
std::optional<std::pair<int, int>> Bench::FindSerial() const
{
    std::optional<std::pair<int, int>> found;
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto &entry : FDevices) {
        const BenchConnection &c = entry.first;
        if (c.tcp)
            continue;
        for (int code = 0; code < BaudRateCount; ++code) {
            if (IntToBaudRate(code) != c.baud)
                continue;
            const std::pair<int, int> place{c.comNumber, code};
            if (!found || place < *found)
                found = place;
            break;
        }
    }
    return found;
}

// The locks are keyed by this object's address. Left behind, they would keep the ports locked, or
// pass to a later device created at the same address.
EmulatorDevice::~EmulatorDevice()
{
    Bench::Instance().ReleaseLocks(this);
}

// The order of the steps matters: operations that need no register are answered first, so they
// work even when the connection leads nowhere. Only what remains is looked up on the bench.
int EmulatorDevice::execute(KelvoOp op, KelvoState &state)
{
    // Succeeds whether or not a register is there, and leaves port locks in place.
    if (op == KelvoOp::Disconnect) {
        state.Connected = false;
        return 0;
    }
    if (op == KelvoOp::ClearResult)
        return 0; // the driver forgets the last result; the device is not asked
    // A value here means the operation was handled as a logical-device one, even if its code is an
    // error; an empty result lets it go on.
    if (const auto code = RunLogicalDevice(op, state))
        return *code;
    Bench &bench = Bench::Instance();
    // The server is the emulator's: no network is reached.
    switch (op) {
    case KelvoOp::ServerConnect: return bench.HasServer(state.ComputerName.trimmed()) ? 0 : KELVO_E_NOLINK;
    case KelvoOp::ServerDisconnect: return 0;
    case KelvoOp::AdminUnlockPort: bench.AdminUnlockPort(state.ComNumber); return 0;
    case KelvoOp::AdminUnlockPorts: bench.AdminUnlockPorts(); return 0;
    default: break;
    }
    if (op == KelvoOp::FindDevice) {
        // Every port at every rate, the lowest port first; the search
        // connects to what it finds.
        const auto found = bench.FindSerial();
        // FindSerial and At lock the bench separately, so the register may be gone in between; the
        // null check covers that as well as an empty search.
        const auto reg = found ? bench.At(BenchConnection::Serial(found->first, found->second)) : nullptr;
        if (!reg) {
            state.Connected = false;
            state.ECRInput.clear();
            state.ECROutput.clear();
            return KELVO_E_NOLINK;
        }
        // The found port and rate go into the properties before Connect runs, so later operations
        // reach the same register.
        state.ComNumber = found->first;
        state.BaudRate = found->second;
        return reg->execute(KelvoOp::Connect, state);
    }
    BenchConnection connection;
    const bool known = BenchConnection::FromState(state, connection);
    // Locking a port needs the port, not an answer of the register on it; the
    // locks are the bench's, so instances that share a port see them.
    if (op == KelvoOp::LockPort || op == KelvoOp::UnlockPort) {
        if (!known || !bench.PortExists(connection))
            return KELVO_E_NOLINK;
        return op == KelvoOp::LockPort ? bench.LockPort(state.ComNumber, this) : bench.UnlockPort(state.ComNumber, this);
    }
    const auto reg = known ? bench.At(connection) : nullptr;
    // Clearing the exchange texts keeps those of an earlier operation from being taken for this
    // one's.
    if (!reg) {
        state.Connected = false;
        state.ECRInput.clear();
        state.ECROutput.clear();
        // Imitates a register that stays silent at the wrong rate: with one on port 3 at another
        // rate and a silence of 200, the call waits 200 ms before reporting no link. A port
        // without a register fails at once.
        if (known && !connection.tcp && bench.PortExists(connection))
            if (const int ms = bench.WrongRateSilence(); ms > 0)
                QThread::msleep(ms);
        return KELVO_E_NOLINK;
    }
    // FWritten tells the register which of two paired properties the caller wrote last.
    return reg->execute(op, state, FWritten);
}

// Runs for writes through the properties, not for values an operation puts into the state, so
// outputs do not change which view counts.
void EmulatorDevice::propertyWritten(KelvoProp prop, const QVariant &)
{
    // Of two views of one value, the one written last counts.
    if (prop == KelvoProp::ValueOfFieldString)
        FWritten.textValue = true;
    else if (prop == KelvoProp::ValueOfFieldInteger)
        FWritten.textValue = false;
    else if (prop == KelvoProp::TagValueBin)
        FWritten.vlnFromBin = true;
    else if (prop == KelvoProp::TagValueVLN)
        FWritten.vlnFromBin = false;
    else if (prop == KelvoProp::BarcodeHex)
        FWritten.barcodeFromHex = true;
    else if (prop == KelvoProp::BarCode)
        FWritten.barcodeFromHex = false;
}

// Needs only a register at the current connection and does not look at Connected. Without one the
// state keeps its last value.
void EmulatorDevice::propertyRead(KelvoProp prop, KelvoState &state)
{
    BenchConnection connection;
    if (!BenchConnection::FromState(state, connection))
        return;
    if (const auto reg = Bench::Instance().At(connection))
        reg->propertyRead(prop, state);
}

// Each call makes a separate device with its own written flags and lock ownership, but all of them
// use the one bench, so instances with equal connections share a register.
std::shared_ptr<Device> CreateDefaultDevice()
{
    return std::make_shared<EmulatorDevice>();
}
