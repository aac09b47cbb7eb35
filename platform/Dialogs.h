#pragma once

#include <QFont>
#include <QList>
#include <QStringList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QWidget;

// The one way the suite asks the user something: message boxes in three
// styles (ShowMessage, MessageDlg, MessageBox), file and folder dialogs. Tests install an answerer (Dialogs::SetAnswerer, or the
// recording Dialogs::ScopedAnswerer) so nothing modal ever opens.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore,
    mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

// A set of buttons: MessageDlg(text, mtConfirmation, {mbYes, mbNo}) or mbYes | mbNo.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : FBits(1u << b) {}
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> list)
    {
        for (TMsgDlgBtn b : list)
            FBits |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return FBits & (1u << b); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr unsigned Bits() const { return FBits; }
    constexpr TMsgDlgButtons operator|(TMsgDlgButtons o) const { return FromBits(FBits | o.FBits); }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
    static constexpr TMsgDlgButtons FromBits(unsigned bits)
    {
        TMsgDlgButtons r;
        r.FBits = bits;
        return r;
    }
    unsigned FBits = 0;
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b)
{
    return TMsgDlgButtons(a) | TMsgDlgButtons(b);
}

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Modal results (MessageDlg) and the Windows IDs (MessageBox) share values.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// MessageBox flags: one button set, one icon, optionally the default button.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40, MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00,
    MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000
};
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// An information box with the program's title as caption and an OK button.
void ShowMessage(const QString &text, QWidget *parent = nullptr);

// Caption by type ("Warning", "Error", "Information", "Confirm", program title
// for mtCustom); returns the mr* value of the pressed button, mrCancel (or
// the only button's result) when the box is closed otherwise.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent = nullptr);

// Windows style: returns IDOK, IDCANCEL, IDYES, IDNO, ...
int MessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags);

// File dialogs. fileName is in and out: the proposed name (with or without a
// folder) and, when true is returned, the chosen absolute path. filter takes
// the Delphi form "Text files (*.txt)|*.txt|All files|*.*" or Qt's
// "Text files (*.txt);;All files (*)". defaultExt ("txt", no dot) is appended
// to a typed name without extension. initialDir, when given, is where the
// dialog opens (otherwise the proposed name's folder).
bool OpenFileDialog(QWidget *parent, QString &fileName, const QString &filter, const QString &title = {},
                    const QString &defaultExt = {}, const QString &initialDir = {});
bool SaveFileDialog(QWidget *parent, QString &fileName, const QString &filter, const QString &title = {},
                    const QString &defaultExt = {}, const QString &initialDir = {});
// The same, with filterIndex in and out: the filter entry shown first and,
// when true is returned, the one chosen (from 1, in the filter's order).
bool SaveFileDialog(QWidget *parent, QString &fileName, const QString &filter, int &filterIndex,
                    const QString &title = {}, const QString &defaultExt = {}, const QString &initialDir = {});
// Folder picker: folder is in (start folder) and out (the chosen folder).
bool SelectFolderDialog(QWidget *parent, QString &folder, const QString &title = {});
// Font dialog: font is in (the starting font) and out (the chosen font).
bool FontDialog(QWidget *parent, QFont &font, const QString &title = {});

