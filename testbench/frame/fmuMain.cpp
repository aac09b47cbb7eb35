/*
 * Builds and runs the driver test's main window: a list of page groups, the tabbed pages of the
 * chosen group and a panel with the last call's result. BuildWindow makes the widgets, then
 * FormCreate fills the list, initializes the pages and restores the saved state. A click in the
 * list goes through GroupPage to ShowPage, which hands over from the old page to the new one. Page
 * calls report to PagesChanged, which refreshes the panel and the caption from the shared
 * Driver(). The destructor saves the state while the widgets still exist, and a close waits until
 * running page loops have ended.
 */
#include "testbench/frame/fmuMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "kelvo/KelvoRegistration.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Ticks.h"
#include "shared/BaudRates.h"
#include "shared/ControlParams.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "shared/WindowPlace.h"
#include "shared/fmuAbout.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/fmuTabbedPage.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/ControlHelpers.h"

TfmMain *fmMain = nullptr;

namespace {

// The floor UpdateListBox keeps when a wide page squeezes the list; a drag has its own, higher
// floor below.
constexpr int ListMinWidth = 14;
constexpr int SplitterMinSize = 60;
// Upper limit for a drag and also for the automatic width in InitializePages.
constexpr int ListMaxDragWidth = 200;

// Entries 22 pixels high, plain text, two pixels from the left edge.
class TListBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 22);
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills the option from the index and would overwrite the
        // alignment.
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->rect.adjust(2, 0, 0, 0);
    }
};

// The bar between the list and the site: dragging it sets the list's width.
class TSplitterBar : public QWidget
{
public:
    TSplitterBar(TfmMain *form, QWidget *parent) : QWidget(parent), FForm(form)
    {
        setCursor(Qt::SplitHCursor);
        setFixedWidth(5);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Global coordinates, because the bar itself moves with the list during the drag and local
        // ones would shift under the mouse.
        FStartX = e->globalPosition().toPoint().x();
        FStartWidth = FForm->ListWidth();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        // The width is measured from the press point, not from the last move, so errors do not add
        // up. Pressed at 500 with width 150, a move to 530 gives 180; 380 gives 30, raised to 60;
        // 560 gives 210, which SplitterCanResize refuses, so the list keeps its last width.
        int width = FStartWidth + e->globalPosition().toPoint().x() - FStartX;
        width = qMax(width, SplitterMinSize); // the splitter never snaps the list closed
        if (FForm->SplitterCanResize(width))
            FForm->SetListWidth(width);
    }

private:
    TfmMain *FForm;
    int FStartX = 0;
    int FStartWidth = 0;
};

// Returns nothing for a missing value, so a caller can tell it from a stored 0 and keep its own
// default.
std::optional<int> ReadIntValue(TRegistry &reg, const QString &name)
{
    if (!reg.ValueExists(name))
        return std::nullopt;
    if (reg.GetDataType(name) != rdInteger) {
        reg.ReportRefused(name, QStringLiteral("an integer expected"));
        return std::nullopt; // a value of another kind reads as missing
    }
    return reg.ReadInteger(name, 0);
}

} // namespace

QSize TfmMain::DesignSize() const
{
    // The menu bar lies inside the window's own area, so its height is added to that of the
    // content.
    return {745, 510 + MainMenu->sizeHint().height()};
}

QString GetProgID()
{
    return ReadClassProgID(TKelvo::ClassID());
}

TfmMain::TfmMain(const QList<TPageGroup> &Groups, QWidget *parent) : TBaseForm(parent), FGroups(Groups)
{
    // FormCreate works on the widgets made here, so this call must come first.
    BuildWindow();
    FormCreate();
}

TfmMain::~TfmMain()
{
    // Saving comes first, while the list, the pages and their controls can still be read. A
    // failure goes to the log, since no message box should open over a window being destroyed.
    RunGuarded([this] { SaveParams(); }, [](const QString &message) { qWarning("%s", qPrintable(message)); });
    // Cleared before the page set goes, so that FPage does not point to a page that may be gone.
    FPage = nullptr;
    FPages.reset();
    // Another main window may have taken the global pointer; only its own entry is cleared.
    if (fmMain == this)
        fmMain = nullptr;
    PageNotifier().OnChange = nullptr; // no page may reach a window that is gone
    // Freed after the notifier is unhooked, because PagesChanged reads the driver.
    FreeDriver();
}

