#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

#include "platform/Exceptions.h"

namespace fiscaltest {

// Bytes from "0E 04 04 00" (blanks optional).
inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

inline QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The message of the Exception that f throws, or "<no exception>".
inline QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Pins the user's formats to a comma locale, so any number that picks up the
// locale's decimal separator shows.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(saved); }

private:
    QLocale saved;
};

} // namespace fiscaltest
