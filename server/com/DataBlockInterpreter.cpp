/*
 * Carries out the calls that arrive as data blocks on one connection and builds the reply blocks.
 * Interpret checks the signature, wraps the payload in a reader and hands it to the method for the
 * action. Those methods share the slot table FObjects: a create reply gives the client a slot
 * index, which later ID, invoke and free calls send back. An invoke converts wire arguments to
 * QVariants, runs the target, and converts changed by-ref values and the result back.
 * EDataBlockError escapes Interpret for an undecodable payload, whereas failures in the action
 * itself turn into error blocks.
 */
#include "server/com/DataBlockInterpreter.h"

#include <QUuid>

#include <chrono>
#include <cmath>
#include <limits>

#include "server/com/Zelmo.h"

using namespace DataBlock;
using ZelmoDispatch::HRESULT;

namespace {

// Binds one TZelmo to the dispatch functions. The object is held by value, so its state lasts from
// call to call until the slot is released. Name lookup needs no instance and leaves FObject alone.
class TZelmoTarget : public IDispatchTarget
{
public:
    HRESULT GetIDOfName(const QString &Name, int &DispID) override
    {
        return ZelmoDispatch::GetIDOfName(Name, DispID);
    }
    HRESULT Invoke(int DispID, uint16_t Flags, QVariantList &Args, const QList<int> &NamedArgs,
                   QVariant *Result, ZelmoDispatch::TExcepInfo *ExcepInfo) override
    {
        return ZelmoDispatch::Invoke(FObject, DispID, Flags, Args, NamedArgs, Result, ExcepInfo);
    }

private:
    TZelmo FObject;
};

// A reference or error code has no variant of its own in the dispatch layer;
// it arrives as a map the members reject as a type mismatch.
QVariant Opaque(const TWireVariant &v)
{
    return QVariantMap{{QStringLiteral("vt"), v.Tag}, {QStringLiteral("value"), v.Int}};
}

// Only picks the lookup path in CreateObject. A lone "{" passes here, since it both starts and
// ends with a brace as far as "{" alone would allow, so the full form is checked there.
bool IsClassID(const QString &name)
{
    return name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}'));
}

} // namespace

TCreatableClass ZelmoClass()
{
    return {QString::fromLatin1(ZelmoLib::CLSID_Zelmo), QString::fromLatin1(ZelmoLib::ProgID),
            [] { return std::make_unique<TZelmoTarget>(); }};
}

// Object counter

TObjectCounter &TObjectCounter::Process()
{
    static TObjectCounter counter;
    return counter;
}

void TObjectCounter::Inc()
{
    {
        // The lock covers this counter only and is dropped before the parent is updated, so no
        // thread holds two counter locks at once.
        std::lock_guard lock(FCS);
        ++FCount;
    }
    if (FParent)
        FParent->Inc();
}

void TObjectCounter::Dec()
{
    // The handler is copied under the lock and run after it is dropped, so it may call Count or
    // SetOnZero on this counter without deadlock. It runs before the parent is decremented.
    std::function<void()> onZero;
    {
        std::lock_guard lock(FCS);
        // Only the step from 1 to 0 fires the handler and wakes waiters; a call at 0 leaves this
        // count at 0.
        if (FCount > 0 && --FCount == 0) {
            onZero = FOnZero;
            FZero.notify_all();
        }
    }
    if (onZero)
        onZero();
    if (FParent)
        FParent->Dec();
}

int TObjectCounter::Count() const
{
    std::lock_guard lock(FCS);
    return FCount;
}

bool TObjectCounter::WaitZero(int timeoutMs) const
{
    std::unique_lock lock(FCS);
    // The predicate is tested before waiting and again after each wake-up, so a count already at 0
    // returns true at once and a timeout returns false while objects remain.
    return FZero.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FCount == 0; });
}

void TObjectCounter::SetOnZero(std::function<void()> handler)
{
    // Replaces the previous handler; an empty function turns the notification off. Setting it
    // while the count is already 0 does not run it.
    std::lock_guard lock(FCS);
    FOnZero = std::move(handler);
}

// Conversions

