#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLayout;
class QPushButton;

// A control's Tag: the dynamic property "tag" (0 when unset).
int GetTag(const QObject *control);
void SetTag(QObject *control, int tag);

enum : int {
    TAG_DISABLED_BY_FORM = 1, // a button that TBaseForm::EnableButtons disabled
    TAG_NOT_SAVED = 1000,     // the control and everything on it stay out of the saved values
};

// The application's title (task bar, error boxes, About box); the
// application's display name until set.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// The error box of a failed handler: the message with an OK button.
void ShowException(QWidget *parent, const QString &message);

// Runs a handler so that no exception reaches Qt's event loop: EAbort ends it
// quietly, any other exception is shown by report (ShowException when
// empty). Returns true when the handler ran to its end.
bool RunGuarded(const std::function<void()> &handler,
                const std::function<void(const QString &)> &report = {});

// The base of the test bench's pages and dialogs: button disabling around an
// action and the guard every handler runs in.
class TBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);

    // False: disables every enabled push button of the form (marking it with
    // Tag 1) and remembers the focused one. True: enables the marked buttons
    // again and gives the remembered one the focus back.
    virtual void EnableButtons(bool value);

    // Runs handler in the guard; failures go to HandleException.
    bool Guard(const std::function<void()> &handler);

    // Connects a signal to a handler that runs in the guard. The handler takes
    // no arguments: a lambda or a member function of the form.
    template <typename Sender, typename Signal, typename Handler>
    QMetaObject::Connection Bind(Sender *sender, Signal signal, Handler handler)
    {
        if constexpr (std::is_member_function_pointer_v<Handler>)
            return Bind(sender, signal, MemberCall(handler));
        else
            return connect(sender, signal, this, [this, handler] { Guard(handler); });
    }

    int ShowModal() { return exec(); }

protected:
    // Lays the form out as content above a right-aligned default OK button,
    // which it returns (named "btnOk").
    QPushButton *AddContentAndOk(QLayout *content);

    // Shows the message of a failed handler (the error box by default).
    virtual void HandleException(const QString &message);

    QPointer<QWidget> FActiveControl;

private:
    template <typename Class>
    std::function<void()> MemberCall(void (Class::*handler)())
    {
        Class *self = static_cast<Class *>(this);
        return [self, handler] { (self->*handler)(); };
    }
};

// The push buttons on a form, depth first (children before their parent),
// without the buttons of other windows on it.
QList<QPushButton *> FormButtons(QWidget *form);
