/*
 * Keeps exceptions of form handlers away from the event loop and switches a form's push buttons
 * off and on around an action. Guard hands the handler to RunGuarded and routes the failure text
 * to the virtual HandleException, so a form can replace the error box. EnableButtons(false) and
 * EnableButtons(true) work as a pair: the first leaves its state in the buttons' tag and in
 * FActiveControl, and the second reads it back.
 */
#include "shared/BaseForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

int GetTag(const QObject *control)
{
    return control ? control->property("tag").toInt() : 0;
}

void SetTag(QObject *control, int tag)
{
    if (control)
        control->setProperty("tag", tag);
}

QString ApplicationTitle()
{
    QVariant title = qApp ? qApp->property("applicationTitle") : QVariant();
    // The validity test tells "never set" from "set to empty": an empty title that was set stays
    // empty.
    return title.isValid() ? title.toString() : QApplication::applicationDisplayName();
}

void SetApplicationTitle(const QString &title)
{
    // Not the display name: Qt would append that to every window caption.
    if (qApp)
        qApp->setProperty("applicationTitle", title);
}

void ShowException(QWidget *parent, const QString &message)
{
    QString caption = ApplicationTitle();
    MessageBox(parent, message, caption, MB_OK | MB_ICONERROR);
}

bool RunGuarded(const std::function<void()> &handler, const std::function<void(const QString &)> &report)
{
    auto show = [&](const QString &message) {
        if (report)
            report(message);
        else
            ShowException(QApplication::activeWindow(), message);
    };
    // The first matching clause wins, so EAbort must stay ahead of the wider clauses, or a quiet
    // stop would be shown as an error.
    try {
        handler();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        show(e.Message());
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()));
    } catch (...) {
        show(QStringLiteral("Unknown exception"));
    }
    return false;
}

namespace {

void CollectButtons(QWidget *control, QList<QPushButton *> &list)
{
    for (QObject *child : control->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // A child that is a window of its own, such as a dialog, is skipped with everything on it.
        if (!w || w->isWindow())
            continue;
        CollectButtons(w, list);
        if (auto *b = qobject_cast<QPushButton *>(w))
            list.append(b);
    }
}

} // namespace

QList<QPushButton *> FormButtons(QWidget *form)
{
    QList<QPushButton *> list;
    if (form)
        CollectButtons(form, list);
    return list;
}

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent)
{
}

void TBaseForm::EnableButtons(bool value)
{
    const QList<QPushButton *> buttons = FormButtons(this);
    if (!value) {
        // Remembered before anything is disabled: a disabled button hands
        // the focus on to the next enabled one.
        FActiveControl = nullptr;
        for (QPushButton *b : buttons)
            if (b->hasFocus())
                FActiveControl = b;
        for (QPushButton *b : buttons) {
            // Only a button that is enabled now gets the tag, so one that was disabled beforehand
            // stays disabled when the form is enabled again.
            if (b->isEnabled()) {
                SetTag(b, TAG_DISABLED_BY_FORM);
                b->setEnabled(false);
            }
        }
        return;
    }
    for (QPushButton *b : buttons) {
        if (GetTag(b) == TAG_DISABLED_BY_FORM) {
            SetTag(b, 0);
            b->setEnabled(true);
        }
    }
    // The QPointer is null if the button was deleted during the action; a hidden or disabled
    // button is passed over as well.
    if (FActiveControl && FActiveControl->isVisible() && FActiveControl->isEnabled())
        FActiveControl->setFocus();
}

bool TBaseForm::Guard(const std::function<void()> &handler)
{
    return RunGuarded(handler, [this](const QString &message) { HandleException(message); });
}

void TBaseForm::HandleException(const QString &message)
{
    // While the form is not visible, the box gets the window containing it as its parent.
    ShowException(isVisible() ? this : window(), message);
}

QPushButton *TBaseForm::AddContentAndOk(QLayout *content)
{
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    // Installs the layout on the form itself, so the form must not have one yet. Nothing is
    // connected to the button here: the caller does that with the returned pointer.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addLayout(buttons);
    return ok;
}
