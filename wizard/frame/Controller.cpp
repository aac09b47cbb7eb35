/*
 * Gives the program one shared controller and passes its navigation calls on to the registered
 * main window, so pages can drive the buttons without including the window's header.
 */
#include "wizard/frame/Controller.h"

#include "wizard/frame/fmuMain.h"

TController &Controller()
{
    // The instance is never deleted, so destructors that run late in the exit can still reach it.
    static TController *instance = new TController;
    return *instance;
}

void TController::Next()
{
    if (FMain)
        FMain->Next();
}

void TController::Prev()
{
    if (FMain)
        FMain->Prev();
}

void TController::Home()
{
    if (FMain)
        FMain->Home();
}

void TController::EnableNext(bool AEnable)
{
    if (FMain)
        FMain->EnableNext(AEnable);
}

void TController::EnablePrev(bool AEnable)
{
    if (FMain)
        FMain->EnablePrev(AEnable);
}

void TController::EnableHome(bool AEnable)
{
    if (FMain)
        FMain->EnableHome(AEnable);
}

void TController::EnableSettings(bool AEnable)
{
    if (FMain)
        FMain->EnableSettings(AEnable);
}

TParamPage *TController::FindPageByClass(TParamPageClass APage)
{
    return FMain ? FMain->PageByClass(APage) : nullptr;
}