void TfmMain::BuildWindow()
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Тест драйвера"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = MainMenu->addMenu(QStringLiteral("Файл"));
    miShowProperties = file->addAction(QStringLiteral("Свойства драйвера..."));
    miShowProperties->setObjectName(QStringLiteral("miShowProperties"));
    file->addSeparator();
    miExit = file->addAction(QStringLiteral("В&ыход"));
    miExit->setObjectName(QStringLiteral("miExit"));
    miLanguage = MainMenu->addMenu(QStringLiteral("Язык"));
    miLanguage->setObjectName(QStringLiteral("miLanguage"));
    miRussian = miLanguage->addAction(QStringLiteral("Русский"));
    miRussian->setObjectName(QStringLiteral("miRussian"));
    miRussian->setCheckable(true);
    miRussian->setChecked(true);
    miEnglish = miLanguage->addAction(QStringLiteral("English"));
    miEnglish->setObjectName(QStringLiteral("miEnglish"));
    miEnglish->setCheckable(true);
    QMenu *help = MainMenu->addMenu(QStringLiteral("Справка"));
    miAbout = help->addAction(QStringLiteral("О программе..."));
    miAbout->setObjectName(QStringLiteral("miAbout"));
    miMailto = help->addAction(QStringLiteral("Написать разработчикам..."));
    miMailto->setObjectName(QStringLiteral("miMailto"));

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));

    ListBox = new QListWidget(pnlMain);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setItemDelegate(new TListBoxDelegate(ListBox));
    ListBox->setUniformItemSizes(true);
    ListBox->setFixedWidth(FListWidth);
    ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Splitter = new TSplitterBar(this, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));

    pnlSite = new QWidget(pnlMain);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    auto *site = new QVBoxLayout(pnlSite);
    site->setContentsMargins(0, 0, 0, 0);

    pnlInfo = new QWidget(pnlMain);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFixedHeight(86);
    edtResult = NewEdit(pnlInfo, "edtResult", true);
    edtInput = NewEdit(pnlInfo, "edtInput", true);
    edtOutput = NewEdit(pnlInfo, "edtOutput", true);
    edtPassword = NewEdit(pnlInfo, "edtPassword", false);
    edtPassword->setMaxLength(100);
    // A drop would bring in text past eventFilter, which checks keys, pastes and the middle button
    // but no drops.
    edtPassword->setAcceptDrops(false);
    // With this policy a right click arrives as a ContextMenu event, which eventFilter turns into
    // the checked menu.
    edtPassword->setContextMenuPolicy(Qt::DefaultContextMenu);
    SetProtectedValue(edtPassword);
    edtTime = NewEdit(pnlInfo, "edtTime", true);
    edtOperator = NewEdit(pnlInfo, "edtOperator", true);
    btnProperties = new QPushButton(QStringLiteral("Настройка свойств"), pnlInfo);
    btnProperties->setObjectName(QStringLiteral("btnProperties"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), pnlInfo);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnProperties, btnClose}) {
        // In a dialog, Enter would otherwise press an auto-default button.
        b->setAutoDefault(false);
        b->setMinimumWidth(qMax(150, b->sizeHint().width() + 12));
    }

    auto *info = new QGridLayout(pnlInfo);
    info->setContentsMargins(6, 4, 6, 4);
    info->setHorizontalSpacing(6);
    info->setVerticalSpacing(3);
    // Puts a caption in column col and its field in col + 1: the pairs take columns 0-1 and 2-3,
    // which leaves column 4 to the buttons.
    auto label = [&](const char *text, QLineEdit *buddy, int row, int col) {
        auto *l = new QLabel(QString::fromUtf8(text), pnlInfo);
        l->setBuddy(buddy);
        info->addWidget(l, row, col);
        info->addWidget(buddy, row, col + 1);
    };
    label("Результат:", edtResult, 0, 0);
    label("Передано:", edtInput, 1, 0);
    label("Принято:", edtOutput, 2, 0);
    label("Пароль:", edtPassword, 0, 2);
    label("Время:", edtTime, 1, 2);
    label("Оператор:", edtOperator, 2, 2);
    info->addWidget(btnProperties, 0, 4);
    info->addWidget(btnClose, 1, 4);
    // Only the column of the result, input and output fields grows with the window; the fields on
    // the right have a fixed width.
    info->setColumnStretch(1, 1);
    for (QLineEdit *e : {edtPassword, edtTime, edtOperator})
        e->setFixedWidth(90);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(ListBox);
    top->addWidget(Splitter);
    // The site takes all extra width, as the list and the bar are fixed.
    top->addWidget(pnlSite, 1);
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(2);
    mainLayout->addLayout(top, 1);
    mainLayout->addWidget(pnlInfo);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setMenuBar(MainMenu);
    form->addWidget(pnlMain);

    resize(DesignSize());

    // Handlers are attached after everything is built, so filling in the widgets above runs none
    // of them.
    Bind(ListBox, &QListWidget::itemSelectionChanged, &TfmMain::ListBoxClick);
    Bind(btnProperties, &QPushButton::clicked, &TfmMain::btnPropertiesClick);
    Bind(miShowProperties, &QAction::triggered, &TfmMain::miShowPropertiesClick);
    // Both ways out go through close(), and so through closeEvent with its check for running
    // loops.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(miExit, &QAction::triggered, this, &QWidget::close);
    Bind(edtPassword, &QLineEdit::textChanged, &TfmMain::edtPasswordChange);
    Bind(miRussian, &QAction::triggered, [this] { ChooseLanguage(QStringLiteral("RU")); });
    Bind(miEnglish, &QAction::triggered, [this] { ChooseLanguage(QStringLiteral("EN")); });
    Bind(miAbout, &QAction::triggered, &TfmMain::btnAboutClick);
    Bind(miMailto, &QAction::triggered, &TfmMain::miMailtoClick);
}

