/*
 * Lets a transport call an IZelmo object by number with variant arguments, in the style of
 * IDispatch. A caller resolves a name with GetIDOfName and passes the number to Invoke, which
 * checks the call against the GMembers table, converts the arguments and then switches to the real
 * method. Table and switch must agree: the table fixes how many arguments there are and which type
 * each has, and the switch relies on that when it indexes them. Errors come back as HRESULT
 * values, including exceptions derived from Exception or std::exception.
 */
#include "server/com/ZelmoLib.h"

#include <QLocale>

#include <climits>
#include <cmath>
#include <exception>

#include "platform/Exceptions.h"

namespace ZelmoDispatch {

namespace {

using K = TMemberKind;
using A = TArgType;
using R = TResultType;

// A new row also needs a case in Invoke's switch, or the call ends in its default branch. Numbers
// must be unique, since lookup stops at the first match, and they do not follow the row order.
const std::vector<TMemberInfo> GMembers = {
    {"OpenPort", 1, K::Method, {A::Integer, A::Integer, A::Integer}, R::Integer},
    {"ClosePort", 2, K::Method, {}, R::Integer},
    {"SendData", 5, K::Method, {A::Integer, A::Text, A::OutInteger}, R::Text},
    {"FileVersion", 7, K::PropertyGet, {}, R::Text},
    {"ResultDescription", 8, K::PropertyGet, {}, R::Text},
    {"OpenCheck", 13, K::Method, {A::Integer, A::Integer}, R::Integer},
    {"CloseCheck", 14, K::Method, {A::Integer}, R::Integer},
    {"Connect", 15, K::Method, {A::Integer, A::Text, A::Text}, R::Integer},
    {"GetComputerName", 21, K::Method, {}, R::Text},
    {"ResultCode", 3, K::PropertyGet, {}, R::Integer},
    {"LockPort", 4, K::Method, {A::Integer}, R::Integer},
    {"UnlockPort", 6, K::Method, {}, R::Integer},
    {"AdminUnlockPort", 9, K::Method, {A::Integer}, R::Integer},
    {"AdminUnlockPorts", 10, K::Method, {}, R::Integer},
    {"ProtocolType", 201, K::PropertyGetPut, {}, R::Integer},
    {"RawAnswer", 202, K::PropertyGet, {}, R::Text},
    {"RawTxData", 203, K::PropertyGet, {}, R::Text},
};

HRESULT FromDouble(double d, int &out)
{
    if (!std::isfinite(d))
        return DISP_E_OVERFLOW;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d); // banker's rounding, as the variant layer rounds
    // Checked after rounding, because converting a double outside the int range is undefined.
    // 2147483647.4 rounds down and passes, while 2147483647.5 rounds to 2147483648 and is refused.
    if (r < double(INT_MIN) || r > double(INT_MAX))
        return DISP_E_OVERFLOW;
    out = int(r);
    return S_OK;
}

// Refuses instead of truncating, and leaves out untouched when it does.
HRESULT FromInt64(long long v, int &out)
{
    if (v < INT_MIN || v > INT_MAX)
        return DISP_E_OVERFLOW;
    out = int(v);
    return S_OK;
}

} // namespace

const std::vector<TMemberInfo> &Members()
{
    return GMembers;
}

// The pointer leads into the constant table, so it stays valid while the program runs; an unknown
// number gives nullptr.
const TMemberInfo *MemberByDispID(int DispID)
{
    for (const TMemberInfo &m : GMembers)
        if (m.DispID == DispID)
            return &m;
    return nullptr;
}

