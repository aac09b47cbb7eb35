/*
 * Runs the program's dialogs with an answerer in place of a user. Each call describes itself in a
 * DialogRequest, the answerer returns a DialogAnswer, and the caller gets a button, a name or a
 * bool from it. ScopedAnswerer records the requests, hands out queued answers in order and then a
 * default, and gives way to the previous answerer when its scope ends. The answerer is global
 * state, so tests that replace it by hand must put the old one back. The last test covers only
 * where a box is placed.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Dialogs;

namespace {

TEST(DialogsTest, MessageBoxButtonsIconsAndDefaults)
{
    struct Case { unsigned flags; QList<int> results; DialogIcon icon; int defaultResult; };
    // The default follows from the flags: MB_DEFBUTTON2 on yes and no picks the second, IDNO.
    // MB_DEFBUTTON3 on a box with two buttons points at nothing, so the first one, IDRETRY, is
    // used.
    const Case cases[] = {
        {MB_OK, {IDOK}, DialogIcon::None, IDOK},
        {MB_OK | MB_ICONERROR, {IDOK}, DialogIcon::Error, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, DialogIcon::Warning, IDOK},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, DialogIcon::Question, IDNO},
        {MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, DialogIcon::Information, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, DialogIcon::None, IDABORT},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, DialogIcon::None, IDRETRY}, // no third button
    };
    for (const Case &c : cases) {
        // A new answerer for each row keeps the queue empty and makes Last() the request of this
        // row.
        ScopedAnswerer answers;
        // Unanswered, the default button is pressed.
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.flags), c.defaultResult) << c.flags;
        const DialogRequest r = answers.Last();
        EXPECT_EQ(r.kind, DialogKind::MessageBox);
        EXPECT_EQ(r.results, c.results) << c.flags;
        EXPECT_EQ(r.icon, c.icon) << c.flags;
        EXPECT_EQ(r.defaultResult, c.defaultResult) << c.flags;
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.text, "text");
        EXPECT_EQ(r.caption, "caption");
    }
}

TEST(DialogsTest, AnswersComeFromTheQueueThenTheDefault)
{
    QWidget owner;
    ScopedAnswerer answers;
    // MessageDlg and MessageBox share one queue, so the answers must be pushed in the order in
    // which the boxes open.
    answers.PushButton(mrNo);
    answers.PushButton(IDCANCEL);
    EXPECT_EQ(MessageDlg("Удалить?", mtConfirmation, {mbYes, mbNo}, &owner), mrNo);
    EXPECT_EQ(MessageBox(&owner, "Ошибка", "Внимание", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(answers.Pending(), 0);
    // The queue is used up by now, so the box falls back to its own default button.
    EXPECT_EQ(MessageDlg("Again?", mtConfirmation, mbYes | mbNo | mbCancel), mrYes);
    // From here on this replaces the box's own default for unanswered calls.
    answers.SetDefault(DialogAnswer::Button(mrCancel));
    EXPECT_EQ(MessageDlg("Once more?", mtConfirmation, mbYesNoCancel), mrCancel);
    ShowMessage("Готово");

    ASSERT_EQ(answers.Count(), 5);
    EXPECT_EQ(answers.Texts(), (QStringList{"Удалить?", "Ошибка", "Again?", "Once more?", "Готово"}));
    const DialogRequest first = answers.Requests().first();
    EXPECT_EQ(first.parent, &owner);
    EXPECT_EQ(first.kind, DialogKind::MessageDlg);
    EXPECT_EQ(first.dlgType, mtConfirmation);
    // A set written as a list in braces equals the predefined constant.
    EXPECT_EQ(first.buttons, mbYesNo);
    EXPECT_EQ(first.results, (QList<int>{mrYes, mrNo}));
    // MessageDlg() takes no caption; it is derived from the dialog type, and so is the icon.
    EXPECT_EQ(first.caption, "Confirm");
    EXPECT_EQ(first.icon, DialogIcon::Question);
    EXPECT_EQ(answers.Last().kind, DialogKind::ShowMessage);
    EXPECT_EQ(answers.Last().results, QList<int>{mrOk});
    answers.Clear();
    EXPECT_EQ(answers.Count(), 0);
}

TEST(DialogsTest, MessageDlgTypesAndDefaultButton)
{
    struct Case { TMsgDlgType type; TMsgDlgButtons buttons; QString caption; DialogIcon icon; int defaultResult; };
    // The default is not just the first button: abort, retry and ignore give mrRetry. Without a
    // yes or an OK, as with no and cancel, it is mrNo.
    const Case cases[] = {
        {mtWarning, mbOKCancel, "Warning", DialogIcon::Warning, mrOk},
        {mtError, {mbOK}, "Error", DialogIcon::Error, mrOk},
        {mtInformation, {mbOK}, "Information", DialogIcon::Information, mrOk},
        {mtConfirmation, mbYesNo, "Confirm", DialogIcon::Question, mrYes},
        {mtWarning, mbAbortRetryIgnore, "Warning", DialogIcon::Warning, mrRetry},
        {mtWarning, {mbNo, mbCancel}, "Warning", DialogIcon::Warning, mrNo},
    };
    for (const Case &c : cases) {
        ScopedAnswerer answers;
        EXPECT_EQ(MessageDlg("x", c.type, c.buttons), c.defaultResult);
        EXPECT_EQ(answers.Last().caption, c.caption);
        EXPECT_EQ(answers.Last().icon, c.icon);
    }
}

TEST(DialogsTest, FileDialogsTakeTheAnsweredName)
{
    ScopedAnswerer answers;
    // The name works both ways: it goes in as the proposal and comes out as the choice.
    QString name = "/tmp/proposed.txt";
    answers.PushFile("/data/chosen.bin");
    EXPECT_TRUE(OpenFileDialog(nullptr, name, "Binary|*.bin", "Open dump", "bin", "/data"));
    EXPECT_EQ(name, "/data/chosen.bin");
    const DialogRequest r = answers.Last();
    EXPECT_EQ(r.kind, DialogKind::OpenFile);
    // The request still holds the proposal, although name has been overwritten by now.
    EXPECT_EQ(r.fileName, "/tmp/proposed.txt");
    EXPECT_EQ(r.filter, "Binary|*.bin");
    EXPECT_EQ(r.caption, "Open dump");
    EXPECT_EQ(r.defaultExt, "bin");
    EXPECT_EQ(r.initialDir, "/data");

    // The default extension goes on a name typed without one, as in the real dialog.
    answers.PushFile("/data/report");
    // Two answers are queued for the two saves below. The first has no extension and gets .txt;
    // this one has .csv and keeps it.
    answers.PushFile("/data/report.csv");
    EXPECT_TRUE(SaveFileDialog(nullptr, name, "Text|*.txt", {}, "txt"));
    EXPECT_EQ(name, "/data/report.txt");
    EXPECT_TRUE(SaveFileDialog(nullptr, name, "Text|*.txt", {}, "txt"));
    EXPECT_EQ(name, "/data/report.csv");
    EXPECT_EQ(answers.Last().kind, DialogKind::SaveFile);

    // Cancelled (also the default answer): false and the name is kept.
    answers.PushCancel();
    // Only one cancel is queued, for the save dialog. The open dialog after it finds the queue
    // empty and is cancelled by default.
    EXPECT_FALSE(SaveFileDialog(nullptr, name, {}));
    EXPECT_FALSE(OpenFileDialog(nullptr, name, {}));
    EXPECT_EQ(name, "/data/report.csv");

    QString folder = "/start";
    // With no answer waiting, the folder dialog also counts as cancelled and leaves folder at its
    // start value.
    EXPECT_FALSE(SelectFolderDialog(nullptr, folder, "Folder"));
    answers.PushFile("/picked");
    EXPECT_TRUE(SelectFolderDialog(nullptr, folder, "Folder"));
    EXPECT_EQ(folder, "/picked");
    EXPECT_EQ(answers.Last().fileName, "/start");
    EXPECT_EQ(answers.Last().kind, DialogKind::SelectFolder);
}

TEST(DialogsTest, SaveDialogGivesTheChosenFilter)
{
    ScopedAnswerer answers;
    const QString filter = "Archive (*.crpt)|*.crpt|Text (*.txt)|*.txt";
    QString name = "proposed";
    // Filters are counted from 1, so 2 is the text filter and the answer's 1 is the archive
    // filter.
    int index = 2;
    answers.PushFile("/data/a", 1);
    EXPECT_TRUE(SaveFileDialog(nullptr, name, filter, index));
    // The request keeps the proposed index even though the caller's variable has already changed.
    EXPECT_EQ(answers.Last().filterIndex, 2);
    EXPECT_EQ(index, 1);
    // An answer without a filter keeps the proposed one; a cancel changes nothing.
    answers.PushFile("/data/b");
    EXPECT_TRUE(SaveFileDialog(nullptr, name, filter, index));
    EXPECT_EQ(index, 1);
    answers.PushCancel();
    // The last call left 1, so another value is needed to see that a cancel does not touch it.
    index = 2;
    EXPECT_FALSE(SaveFileDialog(nullptr, name, filter, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(name, "/data/b");
}

TEST(DialogsTest, FiltersInBothForms)
{
    // In the form with bars, labels and masks alternate. The masks in the label's brackets are
    // replaced by the real ones, semicolons become spaces, and *.* becomes *, since in Qt *.*
    // would need a dot in the name.
    EXPECT_EQ(ToNameFilters("Text files (*.txt)|*.txt;*.log|All files|*.*"),
              (QStringList{"Text files (*.txt *.log)", "All files (*)"}));
    EXPECT_EQ(ToNameFilters("Файлы ФН|*.fnc"), QStringList{"Файлы ФН (*.fnc)"});
    // Text already in Qt's form is only split at the double semicolons.
    EXPECT_EQ(ToNameFilters("Images (*.png *.bmp);;All (*)"), (QStringList{"Images (*.png *.bmp)", "All (*)"}));
    EXPECT_TRUE(ToNameFilters("").isEmpty());
}

TEST(DialogsTest, AnswerersNestAndRestore)
{
    ScopedAnswerer outer;
    {
        ScopedAnswerer inner;
        inner.PushButton(IDNO);
        EXPECT_EQ(MessageBox(nullptr, "inner", "", MB_YESNO), IDNO);
        EXPECT_EQ(inner.Count(), 1);
    }
    // While the inner answerer was in force it took the request alone, so the outer one recorded
    // nothing.
    EXPECT_EQ(outer.Count(), 0);
    ShowMessage("outer");
    EXPECT_EQ(outer.Texts(), QStringList{"outer"});

    // A plain function answerer works too.
    int calls = 0;
    // SetAnswerer() returns the one it replaces, here the one installed by outer. The function
    // refers to the local calls, so the old one has to be back before this test ends.
    const Answerer old = SetAnswerer([&](const DialogRequest &r) {
        ++calls;
        return DialogAnswer::Button(r.results.last());
    });
    EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNOCANCEL), IDCANCEL);
    SetAnswerer(old);
    EXPECT_EQ(calls, 1);
    // Still 1, from ShowMessage() alone: the box in between went to the plain function.
    EXPECT_EQ(outer.Count(), 1);
}

TEST(DialogsTest, OpenUrlGoesThroughTheHook)
{
    ScopedAnswerer answers;
    // With nothing queued a link counts as opened, unlike the file dialogs, whose default is a
    // cancel.
    EXPECT_TRUE(OpenUrl(QUrl("mailto:support@example.com")));
    EXPECT_EQ(answers.Last().kind, DialogKind::OpenUrl);
    EXPECT_EQ(answers.Last().url, QUrl("mailto:support@example.com"));
    answers.PushCancel();
    EXPECT_FALSE(OpenUrl(QUrl("https://example.com")));
    EXPECT_TRUE(answers.Texts().isEmpty()); // links are not messages
}

TEST(DialogsTest, NoAnswererOffscreenGivesTheDefaultInsteadOfBlocking)
{
    // On a real screen the calls below would open boxes and wait for a user, so the test stops
    // here on any other platform.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    // An empty answerer means that none is installed.
    const Answerer old = SetAnswerer({});
    EXPECT_EQ(MessageBox(nullptr, "unanswered", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    QString name = "x";
    EXPECT_FALSE(OpenFileDialog(nullptr, name, {}));
    SetAnswerer(old);
}

} // namespace

TEST(DialogsTest, BoxesOpenCentredOnTheShownWindowElseOnTheScreen)
{
    // Positions are measured in the area left free by the desktop's own bars, not on the full
    // screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize box(300, 120);
    // Start-up: no window yet, or one not shown: the screen's centre.
    const QPoint screenCentre = area.center() - QPoint(150, 60);
    // BoxPosition() gives the top left corner, so half the box, 150 by 60, lies between it and the
    // centre.
    EXPECT_EQ(Dialogs::BoxPosition(box, nullptr), screenCentre);
    QWidget hidden;
    // The hidden window has a geometry of its own, which must be ignored while it is not shown.
    hidden.setGeometry(0, 0, 200, 100);
    EXPECT_EQ(Dialogs::BoxPosition(box, &hidden), screenCentre);
    // Once the main window is shown: its centre, kept inside the screen.
    QWidget shown;
    shown.setGeometry(area.left() + 100, area.top() + 100, 400, 300);
    shown.show();
    const QPoint onWindow = Dialogs::BoxPosition(box, &shown);
    // The centre is that of the frame, so a title bar counts as part of the window.
    EXPECT_EQ(onWindow + QPoint(150, 60), shown.frameGeometry().center());
    // A box larger than the screen cannot fit both ways. Its top left corner is the one kept in
    // view.
    EXPECT_EQ(Dialogs::BoxPosition(QSize(5000, 5000), &shown), area.topLeft());
}
