#pragma once

#include <QString>

#include "platform/Exceptions.h"

// Result codes of the server's own failures; the device's codes are positive.
enum : int {
    E_NOERROR = 0,
    E_NOHARDWARE = -1,    // "Нет связи"
    E_PORTOPEN = -2,      // "СOM порт недоступен"
    E_PORTBUSY = -3,      // "СOM порт занят другим приложением"
    E_UNKNOWN = -8,       // any other exception: its message
    E_PORTLOCKED = -18,   // "Порт заблокирован"
};

// A failure of a port or a device exchange with its result code.
class EDriverError : public Exception
{
public:
    EDriverError(int code, const QString &msg) : Exception(msg), FErrorCode(code), FWideMessage(msg) {}

    int ErrorCode() const { return FErrorCode; }
    QString WideMessage() const { return FWideMessage; }

private:
    int FErrorCode;
    QString FWideMessage;
};

[[noreturn]] void RaiseDriverError(int code, const QString &msg);

// Texts of the result codes, read through GetRes so a catalog can translate them.
QString SNoHardware();     // -1
QString SPortOpenError();  // -2
QString SPortBusy();       // -3
QString SNoErrors();       // 0
QString SPortLocked();     // -18 (without the holder)
QString SInvalidPacket();  // bad escape pair in a protocol-2 answer

// Text of one of the codes above; empty for any other code.
QString GetResultText(int code);
