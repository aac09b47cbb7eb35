#include "shared/Crc16.h"

quint16 CRCCITT16(const QByteArray &data, quint16 polynomial, quint16 initial)
{
    quint16 crc = initial;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ polynomial) : quint16(crc << 1);
    }
    return crc;
}
