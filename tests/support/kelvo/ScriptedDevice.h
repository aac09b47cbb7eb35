#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>

#include "kelvo/Device.h"

// One operation the scripted device ran, with the properties written through
// the instance since the operation before it, in order.
struct ScriptedCall
{
    KelvoOp op;
    QList<QPair<KelvoProp, QVariant>> written;
    KelvoState state; // the properties as the operation saw them
};

// A Device for tests of call sequences: per-operation result sequences and
// callbacks, and a log of every call.
class ScriptedDevice : public Device
{
public:
    // A callback runs first and may set outputs; it returns the code, which a
    // scripted result (below) replaces while the sequence lasts.
    using Callback = std::function<int(KelvoState &state)>;

    // Results of the next calls of op, in order; then DefaultResult.
    void SetResults(KelvoOp op, const QList<int> &codes);
    // The code of op once its sequence is used up (0 unless set).
    void SetDefaultResult(KelvoOp op, int code);
    void OnCall(KelvoOp op, Callback callback);
    void SetResultText(int code, const QString &text);

    // Model parameters answered by ReadModelParamValue (unknown: code 51).
    void SetModelParam(int number, const QVariant &value);

    QList<ScriptedCall> Calls() const;
    // The log as text: "Name=value" for a write, the operation's name for a call.
    QStringList Sequence() const;
    // Only the operations' names.
    QStringList Operations() const;
    int CallCount(KelvoOp op) const;
    void ClearLog();

    int execute(KelvoOp op, KelvoState &state) override;
    QString resultText(int code) const override;
    void propertyWritten(KelvoProp prop, const QVariant &value) override;

private:
    mutable std::recursive_mutex FLock;
    QMap<int, QList<int>> FResults;
    QMap<int, int> FDefaults;
    QMap<int, Callback> FCallbacks;
    QMap<int, QString> FTexts;
    QMap<int, QVariant> FModelParams;
    QList<QPair<KelvoProp, QVariant>> FPending;
    QList<ScriptedCall> FCalls;
    QStringList FSequence;
};
