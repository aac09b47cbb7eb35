#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/com/DataBlock.h"
#include "server/com/ZelmoLib.h"

// An object a connection may create and call: names to DISPIDs and
// IDispatch-style calls (arguments in IDispatch order, by-ref ones changed in
// place).
class IDispatchTarget
{
public:
    virtual ~IDispatchTarget() = default;
    virtual ZelmoDispatch::HRESULT GetIDOfName(const QString &Name, int &DispID) = 0;
    virtual ZelmoDispatch::HRESULT Invoke(int DispID, uint16_t Flags, QVariantList &Args,
                                          const QList<int> &NamedArgs, QVariant *Result,
                                          ZelmoDispatch::TExcepInfo *ExcepInfo) = 0;
};

// A class a connection may create, by its braced class identifier or its ProgID.
struct TCreatableClass
{
    QString ClassID;
    QString ProgID;
    std::function<std::unique_ptr<IDispatchTarget>()> Create;
};

// The server's one creatable class: a new TZelmo per request.
TCreatableClass ZelmoClass();

// Live objects of one group (a listener's connections) and of the process.
// The process count tells whether the program may close and when a server
// started for a client is done.
class TObjectCounter
{
public:
    explicit TObjectCounter(TObjectCounter *parent = nullptr) : FParent(parent) {}

    static TObjectCounter &Process();

    void Inc();
    void Dec();
    int Count() const;
    // True when the count is 0 within timeoutMs.
    bool WaitZero(int timeoutMs) const;
    // Runs on the thread whose release brought the count to 0.
    void SetOnZero(std::function<void()> handler);

private:
    TObjectCounter *FParent;
    mutable std::mutex FCS;
    mutable std::condition_variable FZero;
    int FCount = 0;
    std::function<void()> FOnZero;
};

// The per-connection interpreter: its object table and the actions of the
// data blocks. One block at a time, on the connection's thread.
class TDataBlockInterpreter
{
public:
    static constexpr int MaxObjects = 64;
    static constexpr int MaxArgs = 64;

    TDataBlockInterpreter(QList<TCreatableClass> Classes, TObjectCounter *Counter = nullptr);
    ~TDataBlockInterpreter(); // releases every object of the connection
    TDataBlockInterpreter(const TDataBlockInterpreter &) = delete;
    TDataBlockInterpreter &operator=(const TDataBlockInterpreter &) = delete;

    // One block received: the reply block to send, empty when the action has
    // none. An EDataBlockError means the connection must end: a result or
    // error block where a call belongs, or a payload that does not decode
    // exactly. Failures while carrying out an action become error replies.
    QByteArray Interpret(uint32_t Signature, const QByteArray &Payload);

    int ObjectCount() const;

private:
    QByteArray CreateObject(DataBlock::TBlockReader &r);
    QByteArray GetID(DataBlock::TBlockReader &r);
    QByteArray Invoke(DataBlock::TBlockReader &r);
    void FreeObject(DataBlock::TBlockReader &r);
    QByteArray GetServers(uint8_t action, DataBlock::TBlockReader &r);
    IDispatchTarget *Object(int index) const;
    void Release(size_t slot);

    QList<TCreatableClass> FClasses;
    TObjectCounter *FCounter;
    std::vector<std::unique_ptr<IDispatchTarget>> FObjects; // slot = index; null = free
};

// Conversions between wire values and the variants of the dispatch layer.
namespace WireConvert {
QVariant ToVariant(const DataBlock::TWireVariant &value);
// EDataBlockError when the value has no wire form.
DataBlock::TWireVariant FromVariant(const QVariant &value);
// The final value of a by-ref argument, in the request's form: the same tag
// for a typed by-ref, any value inside the wrapper.
DataBlock::TWireVariant ByRefResult(const DataBlock::TWireVariant &request, const QVariant &sent,
                                    const QVariant &final);
} // namespace WireConvert
