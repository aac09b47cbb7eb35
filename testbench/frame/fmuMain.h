#pragma once

#include <QPoint>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "shared/BaseForm.h"
#include "testbench/frame/PageGroup.h"
#include "testbench/frame/untPages.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class TfmTabbedPage;

// The test bench's main window: the group list, the site of the shown group,
// the result panel and the password field.
class TfmMain : public TBaseForm
{
    Q_OBJECT
public:
    // Groups: the group list with the pages of each, in order.
    explicit TfmMain(const QList<TPageGroup> &Groups, QWidget *parent = nullptr);
    ~TfmMain() override;

    void CreatePages();
    void InitializePages();
    void ShowPage(TPage *Page);
    void UpdateListBox();
    void PagesChanged(QObject *Sender, TChangeType ChangeType);
    void UpdateCaption();
    QString GetDefCaption();
    // Raises when a pasted text may not go into the password field.
    void CheckPasswordText(const QString &Text);

    void LoadParams();
    void SaveParams();
    int GetTabIndex();
    void SetTab(int Index);

    void UpdateLanguage();
    void ShowRestartMessage();
    void Mailto();

    TPages &Pages() { return *FPages; }
    TPage *ShownPage() const { return FPage; }
    TfmTabbedPage *GroupPage(int index) const;
    // The window's size at design time (the client area below the menu is 745 by 510).
    QSize DesignSize() const;

    QWidget *pnlMain;
    QListWidget *ListBox;
    QWidget *Splitter;
    QWidget *pnlSite;
    QWidget *pnlInfo;
    QLineEdit *edtResult;
    QLineEdit *edtInput;
    QLineEdit *edtOutput;
    QLineEdit *edtPassword;
    QLineEdit *edtTime;
    QLineEdit *edtOperator;
    QPushButton *btnProperties;
    QPushButton *btnClose;
    QMenuBar *MainMenu;
    QAction *miShowProperties;
    QAction *miExit;
    QMenu *miLanguage;
    QAction *miRussian;
    QAction *miEnglish;
    QAction *miAbout;
    QAction *miMailto;

    // The list's width as the splitter sets it (the list may be narrower
    // while the window is small).
    void SetListWidth(int width);
    int ListWidth() const { return FListWidth; }
    // Whether the splitter may give the list this width.
    bool SplitterCanResize(int newSize) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // While a page's loop or wait runs, closing stops them all and closes
    // once the last one has returned.
    void closeEvent(QCloseEvent *event) override;
    void HandleException(const QString &message) override;

private:
    void BuildWindow();
    void FormCreate();
    TfmTabbedPage *AddTabbedPage(const QString &Caption);
    void AddTabItem(TfmTabbedPage *Group, const TPageClass &PageClass);
    void SetDefaults();
    void SetLanguageMarks(bool english);
    void ChooseLanguage(const QString &lang);
    // The paste check in front of the field's own handling: false refuses.
    bool PasteAllowed(const QString &text);
    void ShowPasswordMenu(const QPoint &globalPos);

    void ListBoxClick();
    void btnPropertiesClick();
    void miShowPropertiesClick();
    void edtPasswordChange();
    void edtPasswordExit();
    void btnAboutClick();
    void miMailtoClick();

    TPage *FPage = nullptr;
    QList<TPageGroup> FGroups;
    std::unique_ptr<TPages> FPages;
    uint32_t FTickCount = 0;
    int FListWidth = 165;
    bool FCreating = false;
    QStringList FCreateErrors;
    bool FPlaced = false;
    bool FEnglish = false;
    std::optional<QPoint> FRestoredPos;
};

// The ProgID registered for the driver's class; empty when there is none.
QString GetProgID();

extern TfmMain *fmMain;