void TfmMain::FormCreate()
{
    // Every step runs on its own: one failure costs only that step, and the
    // same failure (a driver that cannot be created) is reported once.
    FCreating = true;
    FCreateErrors.clear();
    FPages = std::make_unique<TPages>();
    // Hooked up before the pages exist, so that calls made while they start already reach the
    // panel.
    PageNotifier().OnChange = [this](QObject *Sender, TChangeType ChangeType) { PagesChanged(Sender, ChangeType); };
    // The order matters: the pages must exist before they are initialized, and LoadParams comes
    // last of the three so that saved values replace the initial ones.
    Guard([this] { CreatePages(); });
    Guard([this] { InitializePages(); });
    Guard([this] { LoadParams(); });
    edtPassword->installEventFilter(this);
    SetApplicationTitle(QStringLiteral("Tolvane"));
    Guard([this] { UpdateCaption(); });
    Guard([this] { UpdateLanguage(); });
    // Setting the text fires textChanged, so edtPasswordChange writes the same number back to the
    // driver.
    Guard([this] { edtPassword->setText(QString::number(Driver().Password)); });
    // From here on HandleException shows each message again, repeated or not.
    FCreating = false;
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // With no loop running the window closes at once. Otherwise this close is refused, the loops
    // are told to stop, and close() is called again when they are idle. Destroying the window
    // earlier would pull the pages from under a running loop.
    if (PageLoops::Running() == 0) {
        TBaseForm::closeEvent(event);
        return;
    }
    event->ignore();
    PageLoops::StopAll();
    // The window may be destroyed before the loops are idle; the QPointer is then null and the
    // callback does nothing.
    PageLoops::WhenIdle([window = QPointer<TfmMain>(this)] {
        if (window)
            window->close();
    });
}

void TfmMain::HandleException(const QString &message)
{
    if (FCreating) {
        // Several creation steps can fail for one cause, such as a missing driver; the same text
        // is shown for the first of them only.
        if (FCreateErrors.contains(message))
            return;
        FCreateErrors.append(message);
    }
    TBaseForm::HandleException(message);
}

void TfmMain::CreatePages()
{
    // Groups are added in table order, so a group's index equals its list row, the number that is
    // saved as PageIndex.
    for (const TPageGroup &group : FGroups) {
        TfmTabbedPage *page = AddTabbedPage(GetRes(group.Caption));
        for (const TPageClass &pageClass : group.Pages)
            AddTabItem(page, pageClass);
    }
}

