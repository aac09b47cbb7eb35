/*
 * Computes a CRC-16 over a byte array. The polynomial 0x1021 goes through a 256-entry table built
 * on the first call, any other through a bit-by-bit loop; both give the value the bit loop would.
 */
#include "shared/Crc16.h"

#include <array>

namespace {

using TCrcTable = std::array<quint16, 256>;

TCrcTable MakeTable(quint16 polynomial)
{
    TCrcTable t{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ polynomial) : quint16(crc << 1);
        t[size_t(i)] = crc;
    }
    return t;
}

} // namespace

quint16 CRCCITT16(const QByteArray &data, quint16 polynomial, quint16 initial)
{
    // The serial protocol checks every frame with 0x1021: a byte-wise table
    // keeps that off the exchange's critical path.
    static const TCrcTable ccitt = MakeTable(0x1021);
    quint16 crc = initial;
    if (polynomial == 0x1021) {
        // The register's high byte and the data byte pick the entry: 0xFFFF and '1' (0x31) give
        // 0xCE.
        for (const char ch : data)
            crc = quint16((crc << 8) ^ ccitt[((crc >> 8) ^ quint8(ch)) & 0xFF]);
        return crc;
    }
    for (const char ch : data) {
        crc ^= quint16(quint8(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ polynomial) : quint16(crc << 1);
    }
    return crc;
}
