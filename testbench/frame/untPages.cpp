#include "testbench/frame/untPages.h"

#include <QKeyEvent>
#include <QPushButton>

#include "testbench/frame/untDriver.h"

void TPageNotifier::DoChange(TChangeType ChangeType)
{
    if (OnChange)
        OnChange(nullptr, ChangeType);
}

TPageNotifier &PageNotifier()
{
    static TPageNotifier notifier;
    return notifier;
}

TPage::TPage(QWidget *owner) : TBaseForm(owner)
{
    // A page lives inside a tab sheet, not in a window of its own.
    setWindowFlags(Qt::Widget);
}

TPage::~TPage()
{
    SetOwner(nullptr);
}

void TPage::EnableButtons(bool value)
{
    PageNotifier().DoChange(value ? ctStop : ctStart);
    const QList<QPushButton *> buttons = FormButtons(this);
    if (!value) {
        // Before anything is disabled: each disabled button hands the focus
        // on to the next one, which must not be taken for the pressed one.
        FButton = nullptr;
        for (QPushButton *b : buttons)
            if (b->hasFocus())
                FButton = b;
        for (QPushButton *b : buttons)
            b->setEnabled(false);
        return;
    }
    for (QPushButton *b : buttons)
        b->setEnabled(true);
    if (FButton && FButton->isVisible())
        FButton->setFocus();
}

void TPage::Check(int ResultCode)
{
    if (ResultCode != 0)
        Abort();
}

void TPage::RunChecked(int (TKelvo::*Operation)())
{
    ClearReport();
    Check((Driver().*Operation)());
}

void TPage::SetOwner(TPages *AOwner)
{
    if (FOwner)
        FOwner->RemoveItem(this);
    if (AOwner)
        AOwner->InsertItem(this);
}

bool TPage::Action(const std::function<void()> &body)
{
    return Guard([&] {
        // The whole action, the result panel's read included, is one driver
        // sequence: a worker's calls wait for it and never fall in between.
        // The reference keeps the locked instance alive through a FreeDriver.
        const std::shared_ptr<TDriver> driver = DriverPtr();
        const KelvoSession session = ActionSession(*driver);
        EnableButtons(false);
        try {
            body();
        } catch (...) {
            EnableButtons(true);
            throw;
        }
        EnableButtons(true);
    });
}

void TPage::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter must not close or accept the page.
    QWidget::keyPressEvent(event);
}

void TPage::showEvent(QShowEvent *event)
{
    // The layout of the tab sheet places the page, not the dialog's centring.
    QWidget::showEvent(event);
}

void TPage::contextMenuEvent(QContextMenuEvent *event)
{
    QWidget::contextMenuEvent(event);
}

TPages::~TPages()
{
    while (Count() > 0)
        delete Items(0);
}

int TPages::Count() const
{
    return FList ? int(FList->size()) : 0;
}

TPage *TPages::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FList->at(Index);
}

TPage *TPages::PageByClass(const QMetaObject *PageClass) const
{
    for (int i = 0; i < Count(); ++i)
        if (PageClass->cast(FList->at(i)))
            return FList->at(i);
    return nullptr;
}

void TPages::InsertItem(TPage *Page)
{
    if (!FList)
        FList = std::make_unique<QList<TPage *>>();
    FList->append(Page);
    Page->FOwner = this;
}

void TPages::RemoveItem(TPage *Page)
{
    Page->FOwner = nullptr;
    if (!FList)
        return;
    FList->removeOne(Page);
    if (FList->isEmpty())
        FList.reset();
}
