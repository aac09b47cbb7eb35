#pragma once

#include <QString>

#include "wizard/frame/ParamPages.h"
#include "wizard/registration/RegParams.h"

class TfmMain;

// The wizard's controller: what the pages share for the whole run.
class TController
{
public:
    TParamPageClass PrevPageClass = nullptr;
    TParamPageClass NextPageClass = nullptr;
    TParamPage *CurrentPage = nullptr;
    bool IsOFDSettingMode = false;
    QString SerialNumber;
    QString IP;
    bool DHCP = false;
    int TCPPort = 0;
    QString KKTName;
    QString KKTSN;
    bool Yur = false;
    bool IsRNDIS = false;
    int NetType = 0;
    bool IsComConnection = false;
    TRegParams RegParams;
    bool BrennMode = false;

    // Forwarded to the main window (nothing happens without one).
    void Next();
    void Prev();
    void Home();
    void EnableNext(bool AEnable);
    void EnablePrev(bool AEnable);
    void EnableHome(bool AEnable);
    void EnableSettings(bool AEnable);
    TParamPage *FindPageByClass(TParamPageClass APage);
    void ClearRegParams() { RegParams.Clear(); }

    TfmMain *MainWindow() const { return FMain; }
    void SetMainWindow(TfmMain *AMain) { FMain = AMain; }

private:
    TfmMain *FMain = nullptr;
};

// The one controller, made on first use and kept until the process ends.
TController &Controller();
