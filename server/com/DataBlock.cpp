/*
 * Turns tagged variant values into little-endian bytes and back. TBlockWriter appends values to a
 * buffer and MakeBlock puts the signature and length before it; on the receiving side ParseHeader
 * checks those and TBlockReader walks the payload with a moving position. Both directions recurse
 * through wrappers and arrays up to MaxDepth and share the size tables, so a change to a table
 * alters the format for reading and writing alike. Malformed data leaves through Fail as an
 * EDataBlockError.
 */
#include "server/com/DataBlock.h"

#include <QtEndian>

#include <cstring>

namespace DataBlock {

namespace {

[[noreturn]] void Fail(const QString &what)
{
    throw EDataBlockError(what);
}

// Body size of a scalar tag; -1 for the types that cannot travel alone.
int ScalarSize(uint32_t base)
{
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_DECIMAL: // carries no bytes: the value is lost on the way
        return 0;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_DISPATCH:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8: // not sent by any peer; read as 8 bytes only to stay in step
        return 8;
    default:
        // VT_BSTR lands here too, so both callers deal with strings before they ask for a size.
        return -1;
    }
}

bool ItemArrayType(uint32_t base)
{
    // Arrays of these types travel element by element, each with its own tag, unlike those with a
    // RawElementSize, which go as one run of bytes.
    return base == VT_BSTR || base == VT_DISPATCH || base == VT_ERROR || base == VT_VARIANT;
}

} // namespace

qint64 TWireVariant::ElementCount() const
{
    // Bounds are inclusive: 0..2 by 1..4 gives 3 * 4 = 12. No dimensions give 0.
    qint64 count = Lower.isEmpty() ? 0 : 1;
    for (qsizetype i = 0; i < Lower.size(); ++i)
        count *= qint64(Upper[i]) - Lower[i] + 1;
    return count;
}

TWireVariant TWireVariant::Null()
{
    TWireVariant v;
    v.Tag = VT_NULL;
    return v;
}

TWireVariant TWireVariant::I4(int32_t value)
{
    TWireVariant v;
    v.Tag = VT_I4;
    v.Int = value;
    return v;
}

TWireVariant TWireVariant::Bool(bool value)
{
    TWireVariant v;
    v.Tag = VT_BOOL;
    v.Int = value ? 1 : 0;
    return v;
}

TWireVariant TWireVariant::Text(const QString &value)
{
    TWireVariant v;
    v.Tag = VT_BSTR;
    v.Str = value;
    return v;
}

TWireVariant TWireVariant::Disp(int32_t index)
{
    TWireVariant v;
    v.Tag = VT_DISPATCH;
    v.Int = index;
    return v;
}

TWireVariant TWireVariant::StrArray(const QStringList &values)
{
    if (values.isEmpty())
        return Null(); // an empty element-wise array cannot be read by a stock peer
    TWireVariant v;
    v.Tag = VT_ARRAY | VT_BSTR;
    v.Lower = {0};
    // The upper bound is inclusive, so three strings get 0..2.
    v.Upper = {int32_t(values.size() - 1)};
    for (const QString &s : values)
        v.Items.append(Text(s));
    return v;
}

TWireVariant TWireVariant::Wrapper(const TWireVariant &inner)
{
    TWireVariant v;
    // The bare by-ref tag marks a wrapper and its single item is the value. The writer refuses an
    // inner value that is itself by-ref.
    v.Tag = VT_BYREF;
    v.Items = {inner};
    return v;
}

bool TWireVariant::operator==(const TWireVariant &o) const
{
    // Real is compared by its bits: a NaN equals the same NaN, while 0.0 and -0.0 differ.
    return Tag == o.Tag && Int == o.Int && std::memcmp(&Real, &o.Real, sizeof Real) == 0
           && Str == o.Str && Lower == o.Lower && Upper == o.Upper && Raw == o.Raw && Items == o.Items;
}

int RawElementSize(uint32_t base)
{
    // 0 means "not a raw array type"; the reader and the writer both choose the array layout by
    // it.
    switch (base) {
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: return 4;
    case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_I1: case VT_UI1: return 1;
    default: return 0;
    }
}

QByteArray MakeBlock(uint32_t sig, const QByteArray &payload)
{
    QByteArray block(HeaderSize, '\0');
    qToLittleEndian<uint32_t>(sig, block.data());
    // The length counts the payload only, not the header.
    qToLittleEndian<int32_t>(int32_t(payload.size()), block.data() + 4);
    block += payload;
    return block;
}

