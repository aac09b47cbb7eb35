/*
 * Checks how the interface language is stored in locale.ini, remembered during a run and applied
 * to texts. GetLanguage keeps its first answer until ClearLanguageCache, SetLanguage changes the
 * file but not that answer, and InstallTranslation and RemoveTranslation switch the texts that
 * GetRes returns. Cache and catalogue belong to the whole process, so the fixture resets both,
 * together with the data folder, before and after each of its tests. The environment test stands
 * outside the fixture and restores the variables itself.
 */
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Exceptions.h"
#include "platform/UserFolders.h"
#include "shared/DriverTypes.h"
#include "shared/FileUtils.h"
#include "shared/LangUtils.h"
#include "shared/PrinterTypes.h"
#include "shared/untTypes.h"

namespace {

class LangUtilsTest : public testing::Test
{
protected:
    // Removes the whole Ostrevan folder under the user's data path, so that path must not hold
    // anything worth keeping when the tests run.
    void SetUp() override
    {
        QDir(OstrevanDir()).removeRecursively();
        ClearLanguageCache();
        RemoveTranslation();
    }
    void TearDown() override
    {
        ClearLanguageCache();
        RemoveTranslation();
        QDir(OstrevanDir()).removeRecursively();
    }
    static QString OstrevanDir() { return GetUserAppDataPath() + QStringLiteral("/Ostrevan"); }
    static void WriteLocaleIni(const QByteArray &content)
    {
        // Asking for the file name also creates the folder; otherwise this open would fail right
        // after SetUp removed it.
        QFile f(GetLanguageParamsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

} // namespace

TEST_F(LangUtilsTest, DataFolderIsCreated)
{
    // Makes sure that the folder found below was created by the call and is not a leftover.
    ASSERT_FALSE(QFileInfo::exists(OstrevanDir()));
    const QString path = GetUserVelkorPath();
    EXPECT_EQ(path, GetUserAppDataPath() + QStringLiteral("/Ostrevan/Kelvo"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(GetLanguageParamsFileName(), path + QStringLiteral("/locale.ini"));
}

TEST_F(LangUtilsTest, NoLocaleIniReadsRussianAndCreatesTheFolder)
{
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
    EXPECT_TRUE(QFileInfo(OstrevanDir() + QStringLiteral("/Kelvo")).isDir());
    EXPECT_FALSE(QFileInfo::exists(GetLanguageParamsFileName()));
}

// Only an exact EN selects English. Lower case, another language, an empty value, unpaired quotes
// and a missing section all fall back to RU.
TEST_F(LangUtilsTest, StoredLanguageValues)
{
    const struct
    {
        const char *content;
        const char *lang;
    } cases[] = {
        {"[Locale]\nLang=EN\n", "EN"},
        {"[Locale]\r\nLang=EN\r\n", "EN"},
        {"[locale]\nlang = EN\n", "EN"}, // names compare without case, as the profile functions do
        {"[Locale]\nLang=en\n", "RU"},
        {"[Locale]\nLang=DE\n", "RU"},
        {"[Locale]\nLang=\n", "RU"},
        {"[Locale]\nLang=\"EN\"\n", "EN"}, // enclosing quotes are dropped, as the profile functions do
        {"[Locale]\nLang='EN'\n", "EN"},
        {"[Locale]\nLang=\"EN'\n", "RU"},
        {"[Other]\nLang=EN\n", "RU"},
        {"", "RU"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        WriteLocaleIni(c.content);
        // Without this each row would get the answer remembered from the one before.
        ClearLanguageCache();
        EXPECT_EQ(GetLanguage(), QString::fromLatin1(c.lang));
    }
}

TEST_F(LangUtilsTest, SetLanguageWritesButTheRunKeepsItsAnswer)
{
    // This first call fills the cache, which is why the answer is still RU after the file says EN.
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
    SetLanguage(QStringLiteral("EN"));
    // Writing the same value again must replace the line; a second Lang line would break the exact
    // comparison below.
    SetLanguage(QStringLiteral("EN"));
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
    QFile f(GetLanguageParamsFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Locale]\nLang=EN\n"));
    ClearLanguageCache(); // the next run
    EXPECT_EQ(GetLanguage(), QStringLiteral("EN"));
}

TEST_F(LangUtilsTest, SetLanguageKeepsOtherContent)
{
    WriteLocaleIni("; note\n[Other]\nA=1\n[Locale]\nLang=RU\nX=2\n");
    SetLanguage(QStringLiteral("EN"));
    QFile f(GetLanguageParamsFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the value of Lang may change: the comment, the other section, the extra key and their
    // order stay as they were.
    EXPECT_EQ(f.readAll(), QByteArray("; note\n[Other]\nA=1\n[Locale]\nLang=EN\nX=2\n"));
}

TEST_F(LangUtilsTest, UnwritableLocaleIniRaises)
{
    // A folder of that name makes the write fail whatever rights the user running the tests has,
    // which permission bits would not do for root.
    QDir().mkpath(GetLanguageParamsFileName()); // a folder where the file should be
    try {
        SetLanguage(QStringLiteral("EN"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + GetLanguageParamsFileName());
    }
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
}

TEST_F(LangUtilsTest, GetResWithAndWithoutCatalogue)
{
    // The Russian text is itself the lookup key, so it comes back unchanged when there is no
    // catalogue or the catalogue lacks it.
    EXPECT_EQ(GetRes("[да]"), QStringLiteral("[да]"));
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("[да]"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("[нет]"));

    ASSERT_TRUE(InstallTranslation(QStringLiteral("EN")));
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("[yes]"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("[no]"));
    EXPECT_EQ(GetRes("Текст без перевода"), QStringLiteral("Текст без перевода"));
    EXPECT_EQ(FNFindDocumentTypeToStr(3), QStringLiteral("Receipt"));
    // The same number 3 means Receipt in the call above but is unknown here, so the two functions
    // cannot share one table.
    EXPECT_EQ(FNStatusDocumentTypeToStr(3), QStringLiteral("Unknown document type"));
    EXPECT_EQ(GetFNErrorDescription(3), QStringLiteral("Отказ ФН")); // never translated

    // False means that no catalogue was installed, yet the call is not without effect: the English
    // one is gone, as the next line shows.
    EXPECT_FALSE(InstallTranslation(QStringLiteral("RU")));
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("[да]"));
    EXPECT_FALSE(InstallTranslation(QStringLiteral("XX")));
    EXPECT_EQ(GetRes("[нет]"), QStringLiteral("[нет]"));
}

TEST_F(LangUtilsTest, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // A new box is built for each call, so its texts are looked up in the language current at that
    // moment. The ampersand that marks the shortcut key is removed before comparing.
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    };
    InstallTranslation(QStringLiteral("RU"));
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Сохранить как"));
    InstallTranslation(QStringLiteral("EN"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    // Switches Qt's own texts alone, on top of the English catalogue installed just before.
    EXPECT_TRUE(InstallQtTranslation(QStringLiteral("RU")));
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
    EXPECT_FALSE(InstallQtTranslation(QStringLiteral("EN")));
    RemoveTranslation();
}

// The worker keeps reading a text while this thread installs and removes the catalogue 200 times.
// It may see the Russian or the English form, but nothing else, such as an empty or half-changed
// string.
TEST_F(LangUtilsTest, GetResFromWorkersWhileTheCatalogueChanges)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    QThread *worker = QThread::create([&] {
        while (!stop.load()) {
            const QString s = BoolToYesNo(true);
            if (s != QStringLiteral("[да]") && s != QStringLiteral("[yes]"))
                ++bad;
        }
    });
    worker->start();
    for (int i = 0; i < 200; ++i) {
        InstallTranslation(QStringLiteral("EN"));
        RemoveTranslation();
    }
    // Must come before wait, since the worker loops until it sees the flag.
    stop = true;
    worker->wait();
    delete worker;
    EXPECT_EQ(bad.load(), 0);
}

// The first variable that is not empty decides, in the order LANGUAGE, LC_ALL, LANG, and of a list
// such as en:ru the first entry counts. The code before the underscore is returned in upper case,
// so de_DE@euro gives DE; C, POSIX and no setting at all give RU.
TEST(TranslationLanguage, FollowsTheEnvironmentLikeGettext)
{
    const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = qgetenv(names[i]);
    const struct
    {
        const char *language, *lcAll, *lang;
        const char *expected;
    } cases[] = {
        {"", "", "en_US.UTF-8", "EN"},
        {"", "ru_RU.UTF-8", "en_US.UTF-8", "RU"},
        {"en:ru", "ru_RU.UTF-8", "", "EN"},
        {"", "", "C.UTF-8", "RU"},
        {"", "", "POSIX", "RU"},
        {"", "", "", "RU"},
        {"", "", "de_DE@euro", "DE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << "|" << c.lcAll << "|" << c.lang);
        qputenv("LANGUAGE", c.language);
        qputenv("LC_ALL", c.lcAll);
        // Unset so that a value from the surrounding environment cannot take precedence over LANG.
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", c.lang);
        EXPECT_EQ(TranslationLanguage(), QString::fromLatin1(c.expected));
    }
    for (int i = 0; i < 4; ++i) {
        // A null value means that the variable was not set before, so it is unset again and not
        // left as an empty string.
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

TEST_F(LangUtilsTest, ALocaleIniOverTheBoundOrNotAPlainFileReadsAsMissing)
{
    const QByteArray head = "[Locale]\r\nLang=EN\r\n";
    struct Case { const char *what; qint64 size; const char *lang; };
    const Case cases[] = {
        {"at the bound", SmallFileLimit, "EN"},
        {"one byte over", SmallFileLimit + 1, "RU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The padding is a single comment line of semicolons that brings the file to exactly the
        // given size, so the two rows differ in length and not in meaning.
        WriteLocaleIni(head + QByteArray(c.size - head.size(), ';'));
        ClearLanguageCache();
        EXPECT_EQ(GetLanguage(), QString::fromLatin1(c.lang));
    }
    // A FIFO would block a read: it is not opened at all.
    QFile::remove(GetLanguageParamsFileName());
    // If the file type were not checked before opening, the test would hang here instead of
    // failing, because opening a pipe to read waits for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(GetLanguageParamsFileName()).constData(), 0600), 0);
    ClearLanguageCache();
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
    // A refused file gives no value at all, which callers can tell apart from empty content.
    EXPECT_FALSE(ReadSmallFile(GetLanguageParamsFileName()).has_value());
}
