/*
 * Passes messages to the shared log file with the owner's name in front. Info and Debug return
 * early when the log is not enabled, before the line is built, while Error hands its text over
 * without that test. WriteSeparator and WriteData build on Info and Debug and so follow the same
 * switch.
 */
#include "server/ports/Logger.h"

#include <QStringList>

#include <algorithm>

#include "platform/Exceptions.h"
#include "shared/LogFile.h"

void TLogger::Info(const QString &message) const
{
    if (!GetLogFile()->Enabled())
        return;
    GetLogFile()->Info(FName + ' ' + message);
}

void TLogger::Debug(const QString &message) const
{
    if (!GetLogFile()->Enabled())
        return;
    GetLogFile()->Debug(FName + ' ' + message);
}

void TLogger::Error(const QString &message) const
{
    GetLogFile()->Error(FName + ' ' + message);
}

void TLogger::Error(const QString &message, const std::exception &err) const
{
    // The program's own exceptions carry a QString message; for others what() is decoded from the
    // local 8-bit encoding.
    const auto *ex = dynamic_cast<const ::Exception *>(&err);
    const QString text = ex ? ex->Message() : QString::fromLocal8Bit(err.what());
    GetLogFile()->Error(FName + ' ' + message + QStringLiteral(" (") + text + ')');
}

void TLogger::WriteSeparator() const
{
    Info(QString(60, QLatin1Char('-')));
}

void TLogger::WriteData(const QString &prefix, const QByteArray &data, qsizetype maskFrom) const
{
    // Skip formatting the dump when nothing would be written.
    if (!GetLogFile()->Enabled())
        return;
    constexpr int PerLine = 20;
    int pos = 0;
    // The body runs once even for empty data, which logs the bare prefix. 45 bytes give lines of
    // 20, 20 and 5.
    do {
        QStringList digits;
        for (qsizetype i = pos; i < std::min<qsizetype>(pos + PerLine, data.size()); ++i) {
            if (maskFrom >= 0 && i >= maskFrom)
                digits << QStringLiteral("**");
            else
                digits << QStringLiteral("%1").arg(uint8_t(data[i]), 2, 16, QLatin1Char('0')).toUpper();
        }
        Debug(prefix + digits.join(' '));
        pos += PerLine;
    } while (pos < data.size());
}