TfmTabbedPage *TfmMain::AddTabbedPage(const QString &Caption)
{
    auto *page = new TfmTabbedPage(this);
    // Read before the item is added, so n is the new row. Row 0 is named "fmTabbedPage" and
    // numbered "01", row 1 "fmTabbedPage_1" and "02"; the suffix keeps the object names apart.
    int n = ListBox->count();
    page->setObjectName(n == 0 ? QStringLiteral("fmTabbedPage") : QStringLiteral("fmTabbedPage_%1").arg(n));
    page->SetOwner(FPages.get());
    page->setParent(pnlSite);
    page->hide();
    pnlSite->layout()->addWidget(page);
    auto *item = new QListWidgetItem(Format(QStringLiteral("  %.2d. %s"), {n + 1, Caption}));
    // Stored as a QObject pointer; GroupPage must read the same type back before it casts to the
    // tabbed page.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(page)));
    ListBox->addItem(item);
    return page;
}

void TfmMain::AddTabItem(TfmTabbedPage *Group, const TPageClass &PageClass)
{
    if (!Group)
        return;
    // The sheet scrolls a page larger than the site: a page never grows the
    // window. The holder keeps the page's own name in its saved values' names.
    auto *sheet = new QScrollArea;
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    sheet->setWidget(holder);
    // The page is created under the main window and moved into the holder below.
    TPage *page = PageClass.Create(this);
    // A page without a name gets its class name less the first letter: TfmX becomes "fmX".
    if (page->objectName().isEmpty())
        page->setObjectName(QString::fromLatin1(PageClass.Meta->className()).mid(1));
    // The tab's caption is read here once, so a page has to set its window title in its
    // constructor.
    Group->AddSheet(sheet, page->windowTitle());
    page->SetOwner(FPages.get());
    page->setParent(holder);
    layout->addWidget(page);
    // setParent hides a widget; without this call the tab would stay blank.
    page->show();
}

void TfmMain::InitializePages()
{
    // The design width of the list, or what its longest entry needs up to
    // the splitter's limit.
    int needed = ListBox->sizeHintForColumn(0) + 2 * ListBox->frameWidth() + 8;
    // FListWidth is the lower bound here, so the list only grows. If it is 120, an entry needing
    // 150 gives 150 and one needing 260 stops at 200.
    SetListWidth(qBound(FListWidth, needed, ListMaxDragWidth));

    // Runs once all pages have been created, so a page may rely on the others being there.
    for (int i = 0; i < FPages->Count(); ++i)
        FPages->Items(i)->Initialize();
}

TfmTabbedPage *TfmMain::GroupPage(int index) const
{
    // Row -1, meaning no selection, has no item and gives null, which ShowPage takes as "no page".
    QListWidgetItem *item = ListBox->item(index);
    if (!item)
        return nullptr;
    return qobject_cast<TfmTabbedPage *>(item->data(Qt::UserRole).value<QObject *>());
}

void TfmMain::ShowPage(TPage *Page)
{
    // Choosing the current page again neither saves nor reloads it.
    if (Page == FPage)
        return;
    // The page being left is updated before the new one loads, so the new page sees what the old
    // one has handed over. If this throws, the old page stays shown and current.
    if (FPage)
        FPage->UpdateObject();
    if (Page) {
        Page->show();
        Page->UpdatePage();
    }
    if (FPage)
        FPage->hide();
    FPage = Page;
    UpdateListBox();
}

void TfmMain::UpdateListBox()
{
    // Without a page there is no minimum width to respect.
    if (!FPage)
        return;
    // Leaves the page its minimum width plus 20. In a window 745 wide, a page minimum of 500
    // allows 225, so a list of 150 keeps its width; a minimum of 640 allows 85 and narrows it.
    // FListWidth is not changed, so the list widens again when there is room.
    int maxWidth = qMax(ListMinWidth, width() - FPage->minimumWidth() - 20);
    ListBox->setFixedWidth(qBound(ListMinWidth, FListWidth, maxWidth));
}

bool TfmMain::SplitterCanResize(int newSize) const
{
    return newSize <= ListMaxDragWidth;
}

void TfmMain::SetListWidth(int width)
{
    FListWidth = width;
    // Needed as well as UpdateListBox, which does nothing while no page is shown.
    ListBox->setFixedWidth(width);
    UpdateListBox();
}

void TfmMain::ListBoxClick()
{
    ShowPage(GroupPage(ListBox->currentRow()));
}