namespace WireConvert {

QVariant ToVariant(const TWireVariant &v)
{
    // The wrapper test comes first because its tag has no base type of its own. A wrapper without
    // an item yields an invalid QVariant, the same as VT_EMPTY.
    if (v.IsWrapper())
        return ToVariant(v.Items.value(0));
    if (v.IsArray()) {
        QVariantList list;
        if (RawElementSize(v.BaseType()) == 0) {
            for (const TWireVariant &item : v.Items)
                list.append(ToVariant(item));
            return list;
        }
        return QVariant(v.Raw); // raw element memory: no member takes it
    }
    // The base type drops the by-ref flag, so 0x4003 (by-ref I4) converts just like 0x03. Invoke
    // looks at the original tag later to decide what goes back.
    switch (v.BaseType()) {
    case VT_EMPTY: return QVariant();
    case VT_NULL: return QVariant::fromValue(nullptr);
    case VT_I1: return QVariant::fromValue<signed char>(static_cast<signed char>(v.Int));
    case VT_UI1: return QVariant::fromValue<uchar>(uchar(v.Int));
    case VT_I2: return QVariant::fromValue<short>(short(v.Int));
    case VT_UI2: return QVariant::fromValue<ushort>(ushort(v.Int));
    case VT_I4: return QVariant(int(v.Int));
    case VT_UI4: return QVariant(uint(v.Int));
    case VT_I8: return QVariant(qlonglong(v.Int));
    case VT_R4: return QVariant(float(v.Real));
    case VT_R8:
    case VT_DATE: return QVariant(v.Real);
    // Currency is a 64-bit integer scaled by 10000: 12345 becomes 1.2345.
    case VT_CY: return QVariant(double(v.Int) / 10000.0);
    case VT_BSTR: return QVariant(v.Str);
    case VT_BOOL: return QVariant(v.Int != 0);
    default: return Opaque(v);
    }
}

TWireVariant FromVariant(const QVariant &value)
{
    if (!value.isValid())
        return TWireVariant::Empty();
    switch (value.typeId()) {
    case QMetaType::Nullptr: return TWireVariant::Null();
    case QMetaType::Bool: return TWireVariant::Bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char: return TWireVariant::I4(value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // Values in the signed 32-bit range go out as I4; a UInt of 3000000000 does not fit and
        // goes out as R8.
        if (ok && n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return TWireVariant::I4(int32_t(n));
        TWireVariant v; // never int64 on the wire
        v.Tag = VT_R8;
        v.Real = value.toDouble();
        return v;
    }
    case QMetaType::Float: {
        TWireVariant v;
        v.Tag = VT_R4;
        v.Real = value.toFloat();
        return v;
    }
    case QMetaType::Double: {
        TWireVariant v;
        v.Tag = VT_R8;
        v.Real = value.toDouble();
        return v;
    }
    case QMetaType::QString: return TWireVariant::Text(value.toString());
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // An empty list has no valid bounds here, as Upper would be -1, so it travels as Null.
        // Three items give bounds 0 to 2, and nested lists recurse.
        if (list.isEmpty())
            return TWireVariant::Null();
        TWireVariant v;
        v.Tag = VT_ARRAY | VT_VARIANT;
        v.Lower = {0};
        v.Upper = {int32_t(list.size() - 1)};
        for (const QVariant &item : list)
            v.Items.append(FromVariant(item));
        return v;
    }
    default:
        throw EDataBlockError(QStringLiteral("Bad variant type"));
    }
}

TWireVariant ByRefResult(const TWireVariant &request, const QVariant &sent, const QVariant &final)
{
    // The type is compared as well because QVariant equality converts between numeric types: int 1
    // equals double 1.0. This early return also lets arrays and opaque references go back, as long
    // as the member left them alone.
    if (final.typeId() == sent.typeId() && final == sent)
        return request; // unchanged: the same bytes go back
    if (request.IsWrapper())
        return TWireVariant::Wrapper(FromVariant(final));
    if (request.IsArray())
        throw EDataBlockError(QStringLiteral("Bad variant type"));
    TWireVariant v;
    v.Tag = request.Tag;
    const uint32_t base = request.BaseType();
    bool ok = true;
    switch (base) {
    case VT_BSTR:
        v.Str = final.toString();
        break;
    case VT_BOOL:
        v.Int = final.toBool() ? 1 : 0;
        break;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        v.Real = final.toDouble(&ok);
        break;
    case VT_CY:
        // Rounding undoes the division in ToVariant; plain truncation could lose a unit when the
        // product lands just below the whole number.
        v.Int = std::llround(final.toDouble(&ok) * 10000.0);
        break;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_ERROR: {
        const qlonglong n = final.toLongLong(&ok);
        const int bits = base == VT_I1 || base == VT_UI1 ? 8 : base == VT_I2 || base == VT_UI2 ? 16 : 32;
        const bool isUnsigned = base == VT_UI1 || base == VT_UI2 || base == VT_UI4;
        const qlonglong lo = isUnsigned ? 0 : -(1LL << (bits - 1));
        const qlonglong hi = isUnsigned ? (1LL << bits) - 1 : (1LL << (bits - 1)) - 1;
        // The value must fit the request's tag: I2 allows -32768 to 32767, so 40000 fails. ERROR
        // and UI4 skip the range test, so an error code such as 0x80004005 passes as 2147500037 or
        // as -2147467259.
        if (ok && (n < lo || n > hi) && !(base == VT_ERROR || base == VT_UI4))
            ok = false;
        v.Int = n;
        break;
    }
    default:
        ok = false;
    }
    if (!ok)
        throw EDataBlockError(QStringLiteral("Bad variant type"));
    return v;
}

} // namespace WireConvert

