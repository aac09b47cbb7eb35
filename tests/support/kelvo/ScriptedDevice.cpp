/*
 * Answers driver operations from tables that a test fills beforehand, and logs what the driver
 * did. Property writes gather in a pending list until the next operation, which moves them into
 * its log entry beside a copy of the state. The operation's code comes from the first source that
 * has one: the scripted sequence, the default, then the callback or the model parameter lookup.
 * Tables and logs share one recursive lock.
 */
#include "support/kelvo/ScriptedDevice.h"

void ScriptedDevice::SetResults(KelvoOp op, const QList<int> &codes)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FResults[int(op)] = codes;
}

void ScriptedDevice::SetDefaultResult(KelvoOp op, int code)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FDefaults[int(op)] = code;
}

void ScriptedDevice::OnCall(KelvoOp op, Callback callback)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FCallbacks[int(op)] = std::move(callback);
}

void ScriptedDevice::SetResultText(int code, const QString &text)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FTexts[code] = text;
}

void ScriptedDevice::SetModelParam(int number, const QVariant &value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FModelParams[number] = value;
}

QList<ScriptedCall> ScriptedDevice::Calls() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FCalls;
}

QStringList ScriptedDevice::Sequence() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FSequence;
}

QStringList ScriptedDevice::Operations() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    QStringList ops;
    for (const ScriptedCall &c : FCalls)
        ops.append(QString::fromLatin1(KelvoOpName(c.op)));
    return ops;
}

int ScriptedDevice::CallCount(KelvoOp op) const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    int n = 0;
    for (const ScriptedCall &c : FCalls)
        n += c.op == op;
    return n;
}

// Pending writes go too, so the next logged call doesn't list writes made before the clearing.
// Scripted results, callbacks and parameters stay.
void ScriptedDevice::ClearLog()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FCalls.clear();
    FSequence.clear();
    FPending.clear();
}

void ScriptedDevice::propertyWritten(KelvoProp prop, const QVariant &value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FPending.append({prop, value});
    FSequence.append(QString::fromLatin1(KelvoPropName(prop)) + QLatin1Char('=') + value.toString());
}

int ScriptedDevice::execute(KelvoOp op, KelvoState &state)
{
    // The callback is copied out and runs with the lock released. The log entry is made before it,
    // so it doesn't show the callback's outputs.
    Callback callback;
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        FCalls.append(ScriptedCall{op, FPending, state});
        FPending.clear();
        FSequence.append(QString::fromLatin1(KelvoOpName(op)));
        callback = FCallbacks.value(int(op));
    }
    int code = 0;
    if (callback) {
        code = callback(state);
    } else if (op == KelvoOp::ReadModelParamValue) {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        auto p = FModelParams.find(state.ModelParamNumber);
        state.ModelParamValue = p == FModelParams.end() ? QVariant() : *p;
        code = p == FModelParams.end() ? 51 : 0;
    }
    // By now the callback or lookup may have changed the state; only its code is replaced. With
    // results {5, 0} and default 7, three calls return 5, 0 and 7, whatever the callback returned.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    auto results = FResults.find(int(op));
    if (results != FResults.end() && !results->isEmpty())
        return results->takeFirst();
    return FDefaults.contains(int(op)) ? FDefaults.value(int(op)) : code;
}

QString ScriptedDevice::resultText(int code) const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    auto t = FTexts.find(code);
    if (t != FTexts.end())
        return *t;
    const QString known = KelvoResultText(code);
    return known.isEmpty() ? QStringLiteral("Ошибка %1").arg(code) : known;
}