void TfmMain::PagesChanged(QObject *, TChangeType ChangeType)
{
    try {
        // The start of a call stamps the time and empties the panel; any other change is taken as
        // the end and shows the driver's result.
        if (ChangeType == ctStart) {
            FTickCount = GetTickCount();
            for (QLineEdit *e : {edtInput, edtOutput, edtResult, edtTime, edtOperator})
                e->clear();
            // Lets the emptied fields repaint before the driver call blocks the event loop.
            QCoreApplication::processEvents();
        } else {
            TDriver &driver = Driver();
            int code = driver.ResultCode;
            QString text = driver.ResultCodeDescription;
            edtInput->setText(driver.ECRInput);
            edtOutput->setText(driver.ECROutput);
            edtResult->setText(Format(QStringLiteral("(%d) %s"), {code, text}));
            // Started at 4294967290 and ended at 10, the unsigned difference is 16.
            uint32_t elapsed = GetTickCount() - FTickCount; // right across the counter's wrap
            edtTime->setText(QString::number(elapsed) + QLatin1Char(' ') + GetRes("мс"));
            edtOperator->setText(QString::number(int(driver.OperatorNumber)));
            UpdateCaption();
        }
    } catch (...) {
        // The panel never disturbs the page.
    }
}

void TfmMain::UpdateCaption()
{
    TDriver &driver = Driver();
    int type = driver.ConnectionType;
    QString caption = GetDefCaption();
    QString port = QString::number(int(driver.ComNumber));
    QString baud = QString::number(IntToBaudRate(driver.BaudRate));
    // Adds the connection to the base caption: type 0 with port 3 starts " [Serial: COM3 Baudrate
    // ". Types 1 and 2 share the computer form, 6 shows address and port, and other types leave
    // the base caption alone.
    switch (type) {
    case 0:
        caption += QStringLiteral(" [Serial: COM") + port + QStringLiteral(" Baudrate ") + baud + QStringLiteral("]");
        break;
    case 1:
    case 2:
        caption += QStringLiteral(" [DCOM:") + QString(driver.ComputerName) + QStringLiteral(" COM") + port
            + QStringLiteral(" Baudrate ") + baud + QStringLiteral("]");
        break;
    case 6:
        caption += QStringLiteral(" [TCP: ") + QString(driver.IPAddress) + QStringLiteral(": ")
            + QString::number(int(driver.TCPPort)) + QStringLiteral("]");
        break;
    default:
        break;
    }
    setWindowTitle(caption);
}

QString TfmMain::GetDefCaption()
{
    return QStringLiteral("Tolvane ") + GetFileVersionInfoStr() + QStringLiteral(" [") + GetProgID()
        + QStringLiteral("]") + QStringLiteral(" (64-bit)");
}

void TfmMain::CheckPasswordText(const QString &Text)
{
    // Checked before the conversion, so a huge clipboard text does not end up in the error
    // message.
    if (Text.size() > 1024)
        throw Exception(GetRes("Некорректное значение в поле \"Password\""));
    // The number is dropped; only the exception for text that is no integer matters.
    StrToInt(Text);
}

bool TfmMain::PasteAllowed(const QString &text)
{
    // Guard reports the error and its result tells the caller whether the text passed. The
    // clipboard text is checked by itself, not as it would read once merged into the field.
    return Guard([&] { CheckPasswordText(text); });
}

void TfmMain::ShowPasswordMenu(const QPoint &globalPos)
{
    std::unique_ptr<QMenu> menu(edtPassword->createStandardContextMenu());
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // The menu's own paste connection is removed first; otherwise it would insert the text
            // before or beside the check.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                if (PasteAllowed(QGuiApplication::clipboard()->text()))
                    edtPassword->paste();
            });
        }
    }
    // exec returns only when the menu has closed, so the menu can be freed right after it.
    menu->exec(globalPos);
}

// Watches the ways into the password field: typed characters, paste by key, the menu and the
// middle button. Returning true swallows the event, false lets the field handle it.
bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edtPassword)
        return TBaseForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A passed check lets the field do the paste itself; a refused one swallows the key.
        if (key->matches(QKeySequence::Paste))
            return !PasteAllowed(QGuiApplication::clipboard()->text());
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts (copy, select all) are no characters
        QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint())
            return false; // Backspace, Tab, cursor keys
        QChar c = text[0];
        bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
        return !allowed;
    }
    case QEvent::ContextMenu:
        ShowPasswordMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        // The checked menu has been shown already; passing the event on would open the standard
        // one as well.
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // On systems with a mouse selection the middle button pastes it, so that text is checked
        // instead of the clipboard.
        if (mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection())
            return !PasteAllowed(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return false;
    }
    case QEvent::FocusOut: {
        // Only a move to another control leaves the field; a message box or
        // another window taking the focus does not.
        Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guard([this] { edtPasswordExit(); });
        return false;
    }
    default:
        return false;
    }
}

