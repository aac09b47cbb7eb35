#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace ProtocolUtils {

// Refuses (Exception, -8 for clients) a command whose length the protocol's
// length field cannot carry, before anything is written.
void CheckCommandLength(const QByteArray &command, qsizetype maxLength);

// True for the status (0x11) and receipt cancel (0x88) commands, which carry
// the operator password in bytes 1..4: traces show those bytes masked.
bool HoldsPassword(const QByteArray &command);

// Little-endian 16-bit value.
QByteArray Word(uint16_t value);

} // namespace ProtocolUtils
