/*
 * Holds small helpers for the wizard's pages: error boxes, bold labels and choice lists, text file
 * dialogs, input filters and a few settings and texts. Guarded runs a handler and hands whatever
 * it raises to HandleException, which picks the message by exception type. MakeChoiceList builds
 * on BoldFont and SetChoiceItems, and DigitsOnly pairs a TKeyFilter with a validator.
 */
#include "wizard/frame/WizardUi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QRegularExpressionValidator>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/WizardSettings.h"

QString AppTitle()
{
    const QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Marovia") : title;
}

void HandleException(QWidget *parent)
{
    QString message;
    try {
        // Raises the exception being handled once more so that the clauses below can sort it by
        // type; with none in flight, this ends the program.
        throw;
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    MessageBox(parent, message, AppTitle(), MB_OK | MB_ICONERROR);
}

void Guarded(QWidget *parent, const std::function<void()> &handler)
{
    // Button handlers run from Qt's event loop, which exceptions must not cross, so they end here.
    // What the handler did before raising stays done.
    try {
        handler();
    } catch (...) {
        HandleException(parent);
    }
}

QFont BoldFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

QLabel *MakeLabel(const QString &text, QWidget *parent, int pointSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    QFont font = BoldFont(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QListWidget *MakeChoiceList(QWidget *parent, const QStringList &items)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("listBox"));
    list->setFrameShape(QFrame::NoFrame);
    list->setFont(BoldFont(16));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    list->setPalette(palette);
    // Comes after setFont, as the width is measured in the list's font.
    SetChoiceItems(list, items);
    return list;
}

void CentreList(QWidget *list, QWidget *page)
{
    // A 300 pixel list on a 730 pixel page goes to x = 215; a list wider than the page starts at
    // 0.
    list->move(qMax(0, (page->width() - list->width()) / 2), list->y());
}

void SetChoiceItems(QListWidget *list, const QStringList &items)
{
    list->clear();
    int width = 0;
    const QFontMetrics metrics(list->font());
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setSizeHint(QSize(0, 30));
        width = qMax(width, metrics.horizontalAdvance(text));
    }
    // Three items give a height of 3 * 30 + 4 = 94, the 30 matching the size hint above. The width
    // only grows: a list that had long items stays wide when shorter ones replace them.
    list->resize(qMax(list->width(), width + 24), int(items.size()) * 30 + 4);
}

namespace {

const QString TextFileFilter = QStringLiteral("*.txt|*.txt|*.*|*.*");

} // namespace

bool SaveTextFileDialog(QWidget *parent, QString &fileName)
{
    return SaveFileDialog(parent, fileName, TextFileFilter, {}, QStringLiteral("txt"));
}

bool OpenTextFileDialog(QWidget *parent, QString &fileName)
{
    return OpenFileDialog(parent, fileName, TextFileFilter, {}, QStringLiteral("txt"));
}

void SetEditEnabled(QLineEdit *edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colour comes from the application's palette, not the edit's, so switching back finds the
    // unchanged original.
    const QPalette app = QApplication::palette();
    palette.setColor(QPalette::Base, app.color(enabled ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

void SetLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The target becomes the parent, so the filter lives as long as the object it watches.
TKeyFilter::TKeyFilter(QObject *target, std::function<bool(QChar)> Accept)
    : QObject(target), FAccept(std::move(Accept))
{
    target->installEventFilter(this);
}

bool TKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Backspace (code 8) and Ctrl+V pass without Accept being asked; a refused character is
        // swallowed by returning true.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)
            && !FAccept(text.at(0)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void DigitsOnly(QLineEdit *edit)
{
    new TKeyFilter(edit, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // Pastes and drops go through the same rule: a text with anything but
    // digits is refused whole, the edit keeps what it had.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

QString DefaultSysAdminPassword()
{
    return WizardSetting(QStringLiteral("SysAdminPassword"), QStringLiteral("30"));
}

QString ExpectedTaxOfficeURL()
{
    return BrennTaxOfficeURL();
}

QString PreferredOFDName()
{
    return WizardSetting(QStringLiteral("PreferredOFD"), QString());
}

QString RequiredValueText(const QString &Name)
{
    return QStringLiteral("Введите значение \"") + Name + QStringLiteral("\"!");
}

bool IsValidEmail(const QString &Text)
{
    const qsizetype at = Text.indexOf(QLatin1Char('@'));
    // "a@b" has the sign at 1 with 1 < 2 and passes, "a@" has 1 < 1 and fails, and a text without
    // the sign gives -1.
    return at > 0 && at < Text.size() - 1;
}