void TfmMain::edtPasswordChange()
{
    // Runs on every change of the text, also one set from code, so the driver follows the field
    // without waiting for it to lose focus.
    Driver().Password = StrToInt(edtPassword->text());
}

void TfmMain::edtPasswordExit()
{
    // Shows the number the driver holds in place of what was typed: "0030" turns into "30".
    edtPassword->setText(QString::number(Driver().Password));
}

void TfmMain::btnPropertiesClick()
{
    TDriver &driver = Driver();
    driver.SetDialogParent(this);
    driver.ShowProperties();
    // The dialog can change the password and other properties, so the field and the shown page are
    // read again from the driver.
    edtPassword->setText(QString::number(driver.Password));
    if (FPage)
        FPage->UpdatePage();
}

void TfmMain::miShowPropertiesClick()
{
    TDriver &driver = Driver();
    driver.SetDialogParent(this);
    driver.ShowProperties();
}

void TfmMain::SetDefaults()
{
    // A std::function, because the lambda has to call itself to reach nested controls.
    std::function<void(QWidget *)> walk = [&](QWidget *control) {
        for (QWidget *child : ChildControls(control)) {
            walk(child);
            // Compares the exact class: a combo box subclass with its own meta object keeps its
            // selection.
            if (child->metaObject() == &QComboBox::staticMetaObject) {
                auto *combo = static_cast<QComboBox *>(child);
                QSignalBlocker block(combo); // set from code: no handler runs
                if (combo->count() > 0)
                    combo->setCurrentIndex(0);
            }
        }
    };
    walk(this);
}

void TfmMain::LoadParams()
{
    // Defaults go in first, so a control without a saved value still shows its first entry.
    SetDefaults();
    int pageIndex = 0;
    int tabIndex = 0;
    TRegistry reg;
    // Opened without creating it: on a first run the key is missing and the first page, first tab
    // and design size remain.
    if (reg.OpenKey(TestBenchParamKey(), false)) {
        LoadControlParams(QStringLiteral("fmMain"), this, reg);
        // With ten groups 9 is kept, while 10 or -1 falls back to the first group.
        if (std::optional<int> v = ReadIntValue(reg, QStringLiteral("PageIndex")))
            pageIndex = (*v < 0 || *v >= ListBox->count()) ? 0 : *v;
        if (std::optional<int> v = ReadIntValue(reg, QStringLiteral("TabIndex")))
            tabIndex = *v;
        std::optional<int> w = ReadIntValue(reg, QStringLiteral("MPWidth"));
        // Value names must match those in SaveParams letter for letter, or the stored value reads
        // as missing.
        std::optional<int> h = ReadIntValue(reg, QStringLiteral("MPHeigth"));
        std::optional<int> t = ReadIntValue(reg, QStringLiteral("MPTop"));
        std::optional<int> l = ReadIntValue(reg, QStringLiteral("MPLeft"));
        // A stored size larger than the screen's work area gives the design
        // size: a window off every screen would be saved again at exit.
        const QRect wanted = StoredRect(l.value_or(x()), t.value_or(y()), w.value_or(width()), h.value_or(height()));
        const QRect fitted = FitToArea(wanted, DesignSize(), AvailableAreaFor(this, wanted));
        resize(fitted.size());
        // Kept for showEvent, which uses it to find the monitor. If only one coordinate was
        // stored, the other comes from the current position.
        if (t || l)
            FRestoredPos = fitted.topLeft();
    }
    if (ListBox->count() > 0) {
        {
            // The signal is blocked and ShowPage called directly, so the page is shown once, even
            // when the row was current already and no signal would come.
            QSignalBlocker block(ListBox);
            ListBox->setCurrentRow(pageIndex);
        }
        ShowPage(GroupPage(pageIndex));
        // Must follow setCurrentRow, because SetTab takes its group from the current row.
        SetTab(tabIndex);
    }
}

