/*
 * Tests file helpers on real files in temporary folders, and version helpers against the running
 * program and the project's CMakeLists.txt. QTemporaryDir removes its folder when it goes out of
 * scope, so the tests leave no files behind.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shared/FileUtils.h"
#include "shared/VersionInfo.h"

namespace {

// A failed assertion returns only from this helper: the test is marked as failed, but the caller
// carries on.
void WriteFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(FileUtils, ReadFileDataKeepsEveryByte)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.bin");
    const QString bytes = dir.filePath("bytes.bin");
    WriteFile(empty, QByteArray());
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // A leading zero byte followed by all 256 values would expose a reader that stops at zero or
    // alters line ends.
    WriteFile(bytes, QByteArray("\x00\xFF", 2) + all);
    EXPECT_TRUE(ReadFileData(empty).isEmpty());
    EXPECT_EQ(ReadFileData(bytes), QByteArray("\x00\xFF", 2) + all);
}

TEST(FileUtils, ReadFileDataOfAMissingFileRaises)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.bin");
    try {
        ReadFileData(missing);
        FAIL() << "no error";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)));
    }
    // A folder exists but cannot be read as a file, and it must raise the same error as a missing
    // one.
    EXPECT_THROW(ReadFileData(dir.path()), EFOpenError);
}

TEST(FileUtils, PathsAndLinks)
{
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/prog")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/prog")), QStringLiteral("/"));
    // A bare name has no folder part and gives an empty string, while the other results keep their
    // final slash.
    EXPECT_EQ(ExtractFilePath(QStringLiteral("prog")), QString());

    QTemporaryDir dir;
    // The target is 905 characters long and does not exist; a symbolic link only stores the text,
    // so it can still be created and read.
    const QString target = QStringLiteral("/") + QString(900, QLatin1Char('x')) + QStringLiteral("/end");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(ReadLinkTarget(link), target); // whole, far past any fixed buffer
    EXPECT_EQ(ReadLinkTarget(dir.filePath("none")), QString());
}

TEST(VersionInfo, ModuleFileAndFolder)
{
    const QString exe = GetModuleFileName();
    // Canonical paths are compared so that a symbolic link on the way to the program makes no
    // difference.
    EXPECT_EQ(QFileInfo(exe).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(GetModFileName(), exe);
    EXPECT_EQ(GetModFilePath(), QFileInfo(exe).absolutePath() + QLatin1Char('/'));
    EXPECT_FALSE(GetModFilePath().endsWith(QStringLiteral("//")));
}

TEST(VersionInfo, VersionIsTheProjectVersion)
{
    // Read at run time, so the source tree must still be where it was at build time.
    QFile cmake(QStringLiteral(SUITE_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("project\\(\\s*\\w+\\s+VERSION\\s+([0-9.]+)"))
            .match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(m.hasMatch());
    QStringList parts = m.captured(1).split(QLatin1Char('.'));
    // A project version may have fewer than four parts, and the missing ones count as zero: 4.13
    // is compared as 4.13.0.0.
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    EXPECT_EQ(GetFileVersionInfoStr(), parts.join(QLatin1Char('.')));
    EXPECT_EQ(GetModuleVersion(), GetFileVersionInfoStr());
    const TModuleVersion v = GetFileVersionInfo();
    EXPECT_EQ(QString::number(v.Major), parts[0]);
    EXPECT_EQ(QString::number(v.Build), parts[3]);

    EXPECT_EQ(ModuleVersionToStr({4, 13, 0, 594}), QStringLiteral("4.13.0.594"));
    EXPECT_EQ(ModuleVersionToStr({}), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(ModuleVersionToStr({65535, 0, 0, 1}), QStringLiteral("65535.0.0.1"));
}
