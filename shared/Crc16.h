#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16, most significant bit first, no reflection and no final XOR. With
// the polynomial 0x1021 and the initial value 0xFFFF it is CRC-16/IBM-3740
// (check value 0x29B1 over "123456789"): the check sum of marking-code
// notifications and of the registration number's check code.
quint16 CRCCITT16(const QByteArray &data, quint16 polynomial, quint16 initial);
