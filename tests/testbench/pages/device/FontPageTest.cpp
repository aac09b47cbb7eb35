/*
 * Presses the buttons of a font page and compares the memo, the driver's result code and the
 * register's stored user font with fixed expectations. A temporary directory stands in for the
 * program's folder through a faked module path, so font files are looked up there. The tests start
 * on the emulated register and switch to a scripted device where they need chosen results or a log
 * of the calls.
 */
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/VersionInfo.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmFont.h"

namespace {

class FontPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The bin folder has to exist because the small font is opened through bin/../Fonts, and a
        // POSIX system resolves that path by way of bin. The program file itself is not created.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        SetModuleFileNameForTests(dir.filePath(QStringLiteral("bin/tolvane")));
    }

    void TearDown() override
    {
        // The module name is set through a free function and outlives the fixture, so it is
        // replaced here before the next test starts.
        SetModuleFileNameForTests(QString());
        PageTest::TearDown();
    }

    QStringList Run(const char *button)
    {
        Click(Button(page, button));
        return Lines(page.Memo);
    }

    // The name may hold subfolders, which are created first. A failed open is recorded but does
    // not stop the test. The file is closed when f leaves scope, so the data is on disk before a
    // caller uses the path.
    QString WriteFile(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    QTemporaryDir dir;
    TfmFont page;
};

TEST_F(FontPageTest, MetricsOfOneFont)
{
    // The whole memo, starting with an empty line. The last value is derived: 576 / 12 = 48
    // characters per line.
    const QStringList full = {"",
                              " Ширина печати в точках  : 576",
                              " Ширина символа в точках : 12",
                              " Высота символа в точках : 24",
                              " Количество шрифтов      : 7",
                              " Символов в строке       : 48"};
    EXPECT_EQ(Run("btnGetFontMetrics"), full);

    // A width of 0 gives no characters-per-line line.
    Register()->SetFont(3, 0, 24);
    page.seFontType->setValue(3);
    // Taken from the full list by index: 0-1 stay, 2 (character width) is replaced, 3-4 stay, and
    // 5 (characters per line) is dropped, as there is no width to divide by.
    EXPECT_EQ(Run("btnGetFontMetrics"), full.mid(0, 2) + QStringList({" Ширина символа в точках : 0"}) + full.mid(3, 2));

    // A font the device lacks leaves the memo empty.
    page.seFontType->setValue(12);
    EXPECT_EQ(Run("btnGetFontMetrics"), QStringList());
    EXPECT_EQ(int(Driver().ResultCode), 51);
}

TEST_F(FontPageTest, MetricsOfAllFontsGiveOneBlockPerFont)
{
    auto device = UseScriptedDevice();
    // The widths are indexed by font number, so element 0 is only a filler. Font 2 gives 576 / 10
    // = 57 after truncation; font 3 has width 0, so its block is one line shorter.
    device->OnCall(KelvoOp::GetFontMetrics, [](KelvoState &s) {
        const int widths[] = {0, 12, 10, 0};
        if (s.FontType < 1 || s.FontType > 3)
            return 51;
        s.PrintWidth = 576;
        s.CharWidth = widths[s.FontType];
        s.CharHeight = 24 * s.FontType;
        s.FontCount = 3;
        return 0;
    });
    const QString separator = " " + QString(33, '-');
    EXPECT_EQ(Run("btnGetFontsMetrics"),
              QStringList({"", " Количество шрифтов      : 3",
                           separator, " Номер шрифта            : 1", " Ширина печати в точках  : 576",
                           " Ширина символа в точках : 12", " Высота символа в точках : 24",
                           " Символов в строке       : 48",
                           separator, " Номер шрифта            : 2", " Ширина печати в точках  : 576",
                           " Ширина символа в точках : 10", " Высота символа в точках : 48",
                           " Символов в строке       : 57",
                           separator, " Номер шрифта            : 3", " Ширина печати в точках  : 576",
                           " Ширина символа в точках : 0", " Высота символа в точках : 72"}));
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
    EXPECT_TRUE(page.Memo->updatesEnabled());

    // A failing font ends the listing; a failing first request leaves it empty.
    device->SetResults(KelvoOp::GetFontMetrics, {0, 0, 93});
    // The first request supplies the two heading lines, the second the six lines of font 1, and
    // the third fails on font 2, whose block is left out entirely.
    EXPECT_EQ(Run("btnGetFontsMetrics").size(), 2 + 6);
    device->SetResults(KelvoOp::GetFontMetrics, {93});
    EXPECT_EQ(Run("btnGetFontsMetrics"), QStringList());
}

