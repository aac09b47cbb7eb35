/*
 * Builds the wizard's main window, with a caption bar, a site where the pages lie on top of each
 * other and a button row, and moves the user between the pages. A click on Next runs the current
 * page's Next, looks up the class left in Controller().NextPageClass, records the way back in
 * PrevPage and ends in ShowPage; Prev follows PrevPage, and Home returns to page 0.
 * Controller().CurrentPage is the page whose handlers the buttons run, while FIndex is the page on
 * screen. The constructor registers the window and makes the pages, and the first showEvent opens
 * page 0.
 */
#include "wizard/frame/fmuMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "shared/VersionInfo.h"
#include "shared/WindowPlace.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/network/fmuWiFiParams.h"
#include "wizard/pages/fmuBeforeCloseFN.h"
#include "wizard/pages/fmuCalculationStateReport.h"
#include "wizard/pages/fmuCheckStatus.h"
#include "wizard/pages/fmuCloseFN.h"
#include "wizard/pages/fmuEnterSerial.h"
#include "wizard/pages/fmuFFD.h"
#include "wizard/pages/fmuFinalMessage.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuINN.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuOpenRegParamsBrenn.h"
#include "wizard/pages/fmuRegParamsBrenn.h"
#include "wizard/pages/fmuSelectClientType.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/pages/fmuUserParams.h"
#include "wizard/pages/fmuWorkMode.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuConnectDevice.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"

namespace {

QString FMarkerFolder;

} // namespace

void SetBrennMarkerFolder(const QString &folder)
{
    FMarkerFolder = folder;
}

bool BrennMarkerExists()
{
    // The folder set by SetBrennMarkerFolder wins; when it is empty, the path from GetModFilePath
    // is used.
    QString folder = FMarkerFolder.isEmpty() ? GetModFilePath() : FMarkerFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QFileInfo::exists(folder + QStringLiteral("Brenn.ini"));
}

QString MainCaption(bool BrennMode)
{
    QString caption = QStringLiteral("Velkor: Marovia ") + GetModuleVersion() + QStringLiteral(" (64-bit)");
    if (BrennMode)
        caption += QStringLiteral(" [Brenn]");
    return caption;
}

namespace {

// A house: a roof over a walled body with a door, drawn so that it reads as
// home in every style (the styles' home icon is a folder).
QIcon HomeIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line(0x2f, 0x4f, 0x7f);
    p.setPen(QPen(line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath roof;
    roof.moveTo(6, 32);
    roof.lineTo(32, 8);
    roof.lineTo(58, 32);
    p.drawPath(roof);
    p.setBrush(QColor(0xf2, 0xe6, 0xc8));
    p.drawRect(QRectF(14, 30, 36, 26));
    p.setBrush(QColor(0x9b, 0x5a, 0x2c));
    p.drawRect(QRectF(27, 40, 10, 16));
    return QIcon(pixmap);
}

} // namespace

TfmMain::TfmMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    // Registration and BrennMode come before CreatePages below, so page constructors can already
    // use the controller.
    Controller().SetMainWindow(this);
    Controller().BrennMode = BrennMarkerExists();
    setWindowTitle(MainCaption(Controller().BrennMode));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(41);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setFont(BoldFont(15));
    pnlTop->setAutoFillBackground(true);
    QPalette topPalette = pnlTop->palette();
    topPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    pnlTop->setPalette(topPalette);
    layout->addWidget(pnlTop);

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    FSiteLayout = new QGridLayout(pnlSite);
    FSiteLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlSite, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(66);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(12, 8, 12, 8);

    btnHome = new QToolButton(pnlBottom);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setToolTip(QStringLiteral("Вернуться в начало"));
    btnHome->setIcon(HomeIcon());
    btnHome->setIconSize(QSize(32, 32));
    btnHome->setAutoRaise(true);

