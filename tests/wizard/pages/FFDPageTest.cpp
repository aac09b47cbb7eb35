/*
 * Checks the format page against the device: which format it shows, when it warns about the
 * firmware, and that it frees the port after every action. The first two tests change the emulated
 * register and look at the page, the answered message boxes and RegParams.FFD. The last one swaps
 * in a scripted device, which can fail a chosen operation and logs the calls it gets.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "support/wizard/WizardPageFixture.h"
#include "support/kelvo/ScriptedDevice.h"
#include "wizard/frame/Controller.h"
#include "wizard/pages/fmuFFD.h"
#include "wizard/registration/untDriver.h"

namespace {

// The format page on the emulated register.
class FFDPageTest : public WizardPageTest
{
};

} // namespace

TEST_F(FFDPageTest, ShowsTheRegistersFormat)
{
    TfmFFD page;
    // Code 4 is the only one here shown as 1.2, while 2 and 3 both read 1.05. Starting with 4
    // makes the reused page change its choice on the second PageShow.
    for (auto [code, text] : {std::pair{4, "ФФД 1.2"}, {2, "ФФД 1.05"}, {3, "ФФД 1.05"}}) {
        Register()->SetTableValue(17, 1, 17, code);
        page.PageShow();
        EXPECT_EQ(page.cbbFFD->currentText(), QString::fromUtf8(text)) << code;
    }
}

TEST_F(FFDPageTest, WarnsOnlyForFirmwareNotKnownToTakeFormat12)
{
    // A warning needs item 1, model 19 and a version outside the accepted ones. C.31 warns
    // although C.3 passes, so comparing only the beginning is not enough, and an empty version
    // warns as well.
    const struct
    {
        const char *version;
        int item; // 0 "ФФД 1.05", 1 "ФФД 1.2"
        int model;
        bool warns;
    } cases[] = {
        {"A.1", 1, 19, true},   {"C.31", 1, 19, true}, {"", 1, 19, true},
        {"E.3", 1, 19, false},  {"C.3", 1, 19, false}, {"T.3", 1, 19, false},
        {"D.2", 1, 19, false},  {"A.1", 0, 19, false}, {"A.1", 1, 152, false},
    };
    TfmFFD page;
    for (const auto &c : cases) {
        Register()->SetSoftVersion(QString::fromLatin1(c.version));
        Register()->SetModelParam(32, c.model);
        // 255 is neither of the codes Next stores (2 or 4), so finding it afterwards proves that a
        // cancelled page stored nothing.
        Controller().RegParams.FFD = 255;
        page.cbbFFD->setCurrentIndex(c.item);
        const int boxes = Answers.Count();
        // Cancel is queued in each round, though only a round that warns shows a box to use it.
        Answers.PushButton(IDCANCEL);
        if (c.warns) {
            EXPECT_THROW(page.Next(), EAbort) << c.version;
            EXPECT_EQ(Answers.Count(), boxes + 1) << c.version;
            EXPECT_EQ(Answers.Last().caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(Controller().RegParams.FFD, 255);
        } else {
            EXPECT_NO_THROW(page.Next()) << c.version;
            EXPECT_EQ(Answers.Count(), boxes) << c.version;
            EXPECT_EQ(Controller().RegParams.FFD, c.item ? 4 : 2);
        }
        Answers.Clear();
    }
}

TEST_F(FFDPageTest, EveryDeviceActionFreesThePort)
{
    auto device = std::make_shared<ScriptedDevice>();
    device->SetModelParam(28, false);
    FreeDriver();
    // The lambda holds the shared pointer by value, so each driver it builds talks to the same
    // device and the log outlives any one driver.
    SetDriverFactory([device] { return std::make_unique<TKelvo>(device); });
    TfmFFD page;
    const struct
    {
        const char *name;
        KelvoOp failing; // KelvoOp::Disconnect: nothing fails
        int item;
        bool raises;
    } cases[] = {
        {"show", KelvoOp::Disconnect, 0, false},
        {"show", KelvoOp::ReadTable, 0, true},
        {"next", KelvoOp::Disconnect, 0, false},
        {"next", KelvoOp::Disconnect, 1, true}, // the firmware warning answered with Cancel
        {"next", KelvoOp::GetDeviceMetrics, 0, true},
        {"next", KelvoOp::GetECRStatus, 0, true},
    };
    for (const auto &c : cases) {
        const std::string label = std::string(c.name) + " " + KelvoOpName(c.failing);
        device->ClearLog();
        // Disconnect marks a round without a failure, so no result is scripted for it. Otherwise
        // the next call of the chosen operation returns 1.
        if (c.failing != KelvoOp::Disconnect)
            device->SetResults(c.failing, {1});
        page.cbbFFD->setCurrentIndex(c.item);
        Answers.PushButton(IDCANCEL);
        bool raised = false;
        try {
            if (std::string(c.name) == "show")
                page.PageShow();
            else
                page.Next();
        } catch (...) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises) << label;
        // last() must not be called on an empty list, so the test stops here if the page never
        // reached the device.
        ASSERT_FALSE(device->Operations().isEmpty()) << label;
        EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect")) << label;
        Answers.Clear();
    }
}
