/*
 * Stores connection profiles in the registry, one subkey for each under a common root, and runs
 * the operations on them. Each handled call lists the subkeys afresh, then Read and Write move the
 * LD fields between the state and a profile's key. The active profile is only a number kept on the
 * root key, and making a profile active also copies its settings into the state's connection
 * fields. One mutex covers the whole call, so the list cannot change between reading and writing
 * within the process.
 */
#include "kelvo/emulator/LogicalDevices.h"

#include <QStringList>
#include <algorithm>
#include <mutex>

#include "kelvo/Device.h"
#include "platform/Registry.h"

namespace {

const QString Root = QStringLiteral("\\SOFTWARE\\Kelvo\\LogicalDevices");
const QString Prefix = QStringLiteral("LD");

QString KeyOf(int number)
{
    return Root + QStringLiteral("\\") + Prefix + QString::number(number);
}

// The numbers in ascending order.
QList<int> Numbers()
{
    QList<int> numbers;
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(Root))
        return numbers;
    // Only names that parse to a positive number count: "LD12" gives 12, while "LDx", "LD0" and
    // names without the prefix are skipped.
    for (const QString &name : reg.GetKeyNames()) {
        bool ok = false;
        const int n = name.startsWith(Prefix) ? name.mid(Prefix.size()).toInt(&ok) : 0;
        if (ok && n > 0)
            numbers.append(n);
    }
    // The sort is by number, since as text LD10 would precede LD2. AddLD relies on the last entry
    // being the highest, and EnumLD on a steady order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void Write(int number, const KelvoState &s)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKey(KeyOf(number), true))
        return;
    reg.WriteString(QStringLiteral("Name"), s.LDName);
    reg.WriteInteger(QStringLiteral("ComNumber"), s.LDComNumber);
    reg.WriteInteger(QStringLiteral("BaudRate"), s.LDBaudrate);
    reg.WriteInteger(QStringLiteral("Timeout"), s.LDTimeout);
    reg.WriteString(QStringLiteral("ComputerName"), s.LDComputerName);
}

// The state stays untouched when the profile is not found. Values missing from an existing key get
// the defaults given below.
int Read(int number, KelvoState &s)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (number < 1 || !reg.OpenKeyReadOnly(KeyOf(number)))
        return KELVO_E_NOLD;
    s.LDNumber = number;
    s.LDName = reg.ReadString(QStringLiteral("Name"), QString());
    s.LDComNumber = reg.ReadInteger(QStringLiteral("ComNumber"), 1);
    s.LDBaudrate = reg.ReadInteger(QStringLiteral("BaudRate"), 6);
    s.LDTimeout = reg.ReadInteger(QStringLiteral("Timeout"), 100);
    s.LDComputerName = reg.ReadString(QStringLiteral("ComputerName"), QString());
    return 0;
}

// 0 stands for no active device; Read refuses it because profile numbers start at 1.
int Active()
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    return reg.OpenKeyReadOnly(Root) ? reg.ReadInteger(QStringLiteral("Active"), 0) : 0;
}

std::mutex &Lock()
{
    // A local static is created on first use, thread-safely, whatever the order in which other
    // static objects are set up.
    static std::mutex lock;
    return lock;
}

} // namespace

std::optional<int> RunLogicalDevice(KelvoOp op, KelvoState &state)
{
    // Foreign operations leave here, before the lock is taken and the registry read.
    switch (op) {
    case KelvoOp::AddLD:
    case KelvoOp::DeleteLD:
    case KelvoOp::SetParamLD:
    case KelvoOp::GetParamLD:
    case KelvoOp::SetActiveLD:
    case KelvoOp::GetActiveLD:
    case KelvoOp::GetCountLD:
    case KelvoOp::EnumLD: break;
    default: return std::nullopt;
    }
    // Instances of several threads share the settings: number and write at once.
    std::lock_guard<std::mutex> lock(Lock());
    QList<int> numbers = Numbers();
    int code = 0;
    switch (op) {
    case KelvoOp::AddLD: {
        // Gaps are not filled: with profiles 1 and 3 the new one becomes 4.
        const int number = numbers.isEmpty() ? 1 : numbers.last() + 1;
        Write(number, state);
        state.LDNumber = number;
        numbers.append(number);
        break;
    }
    case KelvoOp::DeleteLD: {
        if (!numbers.contains(state.LDNumber)) {
            code = KELVO_E_NOLD;
            break;
        }
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        reg.DeleteKey(KeyOf(state.LDNumber));
        // The list is kept in step with the registry because LDCount is taken from it at the end.
        numbers.removeAll(state.LDNumber);
        break;
    }
    case KelvoOp::SetParamLD:
        if (numbers.contains(state.LDNumber))
            Write(state.LDNumber, state);
        else
            code = KELVO_E_NOLD;
        break;
    case KelvoOp::GetParamLD: code = Read(state.LDNumber, state); break;
    case KelvoOp::SetActiveLD:
        // Reading first proves that the profile exists and replaces the caller's LD fields with
        // the stored ones, which are then copied to the connection fields.
        code = Read(state.LDNumber, state);
        if (code == 0) {
            TRegistry reg(TRegistry::HKEY_CURRENT_USER);
            if (reg.OpenKey(Root, true))
                reg.WriteInteger(QStringLiteral("Active"), state.LDNumber);
            // The next Connect goes where the device is.
            state.ComNumber = state.LDComNumber;
            state.BaudRate = state.LDBaudrate;
            state.Timeout = state.LDTimeout;
            state.ComputerName = state.LDComputerName;
        }
        break;
    case KelvoOp::GetActiveLD: code = Read(Active(), state); break;
    case KelvoOp::GetCountLD: break;
    case KelvoOp::EnumLD:
        // LDIndex is a position from 0, not a profile number: with profiles 2 and 5, index 1 reads
        // profile 5.
        code = state.LDIndex >= 0 && state.LDIndex < numbers.size() ? Read(numbers[state.LDIndex], state) : KELVO_E_NOLD;
        break;
    default: break;
    }
    // The count is set on failure too.
    state.LDCount = int(numbers.size());
    return code;
}
