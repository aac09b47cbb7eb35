/*
 * Hosts test pages on tabs and passes update calls on to the page of the current tab. A tab change
 * signalled by the tab widget ends in PageControlChange, which tells the page left before the page
 * shown, while AddSheet and SetActiveTab block the signal and tell no page. FLastIndex must hold
 * the tab last shown, because the signal brings just the new index.
 */
#include "testbench/frame/fmuTabbedPage.h"

#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmTabbedPage::TfmTabbedPage(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTabbedPage"));
    setWindowTitle(QStringLiteral("TabbedPage"));
    resize(388, 313);
    PageControl = new TPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
    connect(PageControl, &TPageControl::currentChanged, this, [this](int index) {
        Guard([&] { PageControlChange(index); });
    });
}

TPage *TfmTabbedPage::TabPage(int index) const
{
    QWidget *sheet = PageControl->widget(index);
    if (!sheet)
        return nullptr;
    if (auto *area = qobject_cast<QScrollArea *>(sheet))
        sheet = area->widget();
    if (!sheet)
        return nullptr;
    if (auto *page = qobject_cast<TPage *>(sheet))
        return page;
    // Children that are not widgets, such as a layout, are skipped; the first widget decides, and
    // if it is no TPage the result is null.
    for (QObject *child : sheet->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            return qobject_cast<TPage *>(w); // the sheet's first child control
    return nullptr;
}

void TfmTabbedPage::UpdatePage()
{
    if (TPage *page = TabPage(PageControl->currentIndex()))
        page->UpdatePage();
}

void TfmTabbedPage::UpdateObject()
{
    if (TPage *page = TabPage(PageControl->currentIndex()))
        page->UpdateObject();
}

int TfmTabbedPage::AddSheet(QWidget *sheet, const QString &caption)
{
    QSignalBlocker block(PageControl);
    int index = PageControl->addTab(sheet, caption);
    FLastIndex = PageControl->currentIndex();
    return index;
}

void TfmTabbedPage::SetActiveTab(int index)
{
    QSignalBlocker block(PageControl);
    PageControl->setCurrentIndex(index);
    FLastIndex = PageControl->currentIndex();
}

void TfmTabbedPage::PageControlChange(int index)
{
    // The tab widget has switched already; the page left still hears first.
    int old = FLastIndex;
    // Moving from tab 0 to tab 2 gives old = 0: UpdateObject runs on page 0, then UpdatePage on
    // page 2.
    FLastIndex = index;
    if (old != index && old >= 0)
        if (TPage *page = TabPage(old))
            page->UpdateObject();
    UpdatePage();
}