TEST_F(FontPageTest, TestPrintSendsTheCaptionSixteenRowsAndAFeed)
{
    auto device = UseScriptedDevice();
    page.seFontType->setValue(2);
    Click(Button(page, "btnTestPrint"));
    QStringList printed;
    int feed = 0;
    // Each logged call carries its own state, so the strings can be collected in printing order
    // even though they all pass through one property.
    for (const ScriptedCall &call : device->Calls()) {
        if (call.op == KelvoOp::PrintStringWithFont) {
            EXPECT_EQ(call.state.FontType, 2);
            printed.append(call.state.StringForPrinting);
        } else if (call.op == KelvoOp::FeedDocument) {
            feed = call.state.StringQuantity;
        }
    }
    EXPECT_EQ(device->Operations().last(), "FeedDocument");
    EXPECT_EQ(feed, 15);
    // An ASSERT, because the loop below indexes up to printed[16].
    ASSERT_EQ(printed.size(), 17);
    EXPECT_EQ(printed[0], "Шрифт 2");
    for (int row = 0; row < 16; ++row) {
        const QString line = printed[row + 1];
        // Five characters of prefix and sixteen of data: row 1 is "0x10 " followed by codes 16 to
        // 31. Row 0 begins with character 0, so the text must not be cut at a null.
        ASSERT_EQ(line.size(), 5 + 16);
        EXPECT_EQ(line.left(5), QString::asprintf("0x%02x ", 16 * row));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(line[5 + i].unicode(), 16 * row + i);
    }

    // The first failure ends the print.
    device->ClearLog();
    device->SetResults(KelvoOp::PrintStringWithFont, {0, 0, 80});
    Click(Button(page, "btnTestPrint"));
    // The caption and row 0 succeed and row 1 fails: three calls, and no feed after them.
    EXPECT_EQ(device->CallCount(KelvoOp::PrintStringWithFont), 3);
    EXPECT_EQ(device->CallCount(KelvoOp::FeedDocument), 0);
}

TEST_F(FontPageTest, UserFontFromTheDialog)
{
    page.Memo->setPlainText("old");
    answers.PushCancel();
    Click(Button(page, "btnLoadFont"));
    EXPECT_EQ(page.Memo->toPlainText(), "old");
    EXPECT_TRUE(Register()->UserFont().isEmpty());
    EXPECT_EQ(answers.Last().defaultExt, "spf");

    const QString hashBefore = [&] { return Run("btnReadFontHash").join('\n'); }();
    // Fits sixteen two-character groups with one separator between neighbours: 16 * 3 - 1 = 47.
    EXPECT_EQ(hashBefore.size(), 16 * 3 - 1);

    const QString path = WriteFile("user.spf", QByteArray("\x01\x02font", 6));
    answers.PushFile(path);
    Click(Button(page, "btnLoadFont"));
    EXPECT_EQ(page.Memo->toPlainText(), "Шрифт загружен");
    EXPECT_EQ(Register()->UserFont(), QByteArray("\x01\x02font", 6));
    EXPECT_EQ(QString(Driver().FileName), path);
    EXPECT_NE(Run("btnReadFontHash").join('\n'), hashBefore);

    Click(Button(page, "btnResetFont"));
    EXPECT_TRUE(Register()->UserFont().isEmpty());
    // The reset has to bring back the very hash read before the load, not merely a different one.
    EXPECT_EQ(Run("btnReadFontHash").join('\n'), hashBefore);

    // An empty file is refused by the device.
    answers.PushFile(WriteFile("empty.spf", {}));
    Click(Button(page, "btnLoadFont"));
    EXPECT_EQ(page.Memo->toPlainText(), "Ошибка загрузки шрифта");
}

TEST_F(FontPageTest, SmallFontBesideTheProgramsFolder)
{
    // The path is compared as text, so the ".." must stay in it unresolved.
    EXPECT_EQ(TfmFont::SmallFontPath(), dir.filePath("bin/../Fonts/font_9.spf"));
    Click(Button(page, "btnLoadSmallFont"));
    EXPECT_EQ(page.Memo->toPlainText(), "Ошибка загрузки шрифта");
    EXPECT_EQ(int(Driver().ResultCode), -15);

    // The same folder that bin/../Fonts leads to. The second click finds the file without the page
    // being created anew.
    WriteFile("Fonts/font_9.spf", "small");
    Click(Button(page, "btnLoadSmallFont"));
    EXPECT_EQ(page.Memo->toPlainText(), "Шрифт загружен");
    EXPECT_EQ(Register()->UserFont(), "small");
}

} // namespace