void TfmMain::SaveParams()
{
    TRegistry reg;
    // Creates the key when it is missing; if that fails, nothing is saved.
    if (!reg.OpenKey(TestBenchParamKey(), true))
        return;
    // One file rewrite for all values; one that fails costs only itself.
    TRegistryBatch batch;
    SaveControlParams(QStringLiteral("fmMain"), this, reg);
    const std::pair<const char *, int> values[] = {
        {"PageIndex", ListBox->currentRow()}, {"TabIndex", GetTabIndex()}, {"MPWidth", width()},
        {"MPHeigth", height()}, {"MPTop", y()}, {"MPLeft", x()}};
    for (const auto &[name, value] : values)
        batch.Try([&] { reg.WriteInteger(QLatin1String(name), value); });
    // Reached even when single values failed, so the others are still written.
    batch.Commit();
}

int TfmMain::GetTabIndex()
{
    TfmTabbedPage *group = GroupPage(ListBox->currentRow());
    // No group selected saves as tab 0.
    if (!group)
        return 0;
    return group->PageControl->currentIndex();
}

void TfmMain::SetTab(int Index)
{
    TfmTabbedPage *group = GroupPage(ListBox->currentRow());
    // A saved index out of range leaves the tab as it is.
    if (group && Index >= 0 && Index < group->PageControl->count())
        group->SetActiveTab(Index);
}

void TfmMain::SetLanguageMarks(bool english)
{
    // Remembers the language last written, so that ChooseLanguage can put the marks back.
    FEnglish = english;
    miRussian->setChecked(!english);
    miEnglish->setChecked(english);
}

void TfmMain::UpdateLanguage()
{
    SetLanguageMarks(GetLanguage() == QLatin1String("EN"));
}

void TfmMain::ChooseLanguage(const QString &lang)
{
    // The triggered action has toggled itself: the marks change only once
    // the choice is written.
    SetLanguageMarks(FEnglish);
    SetLanguage(lang);
    SetLanguageMarks(lang == QLatin1String("EN"));
    ShowRestartMessage();
}

void TfmMain::ShowRestartMessage()
{
    MessageBox(this, GetRes("Для измения языка необходимо перезапустить приложение"), GetRes("Внимание"),
               MB_OK | MB_ICONINFORMATION);
}

void TfmMain::btnAboutClick()
{
    ShowAboutBox(this, ApplicationTitle(),
                 {GetRes("Версия теста: ") + GetModuleVersion() + QStringLiteral(" (64-bit)")});
}

void TfmMain::miMailtoClick()
{
    Mailto();
}

void TfmMain::Mailto()
{
    // A mailto link may not hold plain blanks; the two "%20" below part the subject from the
    // version.
    QString subject = GetRes("Тест драйвера").replace(QLatin1Char(' '), QLatin1String("%20"));
    QString link = QStringLiteral("mailto:") + AboutSettings().SupportMail + QStringLiteral("?subject=") + subject
        + QStringLiteral("%20%20") + GetModuleVersion();
    OpenUrl(QUrl(link, QUrl::TolerantMode));
}

void TfmMain::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Placing happens once, at the first show, and only for a top-level window; later shows keep
    // the place the user gave it.
    if (FPlaced || !isWindow())
        return;
    FPlaced = true;
    // Centred in the work area of the monitor that holds the saved place.
    QScreen *screen = nullptr;
    // The window's middle decides, not its corner, which may lie on a neighbouring monitor. A
    // point off every screen gives null, and the current or primary screen is used instead.
    if (FRestoredPos)
        screen = QGuiApplication::screenAt(*FRestoredPos + QPoint(width() / 2, height() / 2));
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // The frame is compared, not the inner size, since title bar and borders must fit as well.
        if (frame.width() > area.width() || frame.height() > area.height())
            resize(FitToArea(geometry(), DesignSize(), area).size());
        // The frame is read again because the resize may have changed it. In an area of 1920 by
        // 1040 at 0,0 a frame of 745 by 560 goes to 587, 239.
        QPoint place = area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2);
        // A frame still larger than the area would get a place beyond the left or top edge; the
        // limit keeps its title bar reachable.
        move(qMax(place.x(), area.left()), qMax(place.y(), area.top()));
    }
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    // The list's upper limit depends on the window width.
    UpdateListBox();
}

void TfmMain::keyPressEvent(QKeyEvent *event)
{
    // The main window is no dialog: Escape does not close it.
    if (event->key() == Qt::Key_Escape)
        return;
    // Calls QWidget directly, passing over the dialog's own key handling, in which Enter presses
    // the default button.
    QWidget::keyPressEvent(event);
}
