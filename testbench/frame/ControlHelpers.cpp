/*
 * Builds and configures input controls from code, and limits what a user can type or paste while
 * leaving text set by code alone. Line edits are limited by a key filter or by a validator that
 * compares each candidate with the text already held. Memos get an event filter that takes over
 * pasting and blocks keys once the text is full. Each filter or validator is created as a child of
 * the control it serves, so it is deleted with that control and the caller frees nothing.
 */
#include "testbench/frame/ControlHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "shared/LangUtils.h"

QPushButton *NewButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(GetRes(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QCheckBox *NewCheckBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(GetRes(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit *NewEdit(QWidget *parent, const char *name, bool readOnly, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

namespace {

// Lets NumberKeyPress judge key presses before the edit sees them. A refusal comes back as a null
// character, and the filter then swallows the event by returning true.
class TNumberKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key with Ctrl is a shortcut (paste among them), not a typed character.
        if (event->type() == QEvent::KeyPress
            && !(static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Arrow and function keys carry no text, so they skip the test and reach the edit.
            if (text.size() == 1) {
                QChar key = text.at(0);
                NumberKeyPress(watched, key);
                if (key.isNull())
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void NumberKeyPress(QObject *, QChar &Key)
{
    // Control characters leave here untouched, for example 0x16, the character of Ctrl+V.
    // Backspace and Tab are accepted by the next test.
    if (Key.unicode() < 0x20 && Key != QLatin1Char('\b') && Key != QLatin1Char('\t'))
        return;
    if (Key == QLatin1Char('\b') || Key == QLatin1Char('\t') || Key == QLatin1Char('.')
        || (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
        return;
    // The null character is the signal that eventFilter checks for after the call.
    Key = QChar();
}

void SetNumberKeys(QLineEdit *edit)
{
    edit->installEventFilter(new TNumberKeyFilter(edit));
}

void SetEditEnabled(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    // The application's palette for this kind of widget is the source, not the edit's own palette,
    // which an earlier call may have recoloured. Switching back and forth therefore always starts
    // from the standard colours.
    const QPalette standard = QApplication::palette(edit);
    QPalette palette = edit->palette();
    // Without a colour group, setColor fills the active, inactive and disabled groups alike, so
    // the chosen background also shows while the edit is disabled.
    palette.setColor(QPalette::Base, standard.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

// The width is taken from the items present now, so call this after filling the box and again when
// the items change. An empty box gives a minimum of 10.
void SetComboDropDownWidth(QComboBox *box)
{
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(box->itemText(i)));
    box->view()->setMinimumWidth(widest + 10);
}

void TDropDownComboBox::showPopup()
{
    // The signal goes out before the list opens, so a directly connected slot can still fill or
    // change the items that will be shown.
    emit dropDown();
    QComboBox::showPopup();
}

namespace {

// Counts whatever lies outside '0' to '9'; digits of other scripts count as non-digits too.
qsizetype NonDigits(const QString &text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
}

} // namespace

TTypedLengthValidator::TTypedLengthValidator(QLineEdit *edit, int maxLength, bool digitsOnly)
    : QValidator(edit), FText(edit->text()), FMaxLength(maxLength), FDigitsOnly(digitsOnly)
{
    // Validation of a typed change runs before textChanged, so FText still holds the previous text
    // while validate looks at the new one.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { FText = text; });
}

// Judges a candidate against the text already held, not against the limits alone. With digits only
// and "12-34" held, "12-345" passes because both have one non-digit, while "12-34a" has two and is
// refused.
QValidator::State TTypedLengthValidator::validate(QString &input, int &) const
{
    // Text over the limit may still shrink. With a limit of 5 and 8 characters held, a candidate
    // of 7 passes and one of 9 is refused.
    if (input.size() > FMaxLength && input.size() > FText.size())
        return Invalid;
    // A text set in code may hold other characters; typing adds none.
    if (FDigitsOnly && NonDigits(input) > NonDigits(FText))
        return Invalid;
    // Intermediate is not used, because QLineEdit holds back returnPressed while its input is not
    // acceptable.
    return Acceptable;
}

// An edit has one validator at a time, so this replaces an earlier one. The returned pointer
// allows a later SetMaxLength and is valid as long as the edit.
TTypedLengthValidator *SetTypedMaxLength(QLineEdit *edit, int maxLength, bool digitsOnly)
{
    auto *validator = new TTypedLengthValidator(edit, maxLength, digitsOnly);
    edit->setValidator(validator);
    return validator;
}

// The page must not have a layout yet, since a widget takes only one. The scroll area takes
// ownership of content.
QScrollArea *SetScrolledContent(QWidget *page, QWidget *content)
{
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Content is stretched to fill a larger page; scroll bars appear only when the page is smaller
    // than content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

namespace {

// One object filters both the memo, where keys arrive, and its viewport, where the context menu
// event arrives.
class TMemoLengthLimit : public QObject
{
public:
    TMemoLengthLimit(QPlainTextEdit *memo, int maxLength) : QObject(memo), FMemo(memo), FMaxLength(maxLength) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Paste is caught before the general key test, which lets Ctrl combinations through
            // and would leave the memo to insert the whole clipboard.
            if (key->matches(QKeySequence::Paste)) {
                Paste();
                return true;
            }
            const QString text = key->text();
            // Return and Enter are named because their text is a control character, not a
            // printable one, yet they add a line break that counts towards the length.
            const bool inserts = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                                 || (!text.isEmpty() && text.at(0).isPrint());
            return inserts && !(key->modifiers() & Qt::ControlModifier) && Room() < 1;
        }
        if (event->type() == QEvent::ContextMenu && watched == FMemo->viewport()) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // The caller owns the menu that Qt creates here; exec blocks until it closes, so the
            // menu outlives its use and is then deleted.
            std::unique_ptr<QMenu> menu(FMemo->createStandardContextMenu(menuEvent->pos()));
            for (QAction *action : menu->actions())
                if (action->objectName() == QLatin1String("edit-paste")) {
                    // Cuts the action off from the memo's own paste, which knows no limit, before
                    // connecting it to the limited one. Otherwise both would run.
                    action->disconnect();
                    connect(action, &QAction::triggered, this, [this] { Paste(); });
                }
            menu->exec(menuEvent->globalPos());
            return true;
        }
        return false;
    }

private:
    // Characters that still fit. The document counts a closing paragraph mark, hence the minus 1,
    // and selected text counts as free because an insertion replaces it. With a limit of 10, 8
    // characters and 3 of them selected, the result is 10 - (9 - 1 - 3) = 5. It is negative when
    // code has set a longer text.
    int Room() const
    {
        const QTextCursor cursor = FMemo->textCursor();
        const int selected = int(cursor.selectionEnd() - cursor.selectionStart());
        return FMaxLength - (FMemo->document()->characterCount() - 1 - selected);
    }

    void Paste()
    {
        if (FMemo->isReadOnly())
            return;
        // QString::left returns the whole string for a negative length, so a negative Room must
        // become 0. With room for 5, a clipboard of 8 characters is cut to its first 5.
        const QString text = QGuiApplication::clipboard()->text().left(qMax(0, Room()));
        if (!text.isEmpty())
            FMemo->textCursor().insertText(text);
    }

    QPlainTextEdit *FMemo;
    int FMaxLength;
};

} // namespace

void SetTypedMaxLength(QPlainTextEdit *memo, int maxLength)
{
    auto *limit = new TMemoLengthLimit(memo, maxLength);
    memo->setAcceptDrops(false);
    memo->installEventFilter(limit);
    memo->viewport()->installEventFilter(limit);
}
