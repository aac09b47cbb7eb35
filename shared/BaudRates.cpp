/*
 * A table lookup behind a range check: code 6 gives 115200, code 10 gives 4800.
 */
#include "shared/BaudRates.h"

int IntToBaudRate(int code)
{
    static const int rates[BaudRateCount] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    if (code < 0 || code >= BaudRateCount)
        return 4800;
    return rates[code];
}
