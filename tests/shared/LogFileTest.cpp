/*
 * Checks what TLogFile writes by reading the file back from a temporary folder: when it writes at
 * all, the line format for the levels and argument forms, rotation by size, and writing from
 * several threads. The LogFileTest fixture supplies paths and splits a file into lines, while the
 * LogFileTexts test calls the static text helpers without a file. A message reaches the disk once
 * the log has both a name and the enabled flag, so the tests that read lines set both.
 */
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "shared/LogFile.h"

namespace {

// Each test gets its own folder, removed with the fixture, so files of one test cannot be seen by
// another.
class LogFileTest : public ::testing::Test
{
protected:
    QString Path(const QString &name = QStringLiteral("server.log")) const { return FDir.path() + '/' + name; }
    // Splits at CR LF, the line end the log is expected to write. The end of the last line leaves
    // one empty piece, which is dropped, so two finished lines give two entries. A missing or
    // empty file gives none.
    static QStringList Lines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The text after the time stamp, thread number and level mark.
    static QString Text(const QString &line) { return line.mid(line.indexOf(QStringLiteral("] ["), 30) + 1); }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(LogFileTest, WritesNothingUntilNamedAndEnabled)
{
    TLogFile log;
    log.Info(QStringLiteral("a"));
    log.SetEnabled(true);
    log.Info(QStringLiteral("no name"));
    log.SetEnabled(false);
    log.SetFileName(Path());
    log.Info(QStringLiteral("disabled"));
    // Neither the flag alone nor the name alone creates the file. The single line found at the end
    // shows that the earlier messages were not kept for later.
    EXPECT_FALSE(QFile::exists(Path()));
    log.SetEnabled(true);
    log.Info(QStringLiteral("now"));
    ASSERT_EQ(Lines(Path()).size(), 1);
}

TEST_F(LogFileTest, LineFormatAndLevels)
{
    TLogFile log;
    log.SetFileName(Path());
    log.SetEnabled(true);
    log.Trace(QStringLiteral("t"));
    log.Info(QStringLiteral("i"));
    log.Error(QStringLiteral("e"));
    log.Debug(QStringLiteral("d"));
    log.Error(QStringLiteral("Open"), Exception(QStringLiteral("Access denied")));
    log.Debug(QStringLiteral("Read"), QVariantList{1, QStringLiteral("x")}, QVariant(true));
    log.Info(QStringLiteral("L"), QVariantList{});
    log.Debug(QStringLiteral("R"), QVariant());
    const QStringList lines = Lines(Path());
    ASSERT_EQ(lines.size(), 8);
    // The thread number has at least eight digits; the capture is compared with the kernel's id of
    // the calling thread.
    const QRegularExpression header(QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[(\d{8,})\] )"));
    const auto m = header.match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(m.captured(1).toLong(), long(syscall(SYS_gettid)));
    // Level marks are padded to five characters. An exception adds its message after a space, a
    // list becomes the bracketed arguments, and a result follows an equals sign.
    const QStringList texts = {"[TRACE] t", "[ INFO] i", "[ERROR] e", "[DEBUG] d", "[ERROR] Open Access denied",
                               "[DEBUG] Read(1, 'x')=True", "[ INFO] L()", "[DEBUG] R=NULL"};
    // The header length of the first line serves for the others too, since they come from the same
    // thread and the stamp has a fixed width.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].mid(m.capturedLength()), texts[i]);
    // Ten characters of date, a space and twelve of time with milliseconds.
    EXPECT_EQ(TLogFile::GetTimeStamp().size(), 23);
}

TEST(LogFileTexts, QuotedAndValueTexts)
{
    // CR, LF and tab become hex codes outside the quotes, which keeps a text with line breaks on
    // one log line. A quote inside the text is not doubled.
    EXPECT_EQ(TLogFile::QuotedText(QStringLiteral("ab\r\nc")), QStringLiteral("'ab'#$0d#$0a'c'"));
    EXPECT_EQ(TLogFile::QuotedText(QString()), QStringLiteral("''"));
    EXPECT_EQ(TLogFile::QuotedText(QStringLiteral("it's")), QStringLiteral("'it's'"));
    EXPECT_EQ(TLogFile::QuotedText(QStringLiteral("\t")), QStringLiteral("#$09"));
    // A null string counts as NULL when it is a value, though QuotedText above gives two quotes
    // for it.
    EXPECT_EQ(TLogFile::ValueText(QVariant(QString())), QStringLiteral("NULL"));
    EXPECT_EQ(TLogFile::ValueText(QVariant(-42)), QStringLiteral("-42"));
    EXPECT_EQ(TLogFile::ValueText(QVariant(false)), QStringLiteral("False"));
    QObject object;
    // An object is shown by its address, in decimal.
    EXPECT_EQ(TLogFile::ValueText(QVariant::fromValue(&object)), QString::number(reinterpret_cast<quintptr>(&object)));
    EXPECT_EQ(TLogFile::ListText({1, QStringLiteral("a"), QVariant()}), QStringLiteral("(1, 'a', NULL)"));
}

TEST_F(LogFileTest, RotatesAfterTheLineThatCrossesTheLimit)
{
    TLogFile log;
    log.SetFileName(Path());
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(2);
    log.SetEnabled(true);
    // Older files left from earlier runs: .2.log is dropped, .1.log moves up.
    for (const char *name : {"server.log.1.log", "server.log.2.log"}) {
        QFile f(Path(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each old file holds its own first name, so its content tells later where it was moved.
        f.write(name);
    }
    // One such line is 600 KiB and stays below the limit of 1024 KiB; the second brings the file
    // to 1200 KiB and crosses it.
    const QString big(600 * 1024, QLatin1Char('x'));
    log.Info(big);
    EXPECT_EQ(Lines(Path("server.log.1.log")).value(0), QStringLiteral("server.log.1.log"));
    log.Info(big); // crosses 1 MB: written whole, then rotated
    EXPECT_EQ(QFileInfo(Path()).size(), 0);
    EXPECT_EQ(Lines(Path("server.log.1.log")).size(), 2);
    EXPECT_EQ(Lines(Path("server.log.2.log")).value(0), QStringLiteral("server.log.1.log"));
    log.Info(QStringLiteral("next"));
    ASSERT_EQ(Lines(Path()).size(), 1);
    EXPECT_TRUE(Lines(Path())[0].endsWith(QStringLiteral("[ INFO] next")));
}

TEST_F(LogFileTest, NoRotationWithoutFileCount)
{
    TLogFile log;
    log.SetFileName(Path());
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(0);
    log.SetEnabled(true);
    // Three lines make 2100 KiB, twice the limit, yet with a file count of 0 they stay in one
    // file.
    const QString big(700 * 1024, QLatin1Char('x'));
    log.Info(big);
    log.Info(big);
    log.Info(big);
    EXPECT_EQ(Lines(Path()).size(), 3);
    EXPECT_FALSE(QFile::exists(Path("server.log.1.log")));
}

TEST_F(LogFileTest, LinesFromThreadsNeverInterleave)
{
    TLogFile log;
    log.SetFileName(Path());
    log.SetEnabled(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.Info(QString(50, QLatin1Char('a' + t)));
        });
    // The file is read after the writers have ended, so 4 x 200 = 800 lines must be there.
    for (auto &th : threads)
        th.join();
    const QStringList lines = Lines(Path());
    ASSERT_EQ(lines.size(), 800);
    // Fifty times one letter up to the line end: a line with letters of two threads mixed matches
    // no alternative.
    const QRegularExpression whole(QStringLiteral(R"(\[ INFO\] (a{50}|b{50}|c{50}|d{50})$)"));
    for (const QString &l : lines)
        ASSERT_TRUE(whole.match(l).hasMatch()) << l.toStdString();
}
