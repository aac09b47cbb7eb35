#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "server/ports/SerialPort.h"

namespace ProtocolUtils {

// Refuses (Exception, -8 for clients) a command whose length the protocol's
// length field cannot carry, before anything is written.
void CheckCommandLength(const QByteArray &command, qsizetype maxLength);

// True for the status (0x11) and receipt cancel (0x88) commands, which carry
// the operator password in bytes 1..4: traces show those bytes masked.
bool HoldsPassword(const QByteArray &command);

// Little-endian 16-bit value.
QByteArray Word(uint16_t value);

// Holds an exchange until its last write (the final ACK of protocol 1) has
// left the port, however the exchange ends: the next exchange's purge must
// not call it back, or the device keeps the answer and costs a round.
class TDrainOnExit
{
public:
    explicit TDrainOnExit(ISerialPort &port) : FPort(port) {}
    ~TDrainOnExit();
    TDrainOnExit(const TDrainOnExit &) = delete;
    TDrainOnExit &operator=(const TDrainOnExit &) = delete;

private:
    ISerialPort &FPort;
};

} // namespace ProtocolUtils
