#include "kelvo/emulator/Bench.h"

#include "kelvo/emulator/StartingState.h"

#include "shared/BaudRates.h"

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

void Bench::Reset()
{
    auto reg = std::make_shared<EmulatedRegister>();
    ApplyEmulatorStart(*reg, StoredEmulatorStart());
    std::lock_guard<std::mutex> lock(FLock);
    FDevices.clear();
    FDevices.emplace_back(DefaultConnection(), std::move(reg));
}

std::shared_ptr<EmulatedRegister> Bench::At(const BenchConnection &connection) const
{
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto &entry : FDevices)
        if (entry.first == connection)
            return entry.second;
    return nullptr;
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

void Bench::Restart(const KelvoState &state, EmulatorStart start)
{
    BenchConnection c;
    if (!BenchConnection::FromState(state, c) || !At(c))
        return;
    auto reg = std::make_shared<EmulatedRegister>();
    ApplyEmulatorStart(*reg, start);
    Put(c, std::move(reg));
}

int EmulatorDevice::execute(KelvoOp op, KelvoState &state)
{
    if (op == KelvoOp::Disconnect) {
        state.Connected = false;
        return 0;
    }
    const auto reg = Bench::Instance().Find(state);
    if (!reg) {
        state.Connected = false;
        state.ECRInput.clear();
        state.ECROutput.clear();
        return KELVO_E_NOLINK;
    }
    reg->SetVlnFromBin(FVlnFromBin);
    return reg->execute(op, state);
}

void EmulatorDevice::propertyWritten(KelvoProp prop, const QVariant &)
{
    if (prop == KelvoProp::TagValueBin)
        FVlnFromBin = true;
    else if (prop == KelvoProp::TagValueVLN)
        FVlnFromBin = false;
}

std::shared_ptr<Device> CreateDefaultDevice()
{
    return std::make_shared<EmulatorDevice>();
}