// Interpreter

TDataBlockInterpreter::TDataBlockInterpreter(QList<TCreatableClass> Classes, TObjectCounter *Counter)
    : FClasses(std::move(Classes)), FCounter(Counter)
{
}

TDataBlockInterpreter::~TDataBlockInterpreter()
{
    // Goes through Release rather than just dropping the vector, so that the counter is
    // decremented for each live object.
    for (size_t i = 0; i < FObjects.size(); ++i)
        Release(i);
}

int TDataBlockInterpreter::ObjectCount() const
{
    int n = 0;
    for (const auto &o : FObjects)
        n += o != nullptr;
    return n;
}

void TDataBlockInterpreter::Release(size_t slot)
{
    // A free or unknown slot is ignored, which keeps a repeated free from decrementing the counter
    // twice.
    if (slot >= FObjects.size() || !FObjects[slot])
        return;
    // The object is destroyed before the count drops, so whoever waits for zero finds it gone. The
    // vector keeps its size, so the other indexes stay valid.
    FObjects[slot].reset();
    if (FCounter)
        FCounter->Dec();
}

// The pointer is borrowed from the table and is valid until the slot is released; null means a
// negative, unknown or free index.
IDispatchTarget *TDataBlockInterpreter::Object(int index) const
{
    if (index < 0 || size_t(index) >= FObjects.size() || !FObjects[size_t(index)])
        return nullptr;
    return FObjects[size_t(index)].get();
}

QByteArray TDataBlockInterpreter::Interpret(uint32_t Signature, const QByteArray &Payload)
{
    if (!ValidSignature(Signature))
        throw EDataBlockError(QStringLiteral("Invalid data packet"));
    // This side never calls the client, so any result is out of step.
    if (IsResult(Signature))
        throw EDataBlockError(QStringLiteral("Unexpected result block"));
    // The low byte is the action: 0xDA04 is a create call, answered with 0xDB04.
    const uint8_t action = ActionOf(Signature);
    TBlockReader r(Payload);
    switch (action) {
    case asError:
        throw EDataBlockError(QStringLiteral("Error block sent as a call"));
    case asCreateObject:
        return CreateObject(r);
    case asGetID:
        return GetID(r);
    case asInvoke:
        return Invoke(r);
    case asFreeObject:
        FreeObject(r);
        return {};
    case asGetServers:
    case asGetAppServers:
        return GetServers(action, r);
    default:
        // An unknown action gets an error reply without its payload being read, and the connection
        // goes on.
        return ErrorBlock(QStringLiteral("Invalid action (%1)").arg(action));
    }
}

QByteArray TDataBlockInterpreter::CreateObject(TBlockReader &r)
{
    const QString name = r.GetStr();
    r.ExpectEnd();

    const TCreatableClass *cls = nullptr;
    if (IsClassID(name)) {
        const QUuid id = QUuid::fromString(name);
        // 38 is the 36-character identifier plus two braces. The null identifier is refused too.
        // Comparing parsed values below makes letter case irrelevant.
        if (name.size() != 38 || id.isNull())
            return ErrorBlock(QStringLiteral("Invalid class string: %1").arg(name));
        for (const TCreatableClass &c : FClasses)
            if (QUuid::fromString(c.ClassID) == id)
                cls = &c;
    } else {
        for (const TCreatableClass &c : FClasses)
            if (c.ProgID.compare(name, Qt::CaseInsensitive) == 0)
                cls = &c;
    }
    if (!cls)
        return ErrorBlock(QStringLiteral("Object not available: %1").arg(name));

    // Takes the lowest free slot: with 0 and 2 in use, the next object gets 1. The table grows
    // only when there is no gap.
    size_t slot = 0;
    while (slot < FObjects.size() && FObjects[slot])
        ++slot;
    if (slot >= size_t(MaxObjects))
        return ErrorBlock(QStringLiteral("Too many objects"));
    std::unique_ptr<IDispatchTarget> obj;
    try {
        obj = cls->Create();
    } catch (const Exception &e) {
        return ErrorBlock(e.Message());
    } catch (const std::exception &e) {
        return ErrorBlock(QString::fromLocal8Bit(e.what()));
    }
    if (!obj)
        return ErrorBlock(QStringLiteral("Object not available: %1").arg(name));
    // The table and counter change only after creation has succeeded, so a failed create leaves
    // both as they were.
    if (slot == FObjects.size())
        FObjects.emplace_back();
    FObjects[slot] = std::move(obj);
    if (FCounter)
        FCounter->Inc();

    TBlockWriter w;
    w.Put(TWireVariant::Disp(int32_t(slot)));
    return MakeBlock(ResultSig | asCreateObject, w.Data());
}

