#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The base exception of the suite: a message text for the user. Handlers of
// buttons, timers and menus catch it in the base form's guard and show it.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : FMessage(message), FUtf8(message.toUtf8()) {}
    ~Exception() override = default;

    QString Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The silent abort: ends the current action without a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    explicit EAbort(const QString &message) : Exception(message) {}
};

// Raised by Abort(); the page guard swallows it.
[[noreturn]] inline void Abort()
{
    throw EAbort();
}