// "openport" and "OpenPort" both give 1. DispID is left unchanged when the name is unknown.
HRESULT GetIDOfName(const QString &Name, int &DispID)
{
    for (const TMemberInfo &m : GMembers)
        if (Name.compare(QLatin1String(m.Name), Qt::CaseInsensitive) == 0) {
            DispID = m.DispID;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

// An empty variant counts as 0, but an empty string is a type mismatch, since neither number
// parser accepts it. Out is written only on success.
HRESULT VariantToInt(const QVariant &Value, int &Out)
{
    if (!Value.isValid()) { // empty
        Out = 0;
        return S_OK;
    }
    switch (Value.typeId()) {
    case QMetaType::Bool:
        // Automation represents true as -1, not 1.
        Out = Value.toBool() ? -1 : 0;
        return S_OK;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        Out = Value.toInt();
        return S_OK;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Half of ULLONG_MAX is the largest signed value, so the cast below cannot turn a huge
        // number negative. 4000000000 passes this test and is refused by FromInt64.
        if (Value.toULongLong() > ULLONG_MAX / 2)
            return DISP_E_OVERFLOW;
        return FromInt64(static_cast<long long>(Value.toULongLong()), Out);
    case QMetaType::Long:
    case QMetaType::LongLong:
        return FromInt64(Value.toLongLong(), Out);
    case QMetaType::Double:
    case QMetaType::Float:
        return FromDouble(Value.toDouble(), Out);
    case QMetaType::QString: {
        const QString s = Value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first, so "3000000000" overflows here without a detour through
        // double. Text that fails, such as "2.5", "1e3" or a number too long for 64 bits, is tried
        // as a double next: the first two give 2 and 1000, the last overflows.
        const long long v = s.toLongLong(&ok, 10);
        if (ok)
            return FromInt64(v, Out);
        // The C locale keeps the decimal point a point whatever the user's regional settings are.
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok)
            return FromDouble(d, Out);
        return DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT VariantToText(const QVariant &Value, QString &Out)
{
    if (!Value.isValid()) {
        Out.clear();
        return S_OK;
    }
    switch (Value.typeId()) {
    case QMetaType::QString:
        Out = Value.toString();
        return S_OK;
    case QMetaType::Bool:
        Out = Value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        return S_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        Out = Value.toString();
        return S_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes "0.3". Large values
        // switch to an exponent, as in "1e+20".
        Out = QString::number(Value.toDouble(), 'g', 15);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Works in three stages: the kind of call and the argument count, then the conversions, then the
// member itself. A call refused in the first two stages has not touched the object.
HRESULT Invoke(IZelmo &Obj, int DispID, uint16_t Flags, QVariantList &Args,
               const QList<int> &NamedArgs, QVariant *Result, TExcepInfo *ExcepInfo,
               int *ArgErr)
{
    const TMemberInfo *m = MemberByDispID(DispID);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;

    // A write bit takes precedence over the others. Without it only the bit that fits the member
    // is tested, so a caller that sets method and property-get together (1 + 2 = 3) reaches both
    // kinds.
    const bool put = (Flags & DISPATCH_PROPERTYPUT) != 0;
    if (put) {
        if (m->Kind != K::PropertyGetPut)
            return DISP_E_MEMBERNOTFOUND;
        if (Args.size() != 1)
            return DISP_E_BADPARAMCOUNT;
        if (!(NamedArgs.isEmpty() || (NamedArgs.size() == 1 && NamedArgs[0] == DISPID_PROPERTYPUT)))
            return DISP_E_NONAMEDARGS;
    } else {
        const bool wanted = m->Kind == K::Method ? (Flags & DISPATCH_METHOD) != 0
                                                 : (Flags & DISPATCH_PROPERTYGET) != 0;
        if (!wanted)
            return DISP_E_MEMBERNOTFOUND;
        if (!NamedArgs.isEmpty())
            return DISP_E_NONAMEDARGS;
        // The count must match exactly, out arguments included: SendData needs three. The fixed
        // indexes in the switch below depend on this check.
        if (Args.size() != qsizetype(m->Args.size()))
            return DISP_E_BADPARAMCOUNT;
    }

    // Source-order argument i sits at Args[n - 1 - i].
    const int n = int(Args.size());
    // Both vectors are indexed by source position and have a slot for every argument, whatever its
    // type. That is why SendData reads ints[0] and texts[1], and the unused slots stay 0 or empty.
    std::vector<int> ints(size_t(n), 0);
    std::vector<QString> texts(static_cast<size_t>(n), QString());
    // A property write is converted in its own case below, because the table row of ProtocolType
    // lists no arguments to look up here.
    if (!put) {
        for (int i = 0; i < n; ++i) {
            // OpenPort(1, 9600, 100) arrives as 100, 9600, 1; for i = 0 this reads Args[2], the
            // port number.
            const QVariant &v = Args[n - 1 - i];
            HRESULT hr = S_OK;
            switch (m->Args[size_t(i)]) {
            case A::Integer:
                hr = VariantToInt(v, ints[size_t(i)]);
                break;
            case A::Text:
                hr = VariantToText(v, texts[size_t(i)]);
                break;
            case A::OutInteger:
                break; // its value goes in, never out of the member
            }
            if (hr != S_OK) {
                if (ArgErr)
                    *ArgErr = n - 1 - i;
                return hr;
            }
        }
    }

    QVariant value;
    try {
        switch (DispID) {
        case 1: value = Obj.OpenPort(ints[0], ints[1], ints[2]); break;
        case 2: value = Obj.ClosePort(); break;
        case 5: {
            int code = 0;
            value = Obj.SendData(ints[0], texts[1], code);
            // The out argument is last in the source, so it is first in Args. It is written only
            // if SendData returns.
            Args[0] = code;
            break;
        }
        case 7: value = Obj.FileVersion(); break;
        case 8: value = Obj.ResultDescription(); break;
        case 13: value = Obj.OpenCheck(ints[0], ints[1]); break;
        case 14: value = Obj.CloseCheck(ints[0]); break;
        case 15: value = Obj.Connect(ints[0], texts[1], texts[2]); break;
        case 21: value = Obj.GetComputerName(); break;
        case 3: value = Obj.ResultCode(); break;
        case 4: value = Obj.LockPort(ints[0]); break;
        case 6: value = Obj.UnlockPort(); break;
        case 9: value = Obj.AdminUnlockPort(ints[0]); break;
        case 10: value = Obj.AdminUnlockPorts(); break;
        case 201:
            if (put) {
                int v = 0;
                const HRESULT hr = VariantToInt(Args[0], v);
                if (hr != S_OK) {
                    if (ArgErr)
                        *ArgErr = 0;
                    return hr;
                }
                Obj.SetProtocolType(v);
                // A write has no result, so this leaves before Result is assigned.
                return S_OK;
            }
            value = Obj.ProtocolType();
            break;
        case 202: value = Obj.RawAnswer(); break;
        case 203: value = Obj.RawTxData(); break;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    } catch (const Exception &e) {
        // The client sees the same scode for every exception caught here and has to tell them
        // apart by the description.
        if (ExcepInfo)
            *ExcepInfo = {E_UNEXPECTED, QString::fromLatin1(ZelmoLib::ProgID), e.Message()};
        return DISP_E_EXCEPTION;
    } catch (const std::exception &e) {
        // what() is in the local 8-bit encoding, unlike the QString that Message() gives.
        if (ExcepInfo)
            *ExcepInfo = {E_UNEXPECTED, QString::fromLatin1(ZelmoLib::ProgID), QString::fromLocal8Bit(e.what())};
        return DISP_E_EXCEPTION;
    }
    if (Result)
        *Result = value;
    return S_OK;
}

} // namespace ZelmoDispatch
