/*
 * Raises driver failures and supplies the texts for their codes. The texts are functions, not
 * constants, so each call looks them up again and follows a change of the installed catalogue.
 */
#include "shared/DriverError.h"

#include "shared/LangUtils.h"

void RaiseDriverError(int code, const QString &msg)
{
    throw EDriverError(code, msg);
}

// The first letter of both port texts is the Cyrillic Es, then Latin "OM".
QString SNoHardware() { return GetRes("Нет связи"); }
QString SPortOpenError() { return GetRes("\u0421OM порт недоступен"); }
QString SPortBusy() { return GetRes("\u0421OM порт занят другим приложением"); }
QString SNoErrors() { return GetRes("Ошибок нет"); }
QString SPortLocked() { return GetRes("Порт заблокирован"); }
QString SInvalidPacket() { return GetRes("Некорректный формат пакета"); }

// E_UNKNOWN also gets an empty text, as its wording comes from the exception itself.
QString GetResultText(int code)
{
    switch (code) {
    case E_NOERROR: return SNoErrors();
    case E_NOHARDWARE: return SNoHardware();
    case E_PORTOPEN: return SPortOpenError();
    case E_PORTBUSY: return SPortBusy();
    case E_PORTLOCKED: return SPortLocked();
    default: return QString();
    }
}
