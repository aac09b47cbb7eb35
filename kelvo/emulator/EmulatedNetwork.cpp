/*
 * Emulates the register's network side: default channel and WiFi tables, a DHCP lease that arrives
 * while the driver polls table 16, and the address at which the bench finds a register. RunNetwork
 * updates the values of table 16 as its address state is read or its address mode is written.
 * NetworkPlacement reads the same values together with the port of table 21, and
 * Bench::AtNetworkAddress compares them with the requested connection. FDhcpBound ties the two
 * together: on DHCP a register has no address until it is set.
 */
#include <QStringList>

#include "kelvo/emulator/Bench.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

constexpr int NetTable = 16;
constexpr int ChannelTable = 21;
constexpr int WiFiTable = 22;
// The value of field 2 of table 16 once an address is in place, whether leased or static.
constexpr int AddressBound = 10;

bool IsField(const KelvoState &state, int table, int field)
{
    return state.TableNumber == table && state.RowNumber == 1 && state.FieldNumber == field;
}

} // namespace

void EmulatedRegister::InitNetwork()
{
    // A table that is already there keeps its fields and values, so calling this again resets
    // nothing.
    if (!FTables.contains(ChannelTable)) {
        DeviceTable t{QStringLiteral("Сетевой канал"), 1, {}, {}};
        t.fields = {IntField("Резерв", 1, 0, 255),
                    IntField("Резерв", 1, 0, 255),
                    IntField("Сетевой канал включен", 1, 0, 1),
                    IntField("TCP порт", 2, 0, 65535),
                    IntField("Резерв", 1, 0, 255),
                    IntField("Канал WiFi", 1, 0, 1),
                    StrField("Имя сети WiFi", 32),
                    StrField("Пароль WiFi", 64),
                    IntField("Канал RNDIS", 1, 0, 1)};
        // Keys are row and field, with fields counted from 1 in the order of the list above: {1,
        // 4} is the TCP port. A field inserted in the list would shift these keys and the port
        // lookup in NetworkPlacement.
        t.values[{1, 3}] = 1;
        t.values[{1, 4}] = 7778;
        t.values[{1, 6}] = 0;
        t.values[{1, 7}] = QString();
        t.values[{1, 8}] = QString();
        t.values[{1, 9}] = 0;
        FTables[ChannelTable] = t;
    }
    if (!FTables.contains(WiFiTable)) {
        DeviceTable t{QStringLiteral("Параметры WiFi"), 1, {}, {}};
        t.fields = {IntField("Статический IP", 1, 0, 1), StrField("IP адрес", 15), StrField("Маска подсети", 15),
                    StrField("Шлюз", 15), StrField("DNS", 15)};
        t.values[{1, 1}] = 0;
        t.values[{1, 2}] = QStringLiteral("192.168.0.100");
        t.values[{1, 3}] = QStringLiteral("255.255.255.0");
        t.values[{1, 4}] = QStringLiteral("192.168.0.1");
        t.values[{1, 5}] = QStringLiteral("192.168.0.1");
        FTables[WiFiTable] = t;
    }
}

std::optional<int> EmulatedRegister::RunNetwork(KelvoOp op, KelvoState &state)
{
    // Table 16 is the wired interface only where it has the address fields.
    if ((op != KelvoOp::ReadTable && op != KelvoOp::WriteTable) || state.TableNumber != NetTable)
        return std::nullopt;
    const auto found = FTables.find(NetTable);
    if (found == FTables.end() || found->fields.size() < 18)
        return std::nullopt;
    DeviceTable &net = *found;
    if (op == KelvoOp::ReadTable && IsField(state, NetTable, 2) && net.values.value({1, 1}).toInt() == 0
        && !FDhcpBound) {
        // A device on DHCP: the lease arrives after some polls, or never.
        ++FDhcpCount;
        // The count is raised before the test: with FDhcpReads 2, polls one and two show the
        // waiting state and the third gets the lease. A negative FDhcpReads never gives one.
        if (FDhcpReads >= 0 && FDhcpCount > FDhcpReads) {
            FDhcpBound = true;
            // The four octets go to fields 3 to 6.
            for (int i = 0; i < 4; ++i)
                net.values[{1, 3 + i}] = FDhcpAddress[i];
            net.values[{1, 2}] = AddressBound;
        } else {
            net.values[{1, 2}] = FDhcpWaitingState;
        }
        // The read itself is not done here; the values are stored first so that it finds the new
        // state.
        return std::nullopt;
    }
    if (op == KelvoOp::WriteTable && IsField(state, NetTable, 1)) {
        // The write comes first because the new mode is read back from the table. A refused write
        // leaves the lease alone.
        const int code = WriteTable(state);
        if (code == 0) {
            const bool dhcp = net.values.value({1, 1}).toInt() == 0;
            // Any successful write of the mode drops the lease and restarts the poll count, even
            // when the value is the same. A static mode is bound at once with whatever octets
            // fields 3 to 6 hold.
            FDhcpBound = false;
            FDhcpCount = 0;
            net.values[{1, 2}] = dhcp ? 0 : AddressBound;
        }
        return code;
    }
    return std::nullopt;
}

// The lease is handed out after reads polls: 0 gives it on the first poll, a negative number
// never. Any lease already held is dropped, so the register has no DHCP address until it is polled
// again.
void EmulatedRegister::SetDhcpLease(int reads, const std::array<int, 4> &address, int waitingState)
{
    std::lock_guard<std::mutex> lock(FLock);
    FDhcpReads = reads;
    FDhcpAddress = address;
    FDhcpWaitingState = waitingState;
    FDhcpCount = 0;
    FDhcpBound = false;
}

void EmulatedRegister::SetNetworkCable(bool connected)
{
    std::lock_guard<std::mutex> lock(FLock);
    FNetworkCable = connected;
}

// The address and port at which the register can be reached, or nullopt without a cable, without
// either table, or while DHCP has given no lease.
std::optional<std::pair<QString, int>> EmulatedRegister::NetworkPlacement() const
{
    std::lock_guard<std::mutex> lock(FLock);
    if (!FNetworkCable || !FTables.contains(NetTable) || !FTables.contains(ChannelTable))
        return std::nullopt;
    const DeviceTable &net = FTables[NetTable];
    if (net.fields.size() < 18)
        return std::nullopt;
    // Fields 3 to 6 may still hold the octets of an earlier lease or static address, so they don't
    // count until the lease is bound.
    if (net.values.value({1, 1}).toInt() == 0 && !FDhcpBound)
        return std::nullopt;
    QStringList octets;
    for (int i = 0; i < 4; ++i)
        octets.append(QString::number(net.values.value({1, 3 + i}).toInt()));
    const int port = FTables[ChannelTable].values.value({1, 4}).toInt();
    return std::make_pair(octets.join(QLatin1Char('.')), port);
}

std::shared_ptr<EmulatedRegister> Bench::AtNetworkAddress(const BenchConnection &connection) const
{
    // The registers are asked outside the bench's lock: each takes its own.
    std::vector<std::shared_ptr<EmulatedRegister>> registers;
    {
        // The shared pointers are copied, so each register stays alive while it is asked after
        // this lock is released.
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto &entry : FDevices)
            registers.push_back(entry.second);
    }
    // The first match in the order of FDevices wins when two registers share an address and port.
    for (const auto &reg : registers) {
        const auto placement = reg->NetworkPlacement();
        if (placement && placement->second == connection.port
            && placement->first.compare(connection.address, Qt::CaseInsensitive) == 0)
            return reg;
    }
    return nullptr;
}