THeader ParseHeader(const char *bytes, int32_t maxPayload)
{
    // Reads bytes 0 to 7, which the caller must have ready.
    THeader h;
    h.Signature = qFromLittleEndian<uint32_t>(bytes);
    if (!ValidSignature(h.Signature))
        Fail(QStringLiteral("Invalid data packet: signature %1").arg(h.Signature, 8, 16, QLatin1Char('0')));
    h.Length = qFromLittleEndian<int32_t>(bytes + 4);
    if (h.Length < 0 || h.Length > maxPayload)
        Fail(QStringLiteral("Invalid data packet: length %1").arg(h.Length));
    return h;
}

QByteArray ErrorBlock(const QString &message)
{
    // The payload is one string value, so the receiver can read it with GetStr.
    TBlockWriter w;
    w.PutStr(message);
    return MakeBlock(ResultSig | asError, w.Data());
}

// Writer

void TBlockWriter::PutRaw32(uint32_t value)
{
    char b[4];
    qToLittleEndian<uint32_t>(value, b);
    FData.append(b, 4);
}

void TBlockWriter::Put(const TWireVariant &value)
{
    PutBody(value, 0);
}

void TBlockWriter::PutBody(const TWireVariant &v, int depth)
{
    // The outermost value has depth 0; each wrapper or array element adds one.
    if (depth > MaxDepth)
        Fail(QStringLiteral("Bad variant type: nested too deep"));
    if (v.IsWrapper()) {
        // A wrapper is its tag followed by the complete inner value: around an I4 that makes 4 + 4
        // + 4 = 12 bytes.
        PutRaw32(VT_BYREF);
        if (v.Items.size() != 1 || v.Items[0].IsByRef())
            Fail(QStringLiteral("Bad variant type"));
        PutBody(v.Items[0], depth + 1);
        return;
    }
    const uint32_t base = v.BaseType();
    if (v.IsArray()) {
        const qint64 count = v.ElementCount();
        const int rawSize = RawElementSize(base);
        if (v.Lower.isEmpty() || v.Lower.size() != v.Upper.size() || count < 0)
            Fail(QStringLiteral("Bad variant type: array bounds"));
        // Applies to element-wise arrays only; an empty raw array is written in full with a byte
        // count of 0.
        if (rawSize == 0 && count == 0) { // a stock peer cannot read it back
            PutRaw32(VT_NULL);
            return;
        }
        // The order is tag, dimension count, all lower bounds, all upper bounds, then the data. A
        // one-dimensional VT_UI1 array of 3 bytes takes 5 * 4 + 3 = 23 bytes, as its byte count
        // goes before the data.
        PutRaw32(v.Tag);
        PutRaw32(uint32_t(v.Lower.size()));
        for (int32_t l : v.Lower)
            PutRaw32(uint32_t(l));
        for (int32_t u : v.Upper)
            PutRaw32(uint32_t(u));
        if (rawSize) {
            if (v.Raw.size() != count * rawSize)
                Fail(QStringLiteral("Bad variant type: array size"));
            PutRaw32(uint32_t(v.Raw.size()));
            FData += v.Raw;
        } else {
            if (!ItemArrayType(base) || v.Items.size() != count)
                Fail(QStringLiteral("Bad variant type: array elements"));
            for (const TWireVariant &item : v.Items) {
                // A typed array needs exactly its own tag on each element; a VT_VARIANT array may
                // mix types.
                if (base != VT_VARIANT && item.Tag != base)
                    Fail(QStringLiteral("Bad variant type: array element"));
                PutBody(item, depth + 1);
            }
        }
        return;
    }
    if (v.Tag == (VT_BYREF | VT_NULL) || v.Tag == (VT_BYREF | VT_DISPATCH))
        Fail(QStringLiteral("Bad variant type"));
    if ((v.Tag & ~(VT_TYPEMASK | VT_BYREF)) != 0)
        Fail(QStringLiteral("Bad variant type"));
    if (base == VT_BSTR) {
        PutRaw32(v.Tag);
        // Counts UTF-16 units, not bytes: "abc" writes 3 and then 6 bytes.
        PutRaw32(uint32_t(v.Str.size()));
        for (QChar c : v.Str) {
            char b[2];
            qToLittleEndian<uint16_t>(c.unicode(), b);
            FData.append(b, 2);
        }
        return;
    }
    const int size = ScalarSize(base);
    // Never int64 or anything a stock peer would read with an arbitrary size.
    if (size < 0 || base == VT_I8)
        Fail(QStringLiteral("Bad variant type (%1)").arg(base));
    PutRaw32(v.Tag);
    char b[8];
    switch (base) {
    // True is 1 in Int but all bits set on the wire, the usual VARIANT_BOOL.
    case VT_BOOL: qToLittleEndian<uint16_t>(v.Int ? 0xFFFF : 0, b); break;
    case VT_R4: qToLittleEndian<float>(float(v.Real), b); break;
    case VT_R8:
    case VT_DATE: qToLittleEndian<double>(v.Real, b); break;
    // Fills all 8 bytes, of which only the first size are appended: an I2 of -2 sends FE FF. Types
    // of size 0 send their tag alone.
    default: qToLittleEndian<uint64_t>(uint64_t(v.Int), b); break; // low bytes first
    }
    FData.append(b, size);
}