    pnlButtons = new QWidget(pnlBottom);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnPrev = new QPushButton(QStringLiteral("< Назад"), pnlButtons);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(QStringLiteral("Далее >"), pnlButtons);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // In a plain widget the default mark does not bring the Enter key here; keyPressEvent does
    // that.
    btnNext->setDefault(true);
    for (QPushButton *b : {btnPrev, btnNext})
        b->setMinimumSize(110, 32);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);

    btnMenu = new QToolButton(pnlBottom);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setToolTip(QStringLiteral("Настройки драйвера"));
    btnMenu->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnMenu->setIconSize(QSize(32, 32));
    btnMenu->setAutoRaise(true);

    // The two buttons stay centred in the window whatever the side buttons take.
    bottom->addWidget(btnHome, 1, Qt::AlignLeft);
    bottom->addWidget(pnlButtons, 0, Qt::AlignCenter);
    bottom->addWidget(btnMenu, 1, Qt::AlignRight);
    layout->addWidget(pnlBottom);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnHome, &QToolButton::clicked, this, [this] { btnHomeClick(); });
    connect(btnMenu, &QToolButton::clicked, this, [this] { btnMenuClick(); });

    // AddPage measures against the current size, so the design size is set before the pages are
    // made. An FIndex of -1 means that no page is on screen yet.
    resize(730, 458);
    FIndex = -1;
    CreatePages();
    // Centred once it has grown to its largest page, within the screen's
    // work area (the design size when the largest page does not fit).
    QRect wanted(QPoint(0, 0), size());
    wanted.moveCenter(AvailableAreaFor(this, wanted).center());
    PlaceWindow(this, wanted, QSize(730, 458));
}

TfmMain::~TfmMain()
{
    // Pages go first, while the driver and the registered window still exist for their
    // destructors. Each one takes itself off FPages as it is deleted, so item 0 is then the next
    // one.
    while (FPages.Count() > 0)
        delete FPages.GetItem(0);
    FreeDriver();
    TController &c = Controller();
    // The controller outlives the window, so its pointers to freed objects are cleared; if another
    // window has registered since, that one is left in place.
    c.CurrentPage = nullptr;
    if (c.MainWindow() == this)
        c.SetMainWindow(nullptr);
}

void TfmMain::CreatePages()
{
    // The order counts: the first entry is the start page, index 0, where Home and failed lookups
    // lead. A lookup by class takes the first match, derived classes included, so a page placed
    // ahead of one it derives from would be found in its stead.
    const TParamPageClass classes[] = {
        &TfmConnectDevice::staticMetaObject,
        &TfmSearchDevice::staticMetaObject,
        &TfmSelectWorkType::staticMetaObject,
        &TfmSelectClientType::staticMetaObject,
        &TfmEnterSerial::staticMetaObject,
        &TfmOFDParams::staticMetaObject,
        &TfmUserParams::staticMetaObject,
        &TfmWorkMode::staticMetaObject,
        &TfmINN::staticMetaObject,
        &TfmFiscalizationBefore::staticMetaObject,
        &TfmFiscalizationInfo::staticMetaObject,
        &TfmSelectNetType::staticMetaObject,
        &TfmEthernetParams::staticMetaObject,
        &TfmRNDISParams::staticMetaObject,
        &TfmWiFiParams::staticMetaObject,
        &TfmCheckRNDIS::staticMetaObject,
        &TfmOFDExchangeState::staticMetaObject,
        &TfmFinalMessage::staticMetaObject,
        &TfmSelectPortType::staticMetaObject,
        &TfmTCPParams::staticMetaObject,
        &TfmCheckEthernet::staticMetaObject,
        &TfmBeforeCloseFN::staticMetaObject,
        &TfmFFD::staticMetaObject,
        &TfmCloseFN::staticMetaObject,
        &TfmKKTParamsBrenn::staticMetaObject,
        &TfmOpenRegParamsBrenn::staticMetaObject,
        &TFmCheckStatusBeforeCloseFN::staticMetaObject,
        &TfmRegParamsBrenn::staticMetaObject,
        &TfmCalculationStateReport::staticMetaObject,
        &TFmCheckStatusBeforeCloseFN::staticMetaObject,
        &TFmCheckStatusBeforeRegistration::staticMetaObject,
        &TFmCheckStatusBeforeReRegistration::staticMetaObject,
    };
    for (TParamPageClass pageClass : classes)
        AddPage(pageClass);
    Controller().CurrentPage = FPages.Count() > 0 ? FPages.GetItem(0) : nullptr;
}

void TfmMain::AddPage(TParamPageClass PageClass)
{
    // A class that cannot be made is skipped, which shifts the index of the pages after it.
    TParamPage *page = TParamPage::Create(PageClass);
    if (!page)
        return;
    page->SetOwner(&FPages);
    page->setParent(pnlSite);
    // All pages share one grid cell, and Qt shows children together with their parent unless they
    // were hidden explicitly.
    page->hide();
    FSiteLayout->addWidget(page, 0, 0);
    // The window ends at least as large as the largest page.
    const QSize design = page->DesignSize();
    // The site is what the two fixed panels leave: at 730 by 458 it is 730 by 458 - 41 - 66 = 351.
    // A page of 800 by 400 then adds 70 and 49, which makes the window 800 by 507.
    const QSize site(width(), height() - pnlTop->height() - pnlBottom->height());
    const int dw = qMax(0, design.width() - site.width());
    const int dh = qMax(0, design.height() - site.height());
    if (dw > 0 || dh > 0)
        resize(width() + dw, height() + dh);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the window again, after a hide for instance, must not throw the user back to the
    // start page.
    if (FShown)
        return;
    FShown = true;
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    ShowPage(0);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    FPages.CloseEvent();
    QWidget::closeEvent(event);
}

void TfmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button, else the default one, as in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        // btnNext is left out since Next() below clicks it anyway. A focused button that is
        // disabled swallows the key, so Enter does not go on to Next.
        if (focused && focused != btnNext && focused->window() == this) {
            if (focused->isEnabled())
                focused->click();
            return;
        }
        Next();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmMain::ShowPage(int Index)
{
    // The buttons are reset before PageShow so that the page can switch off what it does not want.
    // An index out of range does no more than this reset.
    EnableNext(true);
    EnablePrev(true);
    EnableHome(true);
    EnableSettings(true);
    if (Index < 0 || Index >= FPages.Count())
        return;

    std::exception_ptr failure;
    if (Index != FIndex) {
        TParamPage *page = FPages.GetItem(Index);
        page->setVisible(true);
        if (FIndex >= 0 && FIndex < FPages.Count())
            FPages.GetItem(FIndex)->hide();
        // A failing show handler still completes the switch; its error is
        // shown once the new page alone is on screen.
        try {
            page->PageShow();
        } catch (...) {
            failure = std::current_exception();
        }
        pnlTop->setText(page->Caption());
        FIndex = Index;
    }
    // Set after PageShow, so the index has the last word on this button: off on page 0, on
    // elsewhere.
    EnablePrev(Index != 0);
    if (failure) {
        try {
            // HandleException rethrows the exception in flight, so the stored one has to be raised
            // again and caught first.
            std::rethrow_exception(failure);
        } catch (...) {
            HandleException(this);
        }
    }
}

void TfmMain::Next()
{
    // Going through click() gives code and user the same path; with the button disabled the call
    // does nothing.
    if (btnNext->isEnabled())
        btnNext->click();
}

void TfmMain::Prev()
{
    if (btnPrev->isEnabled())
        btnPrev->click();
}

void TfmMain::Home()
{
    // Page 0 gets the same follower as on the first show, whatever the pages visited since have
    // left there.
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    ShowPage(0);
}

void TfmMain::EnableNext(bool AEnable)
{
    if (btnNext->isEnabled() != AEnable)
        btnNext->setEnabled(AEnable);
}

void TfmMain::EnablePrev(bool AEnable)
{
    if (btnPrev->isEnabled() != AEnable)
        btnPrev->setEnabled(AEnable);
}

void TfmMain::EnableHome(bool AEnable)
{
    btnHome->setEnabled(AEnable);
}

void TfmMain::EnableSettings(bool AEnable)
{
    btnMenu->setEnabled(AEnable);
}

void TfmMain::btnNextClick()
{
    Guarded(this, [this] {
        TController &c = Controller();
        TParamPage *current = c.CurrentPage;
        // The page may raise here to refuse; Guarded then shows the message and nothing below
        // runs, so the page stays.
        if (current)
            current->Next();
        // A class that is null or has no page gives -1 and leads to page 0.
        int index = FPages.PageIndexByClass(c.NextPageClass);
        if (index < 0)
            index = 0;
        TParamPage *page = FPages.GetItem(index);
        // CurrentPage and PrevPage are set before ShowPage, so they are already valid while
        // PageShow runs.
        c.CurrentPage = page;
        page->PrevPage = current;
        ShowPage(index);
    });
}

void TfmMain::btnPrevClick()
{
    Guarded(this, [this] {
        TController &c = Controller();
        TParamPage *current = c.CurrentPage;
        if (current)
            current->Prev();
        // A null PrevPage is not in the list, so the lookup gives -1 and page 0 opens.
        int index = current ? FPages.IndexOf(current->PrevPage) : -1;
        if (index < 0)
            index = 0;
        c.CurrentPage = FPages.GetItem(index);
        ShowPage(index);
    });
}

void TfmMain::btnHomeClick()
{
    Guarded(this, [this] {
        TController &c = Controller();
        if (c.CurrentPage)
            c.CurrentPage->Home();
        Home();
        c.CurrentPage = FPages.GetItem(0);
    });
}

void TfmMain::btnMenuClick()
{
    Guarded(this, [] {
        // The link is dropped before the driver's dialog opens, and nothing here connects again.
        // If Disconnect raises, the dialog is not opened.
        Driver().Disconnect();
        Driver().ShowProperties();
    });
}
