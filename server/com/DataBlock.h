#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/Exceptions.h"

// The data blocks of the socket connection: an 8-byte header (signature,
// payload length) and a payload of encoded variants, all little-endian.
namespace DataBlock {

inline constexpr uint32_t CallSig = 0xDA00;
inline constexpr uint32_t ResultSig = 0xDB00;
inline constexpr uint32_t asMask = 0xFF;
inline constexpr int HeaderSize = 8;

enum TAction : uint8_t {
    asError = 0x01,
    asInvoke = 0x02,
    asGetID = 0x03,
    asCreateObject = 0x04,
    asFreeObject = 0x05,
    asGetServers = 0x10,
    asGetGUID = 0x11,
    asGetAppServers = 0x12,
    asSoapCommand = 0x14,
};

// Variant tags (OLE VARTYPE values).
enum : uint32_t {
    VT_EMPTY = 0x00, VT_NULL = 0x01, VT_I2 = 0x02, VT_I4 = 0x03, VT_R4 = 0x04, VT_R8 = 0x05,
    VT_CY = 0x06, VT_DATE = 0x07, VT_BSTR = 0x08, VT_DISPATCH = 0x09, VT_ERROR = 0x0A,
    VT_BOOL = 0x0B, VT_VARIANT = 0x0C, VT_UNKNOWN = 0x0D, VT_DECIMAL = 0x0E, VT_I1 = 0x10,
    VT_UI1 = 0x11, VT_UI2 = 0x12, VT_UI4 = 0x13, VT_I8 = 0x14,
    VT_TYPEMASK = 0x0FFF, VT_ARRAY = 0x2000, VT_BYREF = 0x4000,
};

// Decoding limits: nesting of wrappers and arrays, array dimensions and
// elements, so that no payload can make the reader recurse or allocate
// without bound.
inline constexpr int MaxDepth = 16;
inline constexpr int MaxDimensions = 8;
inline constexpr qint64 MaxElements = 1 << 20;

// A framing or decoding failure: the connection cannot go on.
class EDataBlockError : public Exception
{
public:
    using Exception::Exception;
};

// One encoded value. Tag is the whole tag, flags included. Scalars keep
// their value in Int (integers, BOOL as 0/1, ERROR, DISPATCH, CY and I8 as
// their 64-bit body) or Real (R4, R8, DATE) or Str (BSTR). Arrays keep their
// bounds and either Raw (the body of element types copied as memory) or
// Items (elements that are whole variants). The by-reference wrapper
// (tag exactly VT_BYREF) holds its value as the one element of Items.
struct TWireVariant
{
    uint32_t Tag = VT_EMPTY;
    qint64 Int = 0;
    double Real = 0;
    QString Str;
    QList<int32_t> Lower;
    QList<int32_t> Upper;
    QByteArray Raw;
    QList<TWireVariant> Items;

    uint32_t BaseType() const { return Tag & VT_TYPEMASK; }
    bool IsByRef() const { return (Tag & VT_BYREF) != 0; }
    bool IsArray() const { return (Tag & VT_ARRAY) != 0; }
    bool IsWrapper() const { return Tag == VT_BYREF; }
    qint64 ElementCount() const;

    static TWireVariant Empty() { return {}; }
    static TWireVariant Null();
    static TWireVariant I4(int32_t value);
    static TWireVariant Bool(bool value);
    static TWireVariant Text(const QString &value);
    static TWireVariant Disp(int32_t index);
    static TWireVariant StrArray(const QStringList &values);
    static TWireVariant Wrapper(const TWireVariant &inner);

    bool operator==(const TWireVariant &other) const;
};

// Byte size of a raw array element of that base type, 0 when the type's
// arrays carry whole variants.
int RawElementSize(uint32_t baseType);

// The stock check: the kind byte is exactly a call or a result.
inline bool ValidSignature(uint32_t sig)
{
    return (sig & 0xFF00) == CallSig || (sig & 0xFF00) == ResultSig;
}
inline bool IsResult(uint32_t sig) { return (sig & ResultSig) == ResultSig; }
inline uint8_t ActionOf(uint32_t sig) { return uint8_t(sig & asMask); }

// Header and payload in one buffer, so that the block goes out in one send.
QByteArray MakeBlock(uint32_t sig, const QByteArray &payload);

// The header's fields; EDataBlockError for a bad signature, a negative length
// or one above maxPayload.
struct THeader
{
    uint32_t Signature = 0;
    int32_t Length = 0;
};
THeader ParseHeader(const char *bytes, int32_t maxPayload);

class TBlockWriter
{
public:
    void Put(const TWireVariant &value);
    void PutI4(int32_t value) { Put(TWireVariant::I4(value)); }
    void PutBool(bool value) { Put(TWireVariant::Bool(value)); }
    void PutStr(const QString &value) { Put(TWireVariant::Text(value)); }
    const QByteArray &Data() const { return FData; }

private:
    void PutRaw32(uint32_t value);
    void PutBody(const TWireVariant &value, int depth);
    QByteArray FData;
};

// Reads variants from a payload; every failure is an EDataBlockError.
class TBlockReader
{
public:
    explicit TBlockReader(const QByteArray &payload) : FData(payload) {}

    TWireVariant Get();
    // Protocol integers: any integer tag that fits 32 bits.
    int32_t GetInt();
    // BOOL or an integer.
    bool GetBool();
    QString GetStr();
    bool AtEnd() const { return FPos == FData.size(); }
    qsizetype Remaining() const { return FData.size() - FPos; }
    // The payload must be used up exactly.
    void ExpectEnd() const;

private:
    TWireVariant GetValue(int depth);
    void GetScalar(TWireVariant &v, uint32_t base);
    void GetArray(TWireVariant &v, int depth);
    const char *Take(qsizetype count);
    uint32_t Raw32();

    QByteArray FData;
    qsizetype FPos = 0;
};

// A whole error reply block: STR(message).
QByteArray ErrorBlock(const QString &message);

} // namespace DataBlock
