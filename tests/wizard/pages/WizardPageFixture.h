#pragma once

#include "platform/Dialogs.h"
#include "support/kelvo/KelvoEnv.h"
#include "wizard/frame/Controller.h"
#include "wizard/registration/untDriver.h"

// A wizard page test on the emulated register: the default driver, a fresh
// controller, every box answered by the recorder.
class WizardPageTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        FreeDriver();
        SetDriverFactory({});
        Controller() = TController();
    }
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory({});
        Controller() = TController();
        KelvoEnvTest::TearDown();
    }

    Dialogs::ScopedAnswerer Answers;
};
