/*
 * Turns each question to the user into a DialogRequest and gets the reply either from an installed
 * answerer or from a real Qt dialog. AskHook is asked first, and a Qt dialog is built only when it
 * returns nullopt. Message boxes take this path through ask and showBox; the file, folder and font
 * pickers call AskHook themselves and then copy the answer into the caller's variables. The
 * answerer is one global for the whole process, guarded by g_mutex. ScopedAnswerer swaps its own
 * in and puts the previous one back when destroyed, so nested fixtures must end in the reverse
 * order of their creation.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtGlobal>

namespace Dialogs {

namespace {

// Guards g_answerer and is held only while it is copied or swapped, never while an answerer runs.
QMutex g_mutex;
Answerer g_answerer;

QString appTitle()
{
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

// No hook and no screen to show a dialog on: a test forgot its answerer.
bool cannotShow()
{
    // The cast gives null for a plain QCoreApplication and also when no application object exists;
    // widgets need a QApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QMessageBox::Icon toIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Serves MessageBox as well, because the ID values equal the mr values. mrAll has no case here, so
// it comes out as NoButton, and showBox then adds its own "All" button.
QMessageBox::StandardButton toStandard(int result)
{
    switch (result) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    case mrClose: return QMessageBox::Close;
    case mrHelp: return QMessageBox::Help;
    case mrYesToAll: return QMessageBox::YesToAll;
    case mrNoToAll: return QMessageBox::NoToAll;
    default: return QMessageBox::NoButton;
    }
}

// The result a box gives when closed without a button (Esc, window close).
int escapeResult(const DialogRequest &r)
{
    // The order matters: Cancel wins when present, and No stands in for it only in a MessageDlg.
    // Results {mrYes, mrNo} thus give mrNo for MessageDlg but mrNone for MessageBox, where showBox
    // then sets no escape button itself.
    if (r.results.contains(mrCancel))
        return mrCancel;
    if (r.kind == DialogKind::MessageDlg && r.results.contains(mrNo))
        return mrNo;
    if (r.results.size() == 1)
        return r.results.first();
    return mrNone;
}

int showBox(const DialogRequest &r)
{
    QMessageBox box(toIcon(r.icon), r.caption, r.text, QMessageBox::NoButton, r.parent);
    // Pairs each button with its result, so the clicked one can be looked up after exec without
    // translating Qt's button codes back; the "All" button has no standard code to translate.
    QList<QPair<QAbstractButton *, int>> buttons;
    for (int result : r.results) {
        QAbstractButton *b = nullptr;
        const QMessageBox::StandardButton sb = toStandard(result);
        if (sb != QMessageBox::NoButton)
            b = box.addButton(sb);
        else
            b = box.addButton(QMessageBox::tr("&All"), QMessageBox::AcceptRole);
        buttons.append({b, result});
        if (result == r.defaultResult)
            box.setDefaultButton(qobject_cast<QPushButton *>(b));
        if (result == escapeResult(r))
            box.setEscapeButton(b);
    }
    // Start-up boxes come before the main window is shown: Qt would place
    // them by a hidden window's place, at the screen's corner.
    box.adjustSize();
    // Needs the size that adjustSize has just given the box, since the position is worked out from
    // it.
    box.move(BoxPosition(box.frameGeometry().size(), r.parent));
    box.exec();
    for (const auto &p : buttons) {
        if (p.first == box.clickedButton())
            return p.second;
    }
    // Reached when the clicked button is not in the list: the escape result is used if there is
    // one, else the default button's.
    const int esc = escapeResult(r);
    return esc != mrNone ? esc : r.defaultResult;
}

int ask(const DialogRequest &r)
{
    if (const auto answer = AskHook(r))
        return answer->result;
    return showBox(r);
}

} // namespace

QPoint BoxPosition(const QSize &box, const QWidget *parent)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    QRect area;
    QRect anchor;
    // A hidden parent gives no anchor but still chooses the screen, so the box is centred on the
    // work area of the parent's screen.
    if (window && window->isVisible())
        anchor = window->frameGeometry();
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        area = screen->availableGeometry();
    if (anchor.isEmpty())
        anchor = area;
    QPoint p = anchor.center() - QPoint(box.width() / 2, box.height() / 2);
    if (!area.isEmpty()) {
        // QRect::right() is left + width - 1, hence the + 1. On a 1920x1040 area at 0,0 a 400x200
        // box is centred at 759,419, and its x may not pass 1920 - 400 = 1520. The lower bound is
        // applied last, so a box wider than the area, say 2000, gets x = max(0, -80) = 0 and keeps
        // its left edge visible.
        p.setX(qMax(area.left(), qMin(p.x(), area.right() + 1 - box.width())));
        p.setY(qMax(area.top(), qMin(p.y(), area.bottom() + 1 - box.height())));
    }
    return p;
}

// "Text files (*.txt)|*.txt;*.log|All files|*.*" -> Qt's name filters.
QStringList ToNameFilters(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    // Text without a bar is taken to be in Qt's form already and is only split.
    if (!filter.contains('|'))
        return filter.split(";;", Qt::SkipEmptyParts);
    static const QRegularExpression trailingMasks(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split('|');
    QStringList out;
    // Parts go in pairs of description and masks, and a last description without masks is dropped.
    // "Text files (*.txt)|*.txt;*.log|All files|*.*" gives "Text files (*.txt *.log)" and "All
    // files (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        // Masks already written in the description are cut off, as the real ones are appended in
        // parentheses below and would otherwise stand beside them.
        desc.remove(trailingMasks);
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString &m : masks) {
            m = m.trimmed();
            // As a wildcard "*.*" matches only names that contain a dot, so files without an
            // extension would be hidden.
            if (m == QLatin1String("*.*"))
                m = QStringLiteral("*");
        }
        out << desc + " (" + masks.join(' ') + ")";
    }
    return out;
}

namespace {

// Only the last path component is searched for a dot: "/a.b/report" with "txt" or ".txt" becomes
// "/a.b/report.txt", while "v1.2" counts as having an extension and is kept.
QString withDefaultExt(const QString &name, const QString &defaultExt)
{
    if (name.isEmpty() || defaultExt.isEmpty() || QFileInfo(name).fileName().contains('.'))
        return name;
    QString ext = defaultExt;
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    return name + "." + ext;
}

// A dialog that picks something, confirmed or cancelled.
DialogRequest PickerRequest(DialogKind kind, QWidget *parent, const QString &title)
{
    DialogRequest r;
    r.kind = kind;
    r.parent = parent;
    r.caption = title;
    r.results = {mrOk, mrCancel};
    r.defaultResult = mrOk;
    return r;
}

// Returns false with fileName and filterIndex untouched when the user cancels; both are written
// only on the way to true.
bool fileDialog(DialogKind kind, QWidget *parent, QString &fileName, const QString &filter, const QString &title,
                const QString &defaultExt, const QString &initialDir, int *filterIndex = nullptr)
{
    DialogRequest r = PickerRequest(kind, parent, title);
    r.filter = filter;
    r.fileName = fileName;
    r.defaultExt = defaultExt;
    r.initialDir = initialDir;
    if (filterIndex)
        r.filterIndex = *filterIndex;
    if (const auto answer = AskHook(r)) {
        // Cancelling is recognised by the empty name, not by the answer's result.
        if (answer->fileName.isEmpty())
            return false;
        // An answerer's name skips QFileDialog, which would have added the default suffix, so it
        // is added here to give callers the same outcome.
        fileName = withDefaultExt(answer->fileName, defaultExt);
        if (filterIndex && answer->filterIndex > 0)
            *filterIndex = answer->filterIndex;
        return true;
    }
    QFileDialog dlg(parent, title);
    dlg.setAcceptMode(kind == DialogKind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(kind == DialogKind::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = ToNameFilters(filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    // Callers count from 1 and the list from 0: index 2 selects filters.at(1). An index out of
    // range leaves the dialog's own first choice.
    if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size())
        dlg.selectNameFilter(filters.at(*filterIndex - 1));
    QString ext = defaultExt;
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
    const QFileInfo proposed(fileName);
    if (!initialDir.isEmpty())
        dlg.setDirectory(initialDir);
    else if (!fileName.isEmpty() && proposed.fileName() != fileName)
        dlg.setDirectory(proposed.absolutePath());
    // Only the bare name is passed, after the folder is set; a full path would make the dialog
    // switch to that path's folder and override initialDir.
    if (!fileName.isEmpty())
        dlg.selectFile(proposed.fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().first();
    if (filterIndex) {
        const int chosen = int(filters.indexOf(dlg.selectedNameFilter()));
        // A selected filter that is not found in the list gives -1, and the caller's index then
        // stays as it was.
        if (chosen >= 0)
            *filterIndex = chosen + 1;
    }
    return true;
}

} // namespace

Answerer SetAnswerer(Answerer answerer)
{
    QMutexLocker lock(&g_mutex);
    // After the swap the parameter holds the previous answerer, which is what gets returned.
    std::swap(g_answerer, answerer);
    return answerer;
}

DialogAnswer DefaultAnswer(const DialogRequest &request)
{
    switch (request.kind) {
    case DialogKind::OpenFile:
    case DialogKind::SaveFile:
    case DialogKind::SelectFolder:
    case DialogKind::Font:
        // Pickers cancel although PickerRequest marks mrOk as the default, because there is no
        // chosen file, folder or font to hand back.
        return DialogAnswer::Cancel();
    case DialogKind::OpenUrl:
        return DialogAnswer::Button(mrOk);
    default:
        // Falls back in steps: the default button, else the first result, else mrOk when the
        // request lists no results.
        return DialogAnswer::Button(request.defaultResult != mrNone
                                        ? request.defaultResult
                                        : (request.results.isEmpty() ? mrOk : request.results.first()));
    }
}

std::optional<DialogAnswer> AskHook(const DialogRequest &request)
{
    Answerer answerer;
    {
        // The answerer is copied under the lock and called after its release. It may open another
        // dialog or call SetAnswerer, and either would deadlock on this non-recursive mutex if it
        // were still held.
        QMutexLocker lock(&g_mutex);
        answerer = g_answerer;
    }
    if (answerer)
        return answerer(request);
    if (cannotShow()) {
        qWarning("Dialogs: no answerer installed and no screen; answering a %s request \"%s\" by default",
                 request.kind == DialogKind::OpenUrl ? "link" : "dialog",
                 qPrintable(request.kind == DialogKind::OpenUrl ? request.url.toString() : request.text));
        return DefaultAnswer(request);
    }
    return std::nullopt;
}

// State shared between the fixture and the answerer it installs. Its own mutex lets a dialog be
// answered on one thread while a test reads the record on another.
struct ScopedAnswerer::Data
{
    mutable QMutex mutex;
    QList<DialogRequest> requests;
    QList<DialogAnswer> queue;
    std::optional<DialogAnswer> fallback;
};

ScopedAnswerer::ScopedAnswerer() : d(std::make_shared<Data>())
{
    // Captures the shared pointer, not this: AskHook works on a copy of the answerer, which may
    // still be running when the fixture is gone, and the copy keeps Data alive.
    FPrevious = SetAnswerer([d = d](const DialogRequest &r) {
        QMutexLocker lock(&d->mutex);
        d->requests.append(r);
        // A queued answer is used up by one request, oldest first, whatever the kind of dialog;
        // the fallback is reused for as long as the queue is empty.
        if (!d->queue.isEmpty())
            return d->queue.takeFirst();
        return d->fallback ? *d->fallback : DefaultAnswer(r);
    });
}

ScopedAnswerer::~ScopedAnswerer()
{
    SetAnswerer(FPrevious);
}

void ScopedAnswerer::Push(const DialogAnswer &answer)
{
    QMutexLocker lock(&d->mutex);
    d->queue.append(answer);
}

void ScopedAnswerer::SetDefault(std::optional<DialogAnswer> answer)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = answer;
}

QList<DialogRequest> ScopedAnswerer::Requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

int ScopedAnswerer::Count() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->requests.size());
}

DialogRequest ScopedAnswerer::Last() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests.isEmpty() ? DialogRequest() : d->requests.last();
}

QStringList ScopedAnswerer::Texts() const
{
    QMutexLocker lock(&d->mutex);
    QStringList out;
    for (const DialogRequest &r : d->requests) {
        // The other kinds are left out because pickers and links carry no message text.
        if (r.kind == DialogKind::ShowMessage || r.kind == DialogKind::MessageDlg || r.kind == DialogKind::MessageBox)
            out << r.text;
    }
    return out;
}

int ScopedAnswerer::Pending() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->queue.size());
}

void ScopedAnswerer::Clear()
{
    // The fallback from SetDefault survives; only the record and the unused answers go.
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
    d->queue.clear();
}

} // namespace Dialogs

using namespace Dialogs;

void ShowMessage(const QString &text, QWidget *parent)
{
    DialogRequest r;
    r.kind = DialogKind::ShowMessage;
    r.parent = parent;
    r.text = text;
    r.caption = appTitle();
    r.results = {mrOk};
    r.defaultResult = mrOk;
    ask(r);
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent)
{
    DialogRequest r;
    r.kind = DialogKind::MessageDlg;
    r.parent = parent;
    r.text = text;
    r.dlgType = type;
    r.buttons = buttons;
    switch (type) {
    case mtWarning: r.caption = QStringLiteral("Warning"); r.icon = DialogIcon::Warning; break;
    case mtError: r.caption = QStringLiteral("Error"); r.icon = DialogIcon::Error; break;
    case mtInformation: r.caption = QStringLiteral("Information"); r.icon = DialogIcon::Information; break;
    case mtConfirmation: r.caption = QStringLiteral("Confirm"); r.icon = DialogIcon::Question; break;
    case mtCustom: r.caption = appTitle(); break;
    }
    // TMsgDlgButtons is a set of bits and remembers no order, so this table fixes the order of the
    // results: {mbNo, mbYes} still gives Yes, then No.
    static const struct { TMsgDlgBtn button; int result; } order[] = {
        {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel}, {mbAbort, mrAbort},
        {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll},
        {mbYesToAll, mrYesToAll}, {mbHelp, mrHelp}, {mbClose, mrClose},
    };
    for (const auto &o : order) {
        if (buttons.Contains(o.button))
            r.results << o.result;
    }
    // An empty set still gets an OK button, which also makes results.first() below valid.
    if (r.results.isEmpty())
        r.results << mrOk;
    // As the VCL dialog: OK, else Yes, else Retry, else the first button.
    for (int preferred : {mrOk, mrYes, mrRetry}) {
        if (r.results.contains(preferred)) {
            r.defaultResult = preferred;
            break;
        }
    }
    // {mbNo, mbCancel} holds none of the preferred results, so No, the first in the list, becomes
    // the default; {mbAbort, mbRetry, mbIgnore} has already settled on Retry.
    if (r.defaultResult == mrNone)
        r.defaultResult = r.results.first();
    return ask(r);
}

int MessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags)
{
    DialogRequest r;
    r.kind = DialogKind::MessageBox;
    r.parent = parent;
    r.text = text;
    r.caption = caption;
    r.flags = flags;
    // Each group of flags is masked out on its own. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is
    // 0x124: type 0x4 gives Yes and No, icon 0x20 the question mark, and 0x100 >> 8 = 1 makes No
    // the default. A type without a case gets a single OK.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: r.results = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: r.results = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: r.results = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: r.results = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: r.results = {IDRETRY, IDCANCEL}; break;
    default: r.results = {IDOK}; break;
    }
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: r.icon = DialogIcon::Error; break;
    case MB_ICONQUESTION: r.icon = DialogIcon::Question; break;
    case MB_ICONWARNING: r.icon = DialogIcon::Warning; break;
    case MB_ICONINFORMATION: r.icon = DialogIcon::Information; break;
    default: break;
    }
    const int index = int((flags & MB_DEFMASK) >> 8);
    // A default beyond the last button falls back to the first: MB_OK | MB_DEFBUTTON3 gives index
    // 2 with one result, so IDOK is used.
    r.defaultResult = r.results.value(index < r.results.size() ? index : 0);
    return ask(r);
}

bool OpenFileDialog(QWidget *parent, QString &fileName, const QString &filter, const QString &title,
                    const QString &defaultExt, const QString &initialDir)
{
    return fileDialog(DialogKind::OpenFile, parent, fileName, filter, title, defaultExt, initialDir);
}

bool SaveFileDialog(QWidget *parent, QString &fileName, const QString &filter, const QString &title,
                    const QString &defaultExt, const QString &initialDir)
{
    return fileDialog(DialogKind::SaveFile, parent, fileName, filter, title, defaultExt, initialDir);
}

bool SaveFileDialog(QWidget *parent, QString &fileName, const QString &filter, int &filterIndex,
                    const QString &title, const QString &defaultExt, const QString &initialDir)
{
    return fileDialog(DialogKind::SaveFile, parent, fileName, filter, title, defaultExt, initialDir, &filterIndex);
}

bool SelectFolderDialog(QWidget *parent, QString &folder, const QString &title)
{
    DialogRequest r = PickerRequest(DialogKind::SelectFolder, parent, title);
    r.fileName = folder;
    r.initialDir = folder;
    if (const auto answer = AskHook(r)) {
        // As with files, the name decides: an answer of mrOk without a folder name counts as
        // cancelled.
        if (answer->fileName.isEmpty())
            return false;
        folder = answer->fileName;
        return true;
    }
    QFileDialog dlg(parent, title, folder);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    folder = dlg.selectedFiles().first();
    return true;
}

bool FontDialog(QWidget *parent, QFont &font, const QString &title)
{
    DialogRequest r = PickerRequest(DialogKind::Font, parent, title);
    r.font = font;
    if (const auto answer = AskHook(r)) {
        // Here the result decides, because a QFont has no empty value that could mean cancelled.
        if (answer->result != mrOk)
            return false;
        font = answer->font;
        return true;
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, title);
    // The caller's font is replaced only after confirmation.
    if (ok)
        font = chosen;
    return ok;
}
