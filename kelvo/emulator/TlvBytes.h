#pragma once

// Little-endian numbers and TLVs as the register and its fiscal storage
// write and read them.

#include <QByteArray>
#include <cstdint>

inline QByteArray Le(uint64_t value, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
    return b;
}

inline uint64_t FromLe(const QByteArray &b)
{
    uint64_t v = 0;
    for (int i = int(b.size()) - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}

// The two-byte number at pos: a TLV's tag or length.
inline int WordAt(const QByteArray &b, qsizetype pos)
{
    return uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8);
}

// The fewest little-endian bytes (at least one) that hold value.
inline QByteArray ShortLe(uint64_t value)
{
    QByteArray b = Le(value, 8);
    while (b.size() > 1 && b.endsWith(char(0)))
        b.chop(1);
    return b;
}

inline QByteArray Tlv(int tag, const QByteArray &value)
{
    return Le(uint16_t(tag), 2) + Le(uint16_t(value.size()), 2) + value;
}
