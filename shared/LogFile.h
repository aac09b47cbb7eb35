#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <mutex>

// The one log file of a program: lines with a time stamp, the writing thread's
// number and a level, rotated by size into numbered older files. Writes
// nothing until a file name is set and it is enabled. Any thread may log.
class TLogFile
{
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    // "05.03.2024 14:07:09.042", local time.
    static QString GetTimeStamp();
    // "[<time stamp>] [<thread, 8 digits at least>] ".
    static QString GetLineHeader();

    void Trace(const QString &data);
    void Info(const QString &data);
    void Error(const QString &data);
    void Debug(const QString &data);
    void Error(const QString &data, const std::exception &e);

    // Data followed by the list text of params: "Read(1, 'x')".
    void Trace(const QString &data, const QVariantList &params);
    void Info(const QString &data, const QVariantList &params);
    void Error(const QString &data, const QVariantList &params);
    void Debug(const QString &data, const QVariantList &params);
    // Data, "=" and the value text of result.
    void Debug(const QString &data, const QVariant &result);
    void Debug(const QString &data, const QVariantList &params, const QVariant &result);

    bool Enabled() const;
    void SetEnabled(bool value);
    QString FileName() const;
    void SetFileName(const QString &value);
    // Megabytes; 0 or less: no rotation.
    int MaxFileSize() const;
    void SetMaxFileSize(int value);
    // Older files kept; 0 or less: no rotation.
    int MaxFileCount() const;
    void SetMaxFileCount(int value);

    // Texts of logged values.
    static QString ListText(const QVariantList &params);
    static QString ValueText(const QVariant &value);
    static QString QuotedText(const QString &text);

private:
    void WriteLine(const QString &mark, const QString &text);
    void Write(const QString &text);
    void OpenFile();
    void CloseFile();
    void RotateFiles();

    int FHandle = -1;
    QString FFileName;
    bool FEnabled = false;
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    mutable std::recursive_mutex FLock;
};

// The program's instance, created on the first call.
TLogFile *GetLogFile();
void FreeLogFile();