QByteArray TDataBlockInterpreter::GetID(TBlockReader &r)
{
    const int index = r.GetInt();
    const QString name = r.GetStr();
    // The payload is fully checked before the index is looked up, so a malformed block ends the
    // connection while a stale index only earns an error reply.
    r.ExpectEnd();
    IDispatchTarget *obj = Object(index);
    if (!obj)
        return ErrorBlock(QStringLiteral("Invalid object index (%1)").arg(index));
    int dispid = 0;
    const HRESULT hr = obj->GetIDOfName(name, dispid);
    TBlockWriter w;
    w.PutI4(hr);
    // The ID follows only on S_OK; otherwise the reply holds just the status.
    if (hr == ZelmoDispatch::S_OK)
        w.PutI4(dispid);
    return MakeBlock(ResultSig | asGetID, w.Data());
}

QByteArray TDataBlockInterpreter::Invoke(TBlockReader &r)
{
    // The read order is the wire layout: index, DISPID, flags, result wanted, both counts, named
    // IDs, then arguments. The counts are checked before they drive the loops.
    const int index = r.GetInt();
    const int dispid = r.GetInt();
    const int flags = r.GetInt();
    const bool expectResult = r.GetBool();
    const int argCount = r.GetInt();
    const int namedCount = r.GetInt();
    if (argCount < 0 || argCount > MaxArgs || namedCount < 0 || namedCount > argCount)
        throw EDataBlockError(QStringLiteral("Invalid data packet: %1 arguments, %2 named").arg(argCount).arg(namedCount));
    QList<int> named;
    for (int i = 0; i < namedCount; ++i)
        named.append(r.GetInt());
    QList<TWireVariant> wireArgs;
    for (int i = 0; i < argCount; ++i)
        wireArgs.append(r.Get());
    r.ExpectEnd();

    IDispatchTarget *obj = Object(index);
    if (!obj)
        return ErrorBlock(QStringLiteral("Invalid object index (%1)").arg(index));

    QVariantList args;
    for (const TWireVariant &a : wireArgs)
        args.append(WireConvert::ToVariant(a));
    // Snapshot taken before the call, because the target changes args in place and ByRefResult
    // needs the old values to detect a change.
    const QVariantList sent = args;
    QVariant result;
    ZelmoDispatch::TExcepInfo excep;
    HRESULT hr;
    try {
        hr = obj->Invoke(dispid, uint16_t(flags & 0xFFFF), args, named, expectResult ? &result : nullptr, &excep);
    } catch (const Exception &e) {
        hr = ZelmoDispatch::DISP_E_EXCEPTION;
        excep = {ZelmoDispatch::E_UNEXPECTED, {}, e.Message()};
    } catch (const std::exception &e) {
        hr = ZelmoDispatch::DISP_E_EXCEPTION;
        excep = {ZelmoDispatch::E_UNEXPECTED, {}, QString::fromLocal8Bit(e.what())};
    }

    TBlockWriter w;
    try {
        w.PutI4(hr);
        if (hr == ZelmoDispatch::DISP_E_EXCEPTION) {
            w.PutI4(excep.scode);
            w.PutStr(excep.Description);
        }
        // By-ref values follow in request order, even when the call failed. value(i) gives an
        // invalid QVariant if the target shortened the list.
        for (int i = 0; i < argCount; ++i)
            if (wireArgs[i].IsByRef())
                w.Put(WireConvert::ByRefResult(wireArgs[i], sent.value(i), args.value(i)));
        // A requested result always takes its place in the reply, Empty on failure, so the layout
        // depends only on the request and the status.
        if (expectResult)
            w.Put(hr == ZelmoDispatch::S_OK ? WireConvert::FromVariant(result) : TWireVariant::Empty());
    } catch (const EDataBlockError &e) {
        return ErrorBlock(e.Message()); // the call ran, its values cannot travel back
    }
    return MakeBlock(ResultSig | asInvoke, w.Data());
}

void TDataBlockInterpreter::FreeObject(TBlockReader &r)
{
    const int index = r.GetInt();
    r.ExpectEnd();
    if (index >= 0)
        Release(size_t(index)); // any valid slot, the top one included; unknown ones are ignored
}

QByteArray TDataBlockInterpreter::GetServers(uint8_t action, TBlockReader &r)
{
    r.ExpectEnd();
    QStringList names;
    for (const TCreatableClass &c : FClasses)
        names.append(c.ProgID);
    TBlockWriter w;
    w.Put(TWireVariant::StrArray(names));
    // Echoes the requested action, as two actions share this method: 0xDA12 is answered with
    // 0xDB12.
    return MakeBlock(ResultSig | action, w.Data());
}
