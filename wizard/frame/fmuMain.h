#pragma once

#include <QWidget>

#include "wizard/frame/ParamPages.h"

class QLabel;
class QPushButton;
class QToolButton;
class QGridLayout;

// The wizard's main window: one page at a time, chained by class with
// "Далее >", "< Назад" and the home button.
class TfmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    TParamPages &Pages() { return FPages; }
    int PageIndex() const { return FIndex; }
    TParamPage *PageByClass(TParamPageClass AClass) const { return FPages.PageByClass(AClass); }

    void Next();
    void Prev();
    void Home();
    void EnableNext(bool AEnable);
    void EnablePrev(bool AEnable);
    void EnableHome(bool AEnable);
    void EnableSettings(bool AEnable);
    void ShowPage(int Index);

    QLabel *pnlTop = nullptr;
    QWidget *pnlSite = nullptr;
    QWidget *pnlBottom = nullptr;
    QToolButton *btnHome = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QToolButton *btnMenu = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreatePages();
    void AddPage(TParamPageClass PageClass);
    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();

    TParamPages FPages;
    int FIndex = -1;
    bool FShown = false;
    QGridLayout *FSiteLayout = nullptr;
};

// The caption of the main window: version and, in the customer mode, " [Brenn]".
QString MainCaption(bool BrennMode);

// The customer mode is on when "Brenn.ini" lies in the program's folder
// (tests point the check at a folder of their own; empty restores it).
bool BrennMarkerExists();
void SetBrennMarkerFolder(const QString &folder);
