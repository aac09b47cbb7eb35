#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Puts the writing object's name before each line of the log file and writes
// the bytes exchanged with a device as hex dumps ("-> " sent, "<- " received).
class TLogger
{
public:
    explicit TLogger(const QString &name) : FName(name) {}

    QString Name() const { return FName; }

    void Info(const QString &message) const;
    void Debug(const QString &message) const;
    void Error(const QString &message) const;
    void Error(const QString &message, const std::exception &err) const;
    void WriteSeparator() const;
    // 20 bytes a line, at least one line. Bytes from maskFrom on (when >= 0)
    // are written as "**": they hold a secret.
    void WriteData(const QString &prefix, const QByteArray &data, qsizetype maskFrom = -1) const;
    void WriteTxData(const QByteArray &data, qsizetype maskFrom = -1) const { WriteData(QStringLiteral("-> "), data, maskFrom); }
    void WriteRxData(const QByteArray &data) const { WriteData(QStringLiteral("<- "), data); }

private:
    QString FName;
};
