/*
 * Keeps wizard pages in an ordered list that owns them, makes pages from their Qt meta-object and
 * finds them by class, tag or pointer. Page and list point at each other, and SetOwner keeps both
 * sides in step, also from the page's destructor.
 */
#include "wizard/frame/ParamPages.h"

#include <QMetaObject>

TParamPage::TParamPage(QWidget *parent) : QWidget(parent)
{
}

TParamPage::~TParamPage()
{
    SetOwner(nullptr);
}

void TParamPage::SetOwner(TParamPages *AOwner)
{
    // Leaving the old list comes first, so a page is in one list at a time; setting the same owner
    // again moves it to the end.
    if (FOwner)
        FOwner->RemoveItem(this);
    if (AOwner)
        AOwner->InsertItem(this);
}

int TParamPage::Index() const
{
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void TParamPage::SetDesignSize(int AWidth, int AHeight)
{
    FDesignSize = QSize(AWidth, AHeight);
    resize(FDesignSize);
}

TParamPage *TParamPage::Create(TParamPageClass AClass)
{
    if (!AClass)
        return nullptr;
    // newInstance needs an invokable constructor that can be called without arguments, and gives
    // null otherwise; an object that is no page is deleted here.
    QObject *object = AClass->newInstance();
    auto *page = qobject_cast<TParamPage *>(object);
    if (!page)
        delete object;
    return page;
}

bool PageIsOfClass(const TParamPage *Page, TParamPageClass AClass)
{
    return Page && AClass && Page->metaObject()->inherits(AClass);
}

TParamPages::~TParamPages()
{
    // Each delete makes the page take itself off FList, which is what ends the loop.
    while (!FList.isEmpty())
        delete FList.first();
}

void TParamPages::InsertItem(TParamPage *Page)
{
    FList.append(Page);
    Page->FOwner = this;
}

void TParamPages::RemoveItem(TParamPage *Page)
{
    Page->FOwner = nullptr;
    FList.removeOne(Page);
}

int TParamPages::IndexOf(const TParamPage *Page) const
{
    return int(FList.indexOf(const_cast<TParamPage *>(Page)));
}

TParamPage *TParamPages::PageByClass(TParamPageClass AClass) const
{
    const int index = PageIndexByClass(AClass);
    return index < 0 ? nullptr : FList.at(index);
}

int TParamPages::PageIndexByClass(TParamPageClass AClass) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (PageIsOfClass(FList.at(i), AClass))
            return i;
    return -1;
}

int TParamPages::PageIndexByTag(int ATag) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList.at(i)->Tag() == ATag)
            return i;
    return -1;
}

void TParamPages::CloseEvent()
{
    for (TParamPage *page : FList)
        page->CloseEvent();
}

void TParamPages::UpdatePage()
{
    for (TParamPage *page : FList)
        page->UpdatePage();
}

void TParamPages::UpdateObject()
{
    for (TParamPage *page : FList)
        page->UpdateObject();
}