// Reader

const char *TBlockReader::Take(qsizetype count)
{
    // Every read of the payload comes through here, so this is the one check against running past
    // its end. The pointer returned points into FData and is not a copy.
    if (count < 0 || count > Remaining())
        Fail(QStringLiteral("Invalid data packet: payload too short"));
    const char *p = FData.constData() + FPos;
    FPos += count;
    return p;
}

uint32_t TBlockReader::Raw32()
{
    return qFromLittleEndian<uint32_t>(Take(4));
}

void TBlockReader::ExpectEnd() const
{
    // Call after the last expected value, to catch a payload longer than its message.
    if (!AtEnd())
        Fail(QStringLiteral("Invalid data packet: %1 bytes left over").arg(Remaining()));
}

TWireVariant TBlockReader::Get()
{
    return GetValue(0);
}

int32_t TBlockReader::GetInt()
{
    const TWireVariant v = Get();
    switch (v.Tag) {
    case VT_I1: case VT_I2: case VT_I4: case VT_UI1: case VT_UI2:
        return int32_t(v.Int);
    case VT_UI4:
        // Keeps the 32 bits and lets the sign change: 2147483648 becomes -2147483648.
        if (v.Int > INT32_MAX) // flags and codes above 2^31 arrive as I4 from stock peers
            return int32_t(uint32_t(v.Int));
        return int32_t(v.Int);
    default:
        Fail(QStringLiteral("Invalid data packet: integer expected, tag %1").arg(v.Tag));
    }
}

bool TBlockReader::GetBool()
{
    const TWireVariant v = Get();
    // Integers count as booleans as well, true when not 0; strings and null are refused.
    switch (v.Tag) {
    case VT_BOOL: case VT_I1: case VT_I2: case VT_I4: case VT_UI1: case VT_UI2: case VT_UI4:
        return v.Int != 0;
    default:
        Fail(QStringLiteral("Invalid data packet: boolean expected, tag %1").arg(v.Tag));
    }
}

QString TBlockReader::GetStr()
{
    const TWireVariant v = Get();
    // Null or empty variants are not taken as "".
    if (v.Tag != VT_BSTR)
        Fail(QStringLiteral("Invalid data packet: string expected, tag %1").arg(v.Tag));
    return v.Str;
}

TWireVariant TBlockReader::GetValue(int depth)
{
    if (depth > MaxDepth)
        Fail(QStringLiteral("Invalid data packet: nested too deep"));
    TWireVariant v;
    v.Tag = Raw32();
    // Unknown flag bits are refused before the tag is used to choose a layout.
    if ((v.Tag & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) != 0)
        Fail(QStringLiteral("Bad variant type (%1)").arg(v.Tag));
    if (v.IsWrapper()) {
        TWireVariant inner = GetValue(depth + 1);
        inner.Tag &= ~VT_BYREF; // the wrapped value is never by-ref itself
        v.Items.append(inner);
        return v;
    }
    if (v.IsArray()) {
        GetArray(v, depth);
        return v;
    }
    if (v.Tag == (VT_BYREF | VT_NULL) || v.Tag == (VT_BYREF | VT_DISPATCH))
        Fail(QStringLiteral("Bad variant type (%1)").arg(v.Tag));
    GetScalar(v, v.BaseType());
    return v;
}

