/*
 * Checks the storage of secrets: ProtectData turns bytes into a blob under a key kept in a file,
 * and UnprotectData gives the bytes back, or no value when the blob does not verify. The key file
 * path is process-wide, so the fixture points it into a temporary folder and resets it afterwards.
 * Setting the path, even to the same one, makes the next call read the key afresh. A key is made
 * by the first protect, never by an unprotect, and an unacceptable key file is renamed aside and
 * replaced.
 */
#include "platform/ProtectedData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProtectedDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The Ostrevan folder does not exist yet, so its creation and its mode are left to the
        // code under test.
        keyFile = dir.path() + "/Ostrevan/protect.key";
        SetProtectedDataKeyFile(keyFile);
    }
    void TearDown() override { SetProtectedDataKeyFile(QString()); }

    static mode_t modeOf(const QString &path)
    {
        // stat follows symbolic links, so for a link this gives the mode of its target. A failure
        // gives 0, which matches none of the expected modes.
        struct stat st{};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        // Drops the file type bits: a regular file of 0100600 gives 0600.
        return st.st_mode & 07777;
    }
    QStringList asideFiles() const
    {
        // QDir::System is needed for the FIFO case, since QDir::Files alone does not list FIFOs.
        return QDir(dir.path() + "/Ostrevan").entryList({"protect.key.refused-*"}, QDir::Files | QDir::System);
    }
    QByteArray keyBytes() const
    {
        QFile f(keyFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString keyFile;
};

TEST_F(ProtectedDataTest, RoundTripWithoutClearText)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // An empty value, ASCII, multi-byte UTF-8 and all 256 byte values, so neither a zero byte nor
    // the encoding may matter.
    const QList<QByteArray> plains = {QByteArray(), "123456", QString("пароль 30").toUtf8(), all};
    for (const QByteArray &plain : plains) {
        const QByteArray blob = ProtectData(plain);
        // The overhead is a fixed 40 bytes: "123456" gives 46 and the empty value gives 40.
        EXPECT_EQ(blob.size(), plain.size() + 40);
        // The empty value is left out because every array contains it.
        if (plain.size() >= 4) {
            EXPECT_FALSE(blob.contains(plain));
        }
        const auto back = UnprotectData(blob);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
    // A random nonce each time: equal secrets do not give equal blobs.
    EXPECT_NE(ProtectData("30"), ProtectData("30"));
}

TEST_F(ProtectedDataTest, KeyFileIs0600InAPrivateFolder)
{
    // Setting the path creates nothing; the file appears with the first ProtectData.
    EXPECT_FALSE(QFile::exists(keyFile));
    ProtectData("x");
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(modeOf(dir.path() + "/Ostrevan"), 0700u);
    EXPECT_EQ(keyBytes().size(), 32);
    EXPECT_EQ(QDir(dir.path() + "/Ostrevan").entryList(QDir::Files), QStringList{"protect.key"}); // no temp left
    // The default key file is per user, under the config folder.
    SetProtectedDataKeyFile(QString());
    EXPECT_EQ(ProtectedDataKeyFile(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ostrevan/protect.key");
}

TEST_F(ProtectedDataTest, TamperedOrShortValueReadsAsMissing)
{
    const QByteArray blob = ProtectData("the device password");
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray bad = blob;
        // Flips the lowest bit of one byte per round, so every position of the blob is shown to be
        // covered by the check.
        bad[i] = char(bad[i] ^ 0x01);
        EXPECT_FALSE(UnprotectData(bad).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(UnprotectData(blob.left(blob.size() - 1)).has_value());
    EXPECT_FALSE(UnprotectData(blob + 'x').has_value());
    // Even an empty value makes a blob of 40 bytes, so 39 can never be complete.
    EXPECT_FALSE(UnprotectData(blob.left(39)).has_value());
    EXPECT_FALSE(UnprotectData(QByteArray()).has_value());
    EXPECT_FALSE(UnprotectData("the device password").has_value()); // clear text is not a value
    // The untouched blob still opens, so the refusals above come from the changes and not from a
    // lost key.
    EXPECT_TRUE(UnprotectData(blob).has_value());
}

TEST_F(ProtectedDataTest, AnotherKeyReadsAsMissing)
{
    const QByteArray blob = ProtectData("secret");
    // No key exists at this path, so the intact blob fails, and the next ProtectData makes a
    // second, different key here.
    SetProtectedDataKeyFile(dir.path() + "/other/protect.key");
    EXPECT_FALSE(UnprotectData(blob).has_value());
    const QByteArray otherBlob = ProtectData("secret");
    SetProtectedDataKeyFile(keyFile);
    EXPECT_FALSE(UnprotectData(otherBlob).has_value());
    EXPECT_EQ(UnprotectData(blob).value_or(""), "secret");
}

TEST_F(ProtectedDataTest, UnprotectWithoutAKeyCreatesNone)
{
    // 60 bytes is above the 40-byte minimum, so its length alone does not rule it out.
    QByteArray fake(60, 'a');
    EXPECT_FALSE(UnprotectData(fake).has_value());
    EXPECT_FALSE(QFile::exists(keyFile));
}

TEST_F(ProtectedDataTest, UnsafeKeyFileIsSetAsideNotUsedNorDeleted)
{
    const QByteArray blob = ProtectData("old");
    const QByteArray oldKey = keyBytes();

    // spoil damages the key file in one way. An ASSERT inside it returns from the lambda only, and
    // the loop goes on.
    struct Case { const char *what; std::function<void()> spoil; };
    const Case cases[] = {
        {"readable by others", [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0644); }},
        {"group-writable", [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0620); }},
        {"read-only", [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0400); }},
        {"a FIFO", [&] { // would block a plain open()
             QFile::remove(keyFile);
             // Mode 0600 is the accepted one, so only the file type is wrong.
             ASSERT_EQ(::mkfifo(QFile::encodeName(keyFile).constData(), 0600), 0);
         }},
        {"too short", [&] {
             // Truncating keeps mode 0600, so the length of 31 instead of 32 is the only thing
             // wrong.
             QFile f(keyFile);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(oldKey.left(31));
         }},
        {"a symbolic link", [&] {
             // The target holds the right key but has mode 0644, so a chmod through the link would
             // show in the check after the loop.
             const QString target = dir.path() + "/elsewhere.key";
             QFile::remove(target);
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(oldKey);
             f.close();
             ::chmod(QFile::encodeName(target).constData(), 0644);
             QFile::remove(keyFile);
             ASSERT_TRUE(QFile::link(target, keyFile));
         }},
    };
    int aside = 0;
    for (const Case &c : cases) {
        // Put the good key back, then spoil it.
        QFile::remove(keyFile);
        {
            QFile f(keyFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldKey);
        }
        ::chmod(QFile::encodeName(keyFile).constData(), 0600);
        SetProtectedDataKeyFile(keyFile);
        // Proves that the restored key opens the blob, so the refusal below is due to the spoiling
        // alone.
        ASSERT_EQ(UnprotectData(blob).value_or(""), "old") << c.what;
        c.spoil();
        // Drops the good key from memory; otherwise the spoiled file might not be looked at.
        SetProtectedDataKeyFile(keyFile);
        EXPECT_FALSE(UnprotectData(blob).has_value()) << c.what;
        const QByteArray fresh = ProtectData("new");
        EXPECT_EQ(UnprotectData(fresh).value_or(""), "new") << c.what;
        EXPECT_FALSE(UnprotectData(blob).has_value()) << c.what;
        EXPECT_EQ(modeOf(keyFile), 0600u) << c.what;
        EXPECT_EQ(keyBytes().size(), 32) << c.what;
        EXPECT_NE(keyBytes(), oldKey) << c.what;
        // One more file per case, so earlier ones are not overwritten: 1 after the first case, 6
        // after the last.
        EXPECT_EQ(asideFiles().size(), ++aside) << c.what;
    }
    // Setting the link aside changed nothing of the file it points to.
    EXPECT_EQ(modeOf(dir.path() + "/elsewhere.key"), 0644u);
}

TEST_F(ProtectedDataTest, FirstUseFromManyThreadsGivesOneKey)
{
    // SetUp leaves no key file, so the threads race to make it. If two keys were made, a blob
    // sealed with the losing one would not open below.
    constexpr int kThreads = 4;
    std::vector<QByteArray> blobs(kThreads);
    std::vector<std::thread> threads;
    // The vector has its full size beforehand and each thread writes its own element, so no lock
    // is needed.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&blobs, t] { blobs[size_t(t)] = ProtectData(QByteArray::number(t)); });
    for (auto &th : threads)
        th.join();
    SetProtectedDataKeyFile(keyFile); // read the key back from the file
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(UnprotectData(blobs[size_t(t)]).value_or("-"), QByteArray::number(t));
}

} // namespace
