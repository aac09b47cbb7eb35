#pragma once

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/Exceptions.h"
#include "shared/BaseForm.h"

class QPushButton;
class TKelvo;
class TPage;
class TPages;

// What a page tells the main window about its driver work.
enum TChangeType { ctStart, ctStop };

using TPageNotifyEvent = std::function<void(QObject *Sender, TChangeType ChangeType)>;

// Start and stop of page actions; the main window turns them into its result panel.
class TPageNotifier
{
public:
    void DoChange(TChangeType ChangeType);
    TPageNotifyEvent OnChange;
};

TPageNotifier &PageNotifier();

// A class reference of a page: its meta object and how to create one.
struct TPageClass
{
    const QMetaObject *Meta = nullptr;
    TPage *(*Create)(QWidget *owner) = nullptr;
};

template <class T>
TPageClass PageClassOf()
{
    return {&T::staticMetaObject, [](QWidget *owner) -> TPage * { return new T(owner); }};
}

// A test page: created once by the main window, Initialize once, then
// UpdatePage / UpdateObject as the user moves. An action runs in Action(),
// which brackets it with EnableButtons(false) / EnableButtons(true).
class TPage : public TBaseForm
{
    Q_OBJECT
public:
    explicit TPage(QWidget *owner = nullptr);
    ~TPage() override;

    virtual void Initialize() {}
    virtual void UpdatePage() {}
    virtual void UpdateObject() {}
    virtual int LoadDefaults() { return 0; }

    // False: the start event, then every button disabled (the focused one
    // remembered). True: the stop event, then every button enabled and the
    // remembered one focused again.
    void EnableButtons(bool value) override;

    // A non-zero result code ends the action silently.
    void Check(int ResultCode);

    // A button's plain driver operation: the report cleared (ClearReport),
    // the operation called on Driver(), its result passed to Check.
    void RunChecked(int (TKelvo::*Operation)());

    void SetOwner(TPages *AOwner);
    TPages *Owner() const { return FOwner; }

    // The page result protocol: buttons off, body, buttons on whatever
    // happens; EAbort ends quietly, any other failure shows in an error box.
    // The driver's session is held throughout, so nothing that runs inside
    // may wait for a worker that uses the driver.
    bool Action(const std::function<void()> &body);

    // Connects a signal to a page action (see Action).
    template <typename Sender, typename Signal, typename Handler>
    QMetaObject::Connection BindAction(Sender *sender, Signal signal, Handler handler)
    {
        std::function<void()> call;
        if constexpr (std::is_member_function_pointer_v<Handler>)
            call = [self = static_cast<MemberClass<Handler> *>(this), handler] { (self->*handler)(); };
        else
            call = handler;
        return connect(sender, signal, this, [this, call] { Action(call); });
    }

protected:
    // Empties the page's report before a checked operation; pages without
    // one have nothing to clear.
    virtual void ClearReport() {}

    // Not a dialog of its own: none of the dialog's key, placement or menu handling.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    QPointer<QPushButton> FButton;

private:
    template <typename F>
    struct MemberClassOf;
    template <typename C>
    struct MemberClassOf<void (C::*)()>
    {
        using type = C;
    };
    template <typename F>
    using MemberClass = typename MemberClassOf<F>::type;

    friend class TPages;
    TPages *FOwner = nullptr;
};

class EListError : public Exception
{
public:
    using Exception::Exception;
};

// The list that holds every group and test page, in insertion order.
class TPages
{
public:
    TPages() = default;
    ~TPages();
    TPages(const TPages &) = delete;
    TPages &operator=(const TPages &) = delete;

    int Count() const;
    TPage *Items(int Index) const; // EListError when out of range

    // The first page that is a PageClass or a descendant; null when none.
    TPage *PageByClass(const QMetaObject *PageClass) const;
    TPage *PageByClass(const TPageClass &PageClass) const { return PageByClass(PageClass.Meta); }
    template <class T>
    T *PageByClass() const
    {
        return static_cast<T *>(PageByClass(&T::staticMetaObject));
    }

    void InsertItem(TPage *Page);
    void RemoveItem(TPage *Page);

private:
    std::unique_ptr<QList<TPage *>> FList; // exists while not empty
};