void TBlockReader::GetScalar(TWireVariant &v, uint32_t base)
{
    if (base == VT_BSTR) {
        const int32_t len = int32_t(Raw32());
        // Compared in 64 bits, as doubling a large len would overflow 32. Coming before resize,
        // the test also keeps a false length from allocating more than the payload could fill.
        if (len < 0 || qint64(len) * 2 > Remaining())
            Fail(QStringLiteral("Invalid data packet: string length %1").arg(len));
        const char *p = Take(qsizetype(len) * 2);
        v.Str.resize(len);
        for (int32_t i = 0; i < len; ++i)
            v.Str[i] = QChar(qFromLittleEndian<uint16_t>(p + 2 * i));
        return;
    }
    const int size = ScalarSize(base);
    if (size < 0)
        Fail(QStringLiteral("Bad variant type (%1)").arg(base));
    const char *p = Take(size);
    switch (base) {
    // Signed and unsigned types widen differently: byte FF is -1 as VT_I1 and 255 as VT_UI1.
    case VT_I1: v.Int = int8_t(p[0]); break;
    case VT_UI1: v.Int = uint8_t(p[0]); break;
    case VT_I2: v.Int = qFromLittleEndian<int16_t>(p); break;
    case VT_UI2: v.Int = qFromLittleEndian<uint16_t>(p); break;
    // Reduced to 0 or 1, the same form TWireVariant::Bool gives, so the two compare equal.
    case VT_BOOL: v.Int = qFromLittleEndian<uint16_t>(p) != 0; break;
    case VT_I4: case VT_ERROR: case VT_DISPATCH: v.Int = qFromLittleEndian<int32_t>(p); break;
    case VT_UI4: v.Int = qFromLittleEndian<uint32_t>(p); break;
    case VT_R4: v.Real = qFromLittleEndian<float>(p); break;
    case VT_R8: case VT_DATE: v.Real = qFromLittleEndian<double>(p); break;
    // A currency value stays the raw integer, in units of 1/10000: 2.5 is held as 25000.
    case VT_CY: case VT_I8: v.Int = qFromLittleEndian<int64_t>(p); break;
    default: break;
    }
}

void TBlockReader::GetArray(TWireVariant &v, int depth)
{
    const uint32_t base = v.BaseType();
    const int rawSize = RawElementSize(base);
    if (!rawSize && !ItemArrayType(base))
        Fail(QStringLiteral("Bad variant type (%1)").arg(v.Tag));
    const int32_t dims = int32_t(Raw32());
    if (dims < 1 || dims > MaxDimensions)
        Fail(QStringLiteral("Invalid data packet: %1 array dimensions").arg(dims));
    // All lower bounds come before the first upper one, so they are collected before any extent
    // can be computed.
    for (int32_t i = 0; i < dims; ++i)
        v.Lower.append(int32_t(Raw32()));
    qint64 count = 1;
    for (int32_t i = 0; i < dims; ++i) {
        const int32_t upper = int32_t(Raw32());
        // An upper bound one below the lower gives extent 0, an empty dimension; anything lower is
        // refused.
        const qint64 extent = qint64(upper) - v.Lower[i] + 1;
        if (extent < 0)
            Fail(QStringLiteral("Invalid data packet: array bounds"));
        count *= extent;
        // Tested on each turn, so the running product is back within the limit before the next
        // multiplication.
        if (count > MaxElements)
            Fail(QStringLiteral("Invalid data packet: array too large"));
        v.Upper.append(upper);
    }
    if (rawSize) {
        const int32_t bytes = int32_t(Raw32());
        // The byte count repeats what the bounds say and must agree: VT_I4 with bounds 0..2 needs
        // 12. A negative count fails here too.
        if (qint64(bytes) != count * rawSize)
            Fail(QStringLiteral("Invalid data packet: array byte count %1").arg(bytes));
        const char *p = Take(bytes);
        // Copies the bytes, so the value does not depend on the packet's buffer.
        v.Raw = QByteArray(p, bytes);
        return;
    }
    // Each element takes at least its 4-byte tag.
    if (count * 4 > Remaining())
        Fail(QStringLiteral("Invalid data packet: array too large"));
    for (qint64 i = 0; i < count; ++i) {
        // Elements may be arrays or wrappers themselves; the depth passed on bounds that
        // recursion.
        TWireVariant item = GetValue(depth + 1);
        if (base != VT_VARIANT && item.Tag != base)
            Fail(QStringLiteral("Invalid data packet: array element tag %1").arg(item.Tag));
        if (base == VT_VARIANT && item.IsByRef())
            Fail(QStringLiteral("Invalid data packet: by-ref array element"));
        v.Items.append(item);
    }
}

} // namespace DataBlock