namespace Dialogs {

enum class DialogKind { ShowMessage, MessageDlg, MessageBox, OpenFile, SaveFile, SelectFolder, OpenUrl, Font };
enum class DialogIcon { None, Information, Warning, Error, Question };

// What was asked, as the answerer (and a recording test) sees it.
struct DialogRequest
{
    DialogKind kind = DialogKind::ShowMessage;
    QWidget *parent = nullptr;
    QString text;             // message text
    QString caption;          // window title (also of file dialogs)
    DialogIcon icon = DialogIcon::None;
    TMsgDlgType dlgType = mtCustom;  // MessageDlg only
    TMsgDlgButtons buttons;          // MessageDlg only
    unsigned flags = 0;              // MessageBox only
    QList<int> results;       // the results the buttons give, in display order
    int defaultResult = mrNone; // the default button's result
    QString filter;           // file dialogs: as given by the caller
    QString fileName;         // file dialogs: the proposed name; folder picker: start folder
    QString defaultExt;
    QString initialDir;
    int filterIndex = 1;      // file dialogs: the filter entry shown first (from 1)
    QUrl url;                 // OpenUrl
    QFont font;               // Font: the starting font
};

// The answerer's reply: a button result for message boxes; for file and
// folder dialogs a name (empty = cancelled); for OpenUrl result != 0 means
// the link was opened; for a font dialog result mrOk with the chosen font.
struct DialogAnswer
{
    int result = mrNone;
    QString fileName;
    QFont font;
    int filterIndex = 0; // file dialogs: the filter entry chosen (from 1); 0 keeps the proposed one

    static DialogAnswer Button(int r) { return {r, {}, {}}; }
    static DialogAnswer File(const QString &name) { return {mrOk, name, {}}; }
    static DialogAnswer Font(const QFont &font) { return {mrOk, {}, font}; }
    static DialogAnswer Cancel() { return {mrCancel, {}, {}}; }
};

using Answerer = std::function<DialogAnswer(const DialogRequest &)>;

// Installs the answerer (empty restores the real dialogs); returns the old one.
// Without an answerer on the "offscreen" platform no dialog is shown either:
// a warning is logged and DefaultAnswer is given, so a forgotten hook fails a
// test instead of hanging it.
Answerer SetAnswerer(Answerer answerer);

// The default button of a message box; Cancel for file and font dialogs; success for OpenUrl.
DialogAnswer DefaultAnswer(const DialogRequest &request);

// Test fixture: installs itself for its lifetime, records every request and
// answers from a queue, then from the default (DefaultAnswer unless set).
class ScopedAnswerer
{
public:
    ScopedAnswerer();
    ~ScopedAnswerer();
    ScopedAnswerer(const ScopedAnswerer &) = delete;
    ScopedAnswerer &operator=(const ScopedAnswerer &) = delete;

    void Push(const DialogAnswer &answer);
    void PushButton(int result) { Push(DialogAnswer::Button(result)); }
    void PushFile(const QString &fileName) { Push(DialogAnswer::File(fileName)); }
    void PushFile(const QString &fileName, int filterIndex)
    {
        DialogAnswer a = DialogAnswer::File(fileName);
        a.filterIndex = filterIndex;
        Push(a);
    }
    void PushCancel() { Push(DialogAnswer::Cancel()); }
    void PushFont(const QFont &font) { Push(DialogAnswer::Font(font)); }
    void SetDefault(std::optional<DialogAnswer> answer); // nullopt: DefaultAnswer

    QList<DialogRequest> Requests() const;
    int Count() const;
    DialogRequest Last() const; // an empty request when none
    QStringList Texts() const;  // the texts of message requests, in order
    int Pending() const;        // queued answers not used yet
    void Clear();

private:
    struct Data;
    std::shared_ptr<Data> d; // shared with the installed answerer
    Answerer FPrevious;
};

// The Qt name filters for a filter in the Delphi or the Qt form ("*.*" becomes "*").
QStringList ToNameFilters(const QString &filter);

// Where a box of this size opens: centred on its parent's window when that
// is shown, else on the screen's work area (parent's screen, else the
// primary one), never past the area's top-left corner.
QPoint BoxPosition(const QSize &box, const QWidget *parent);

// Used by the facade and by platform/Shell.h: the answer from the hook, or
// nullopt when the real dialog is to be shown.
std::optional<DialogAnswer> AskHook(const DialogRequest &request);

using ::MessageBox;
using ::MessageDlg;
using ::OpenFileDialog;
using ::SaveFileDialog;
using ::SelectFolderDialog;
using ::ShowMessage;
using ::FontDialog;

} // namespace Dialogs
