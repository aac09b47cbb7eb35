#pragma once

#include <QByteArray>
#include <functional>

#include "shared/DriverError.h"

// Result code of an exchange as the automation object reports it: an
// EDriverError gives its code, any other exception -8.
inline int ResultOf(const std::function<void()> &f, QString *text = nullptr)
{
    try {
        f();
    } catch (const EDriverError &e) {
        if (text)
            *text = e.Message();
        return e.ErrorCode();
    } catch (const Exception &e) {
        if (text)
            *text = e.Message();
        return -8;
    }
    return 0;
}

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
