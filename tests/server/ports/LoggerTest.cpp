/*
 * Writes through a TLogger into a log file in a temporary directory and compares the resulting
 * lines with the expected text. The fixture points the shared log at that file and enables it
 * before the test; Texts() switches it off again, reads the file back and strips the two leading
 * bracketed fields, leaving level, prefix and message. All writes must therefore come before
 * Texts() is called.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "server/ports/Logger.h"
#include "shared/LogFile.h"

namespace {

// Points the program's log file at a temp file for one test.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetLogFile()->SetFileName(FDir.path() + QStringLiteral("/t.log"));
        GetLogFile()->SetEnabled(true);
    }
    // Runs before FDir is destroyed, so the log is freed while its directory still exists.
    void TearDown() override { FreeLogFile(); }
    QStringList Texts()
    {
        GetLogFile()->SetEnabled(false); // closes the file
        QFile f(FDir.path() + QStringLiteral("/t.log"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        for (const QString &l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << QString(l).remove(QRegularExpression(QStringLiteral(R"(^\[[^\]]*\] \[\d+\] )")));
        return out;
    }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(LoggerTest, DumpsAndPrefixes)
{
    TLogger log(QStringLiteral("TComPort"));
    log.WriteTxData(QByteArray::fromHex("0AFF"));
    log.WriteRxData(QByteArray());
    // 41 bytes are one more than two full lines of 20, so the dump must give lines of 20, 20 and 1
    // bytes, each with the prefix repeated.
    QByteArray b41(41, '\x11');
    log.WriteData(QStringLiteral("AData: "), b41);
    // With a count of 3, the first three bytes are shown and the other two are masked as **.
    log.WriteTxData(QByteArray::fromHex("0201112233"), 3);
    log.Error(QStringLiteral("plain"));
    log.Error(QStringLiteral("with"), Exception(QStringLiteral("boom")));
    log.WriteSeparator();
    const QString l20 = QStringLiteral("11 ").repeated(19) + QStringLiteral("11");
    const QStringList expected = {
        "[DEBUG] TComPort -> 0A FF",
        "[DEBUG] TComPort <- ",
        "[DEBUG] TComPort AData: " + l20,
        "[DEBUG] TComPort AData: " + l20,
        "[DEBUG] TComPort AData: 11",
        "[DEBUG] TComPort -> 02 01 11 ** **",
        "[ERROR] TComPort plain",
        "[ERROR] TComPort with (boom)",
        "[ INFO] TComPort " + QString(60, QLatin1Char('-')),
    };
    EXPECT_EQ(Texts(), expected);
}
