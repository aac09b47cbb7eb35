/*
 * Helpers for one exchange with a device: a length check that throws, a password test, a
 * little-endian encoder and a guard that drains the port in its destructor.
 */
#include "server/protocols/ProtocolUtils.h"

#include "platform/Exceptions.h"

namespace ProtocolUtils {

void CheckCommandLength(const QByteArray &command, qsizetype maxLength)
{
    if (command.size() > maxLength)
        throw Exception(QStringLiteral("Длина команды %1 байт превышает допустимую (%2)").arg(command.size()).arg(maxLength));
}

bool HoldsPassword(const QByteArray &command)
{
    // The size test comes first so that byte 0 exists, and without the cast a signed char 0x88
    // would compare as -120.
    return command.size() >= 5 && (uint8_t(command[0]) == 0x11 || uint8_t(command[0]) == 0x88);
}

QByteArray Word(uint16_t value)
{
    QByteArray b(2, '\0');
    b[0] = char(value & 0xFF);
    b[1] = char(value >> 8);
    return b;
}

TDrainOnExit::~TDrainOnExit()
{
    try {
        FPort.Drain();
    } catch (...) {
        // Only the trace can fail here; the exchange's own result stands.
    }
}

} // namespace ProtocolUtils
