#pragma once

#include <QString>
#include <functional>

#include "platform/Exceptions.h"

// The message of the Exception that f throws, or none when it throws nothing.
inline QString ErrorOf(const std::function<void()> &f, const QString &none = QStringLiteral("<none>"))
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return none;
}
