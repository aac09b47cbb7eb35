/*
 * Gives wizard page tests a known start by freeing the driver, resetting its factory and replacing
 * the controller on both sides of each test. The base environment is reset first on the way in and
 * last on the way out. A helper supplies sample registration data for tests that need a filled
 * form.
 */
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
        // The controller outlives a single test, so assigning a new one keeps page edits from
        // reaching the next.
        Controller() = TController();
        KelvoEnvTest::TearDown();
    }

    // Complete data of a new registration with format 1.2.
    static void FillRegistrationData(TRegParams &p)
    {
        // Only the fields below are set; others keep the caller's values.
        p.FirstTime = true;
        p.OFDEnabled = true;
        p.FFD = 4;
        p.INN = QStringLiteral("7707083893");
        p.RNM = QStringLiteral("0000000001000013");
        p.User = QStringLiteral("ООО Ромашка");
        p.Cashier = QStringLiteral("Иванов");
        p.Address = QStringLiteral("г. Москва, ул. Тверская, д. 1");
        p.PayPlace = QStringLiteral("Магазин");
        p.SenderEmail = QStringLiteral("a@b.example");
        p.TaxOfficeURL = QStringLiteral("www.tax-service.example");
        p.OFDName = QStringLiteral("ОФД Первый");
        p.OFDUrl = QStringLiteral("www.ofd.example");
        p.OFDINN = QStringLiteral("7704211201");
        p.OFDServer = QStringLiteral("k-server.ofd.example");
        p.OFDPort = 7790;
        p.ServerKM = QStringLiteral("km.example");
        p.PortKM = 8080;
        p.TaxSystem = 0b000011;
        p.WorkMode = 0b00000100;
        p.WorkModeEx = 0b00010001;
        p.Agent = 0;
        p.AutomatNumber = QStringLiteral("A-42");
        p.ReasonCode = 3;
    }

    // As a member it exists before SetUp and until after TearDown, so boxes shown in either are
    // covered too.
    Dialogs::ScopedAnswerer Answers;
};
