#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class TParamPages;
class TParamPage;

// A page class: the pages are made through it with no owner.
using TParamPageClass = const QMetaObject *;

// The base of every wizard page: a borderless form docked into the main
// window. The main window calls the page's operations; a page's Next names
// the class of the page that follows in the controller, or refuses by
// raising.
class TParamPage : public QWidget
{
    Q_OBJECT
public:
    explicit TParamPage(QWidget *parent = nullptr);
    ~TParamPage() override;

    void SetOwner(TParamPages *AOwner);
    TParamPages *Owner() const { return FOwner; }
    int Index() const;
    QString Info() const { return {}; }
    // The caption the main window shows above the page.
    QString Caption() const { return windowTitle(); }
    int Tag() const { return FTag; }
    void SetTag(int ATag) { FTag = ATag; }
    // The size the page was laid out for; the main window grows to the largest.
    QSize DesignSize() const { return FDesignSize; }

    TParamPage *PrevPage = nullptr;

    virtual void CloseEvent() {}
    virtual void Next() {}
    virtual void Prev() {}
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}
    virtual void Home() {}
    // Runs when the main window makes the page visible; may raise.
    virtual void PageShow() {}

    // Makes a page of the class (nullptr when the class cannot be made).
    static TParamPage *Create(TParamPageClass AClass);

protected:
    void SetDesignSize(int AWidth, int AHeight);

private:
    friend class TParamPages;
    TParamPages *FOwner = nullptr;
    int FTag = 0;
    QSize FDesignSize;
};

// The list that owns the pages; destroying it frees them all.
class TParamPages
{
public:
    TParamPages() = default;
    ~TParamPages();
    TParamPages(const TParamPages &) = delete;
    TParamPages &operator=(const TParamPages &) = delete;

    void InsertItem(TParamPage *Page);
    void RemoveItem(TParamPage *Page);
    int IndexOf(const TParamPage *Page) const;
    int Count() const { return int(FList.size()); }
    TParamPage *GetItem(int Index) const { return FList.at(Index); }

    // The first page whose class is AClass or derives from it, else none.
    TParamPage *PageByClass(TParamPageClass AClass) const;
    int PageIndexByClass(TParamPageClass AClass) const;
    int PageIndexByTag(int ATag) const;

    void CloseEvent();
    void UpdatePage();
    void UpdateObject();

    int PageIndex = 0;

private:
    QList<TParamPage *> FList;
};

// True when Page is of class AClass or derives from it.
bool PageIsOfClass(const TParamPage *Page, TParamPageClass AClass);
