/*
 * Exercises the work mode page against an emulated or scripted register: which boxes are enabled
 * for each format and task, how bits travel from the controller or device into check boxes and
 * back, and which messages stop the user. The tests fill the controller's RegParams, call PageShow
 * to load the widgets, change them, then call Next, which validates and stores. RegParams is
 * shared state, so the loops reset it before every case. The reason code dialog is reached through
 * a global pointer that the fixture sets and clears.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedFiscalStorage.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/fmuReasonCodes.h"
#include "support/kelvo/ScriptedDevice.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuWorkMode.h"
#include "wizard/registration/untDriver.h"

namespace {

class WorkModePageTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        // As the wizard's start-up makes it.
        ReasonCodes = std::make_unique<TfmReasonCodes>(nullptr, false);
        fmReasonCodes = ReasonCodes.get();
    }
    // The global pointer is cleared before its dialog is destroyed, so it never dangles, and the
    // base teardown runs last, mirroring SetUp.
    void TearDown() override
    {
        fmReasonCodes = nullptr;
        ReasonCodes.reset();
        WizardPageTest::TearDown();
    }

    // Turns the outcome of Next into one comparable string: empty for success, the marker for a
    // silent abort such as a cancelled warning, otherwise the message. EAbort is caught ahead of
    // the general handler so that an abort keeps its own marker.
    static QString NextError(TfmWorkMode &page)
    {
        try {
            page.Next();
        } catch (const EAbort &) {
            return QStringLiteral("<abort>");
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }

    // Ticks the given bits in the dialog once it is shown, then OK.
    static void AnswerReasonCodes(std::initializer_list<int> bits)
    {
        // The initializer list's storage does not outlive the call, while the timer fires later,
        // so the bits are copied into a list that the lambda owns.
        const QList<int> list(bits);
        // The zero timer waits for an event loop, which the dialog supplies once it opens. Call
        // this before the click that opens the dialog, because that click does not return until
        // the dialog is closed. Every box found is set either way, so ticks left from before are
        // cleared as well.
        QTimer::singleShot(0, [list] {
            for (int bit = 0; bit < 32; ++bit)
                if (QCheckBox *box = fmReasonCodes->FindCheckBox(bit))
                    box->setChecked(list.contains(bit));
            fmReasonCodes->btnOk->click();
        });
    }

    // Owns the dialog; fmReasonCodes only points at it.
    std::unique_ptr<TfmReasonCodes> ReasonCodes;
};

} // namespace

TEST_F(WorkModePageTest, StatesFollowFormatAndTask)
{
    const struct
    {
        int ffd;
        bool firstTime;
        bool newFN;
    } cases[] = {
        {2, true, false}, {2, false, false}, {2, false, true},
        {4, true, false}, {4, false, false}, {4, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "ffd " << c.ffd << " first " << c.firstTime << " newFN " << c.newFN);
        TRegParams &p = Controller().RegParams;
        // p refers to the controller's own parameters, so this wipes what the previous case left
        // there.
        p = TRegParams();
        p.FFD = c.ffd;
        p.FirstTime = c.firstTime;
        p.NewFN = c.newFN;
        TfmWorkMode page;
        ASSERT_NO_THROW(page.PageShow());
        const bool f12 = c.ffd == 4;
        for (int bit = 0; bit < 8; ++bit) {
            // With FFD 2 the extended row is enabled for bits 0-3 and the plain row for bits 0-5;
            // with FFD 4 both rows are enabled for all eight bits. The agent row goes the other
            // way and is enabled for FFD 2 only.
            EXPECT_EQ(page.chkWorkModeEx[bit]->isEnabled(), bit < 4 || f12) << bit;
            EXPECT_EQ(page.chkWorkMode[bit]->isEnabled(), bit < 6 || f12) << bit;
            if (page.chkAgent[bit]) {
                EXPECT_EQ(page.chkAgent[bit]->isEnabled(), c.ffd == 2) << bit;
            }
        }
        // Tax bit 3 has no box, so code that walks this array must skip the null entry. The two
        // work mode rows account for sixteen of the 28 boxes.
        EXPECT_EQ(page.chkTax[3], nullptr);
        EXPECT_EQ(page.findChildren<QCheckBox *>().size(), 28);
        EXPECT_EQ(page.edtReasonCodes->isEnabled(), !c.firstTime);
        EXPECT_EQ(page.btnSelectReasonCodes->isEnabled(), !c.firstTime);
        // Of the three tasks only a re-registration that keeps the storage, with both flags false,
        // shows the single reason code. isHidden is asked because the page itself is never shown,
        // which would make isVisible false for every child.
        EXPECT_EQ(page.cbReasonCode->isHidden(), c.firstTime || c.newFN);
        EXPECT_EQ(page.lblReasonCode->isHidden(), c.firstTime || c.newFN);
    }
}

TEST_F(WorkModePageTest, PrefillsAndStoresTheBits)
{
    const struct
    {
        int ffd;
        uint8_t workModeEx;
        uint8_t shownEx; // format 1.05 takes bits 0-3 only
    } cases[] = {{2, 0b10010011, 0b00000011}, {4, 0b10010011, 0b10010011}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ffd);
        TRegParams &p = Controller().RegParams;
        p = TRegParams();
        p.FirstTime = true;
        p.FFD = c.ffd;
        // Bits 0, 4 and 5 are set, so box 0 and box 5 come up ticked and box 1 does not.
        p.TaxSystem = 0b110001;
        p.WorkMode = 0b00000101;
        p.WorkModeEx = c.workModeEx;
        p.Agent = 0b0000101;
        TfmWorkMode page;
        page.PageShow();
        EXPECT_TRUE(page.chkTax[0]->isChecked());
        EXPECT_FALSE(page.chkTax[1]->isChecked());
        EXPECT_TRUE(page.chkTax[5]->isChecked());
        EXPECT_TRUE(page.edtAutomatNumber->isEnabled());
        page.edtAutomatNumber->setText(QStringLiteral("A-1"));
        // Unticking bit 2 disables the machine number but keeps its text. Next therefore stores
        // "A-1" although WorkMode has gone from 0b101 to 0b001.
        page.chkWorkMode[2]->setChecked(false);
        EXPECT_FALSE(page.edtAutomatNumber->isEnabled());
        EXPECT_EQ(page.edtAutomatNumber->text(), QStringLiteral("A-1"));
        // A checked box that is disabled still counts.
        page.chkWorkModeEx[5]->setChecked(true);
        // The position in the list is not the stored value: index 2 ends up as ReasonCode 4. The
        // choice is stored even though the box is hidden in a first registration.
        page.cbReasonCode->setCurrentIndex(2);
        ASSERT_EQ(NextError(page), QString());
        EXPECT_EQ(p.TaxSystem, 0b110001);
        EXPECT_EQ(p.WorkMode, 0b00000001);
        // For FFD 2 the prefill drops bits 4 and 7, leaving 0b00000011, and the tick on disabled
        // bit 5 makes it 0b00100011. For FFD 4 nothing is dropped and the result is 0b10110011.
        EXPECT_EQ(p.WorkModeEx, c.shownEx | 0b00100000);
        EXPECT_EQ(p.Agent, 0b0000101);
        EXPECT_EQ(p.AutomatNumber, QStringLiteral("A-1"));
        EXPECT_EQ(p.ReasonCode, 4);
        // The next page is named by its meta-object, so comparing addresses is enough to identify
        // the class.
        EXPECT_EQ(Controller().NextPageClass, &TfmFiscalizationBefore::staticMetaObject);
    }
}

TEST_F(WorkModePageTest, ReRegistrationPrefillsFromTheDevice)
{
    FNRegistration reg;
    reg.inn = QStringLiteral("7707083893");
    reg.rnm = QStringLiteral("0000000001000013");
    // Tax bits 1 and 5 and work mode bits 0 and 5 come from the registration record, whereas the
    // agent bits, extended modes and machine number come from the tables written below.
    reg.taxType = 0b100010;
    reg.workMode = 0b00100001;
    reg.dateTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    Register()->SetFNRegistered(reg);
    Register()->SetModelParam(32, 152);
    // Logical tables by the model's own numbers.
    Register()->SetTableValue(CorrectTableNumber(18), 1, 16, 0b1000010);
    // Bits 2 and 7 are set. Bit 7 lies outside the range that FFD 2 takes, so its box is ticked
    // only in the FFD 4 round.
    Register()->SetTableValue(CorrectTableNumber(18), 1, 21, 0b10000100);
    Register()->SetTableValue(CorrectTableNumber(24), 1, 1, QStringLiteral("AUT-7"));
    Driver().Disconnect();
    for (int ffd : {2, 4}) {
        SCOPED_TRACE(ffd);
        TRegParams &p = Controller().RegParams;
        p = TRegParams();
        p.FFD = ffd;
        p.OFDEnabled = true;
        TfmWorkMode page;
        page.PageShow();
        EXPECT_EQ(page.edtAutomatNumber->text(), QStringLiteral("AUT-7"));
        EXPECT_TRUE(page.chkAgent[1]->isChecked());
        EXPECT_TRUE(page.chkAgent[6]->isChecked());
        EXPECT_TRUE(page.chkWorkModeEx[2]->isChecked());
        EXPECT_EQ(page.chkWorkModeEx[7]->isChecked(), ffd == 4);
        EXPECT_TRUE(page.chkTax[1]->isChecked());
        EXPECT_TRUE(page.chkTax[5]->isChecked());
        EXPECT_FALSE(page.chkTax[0]->isChecked());
        EXPECT_TRUE(page.chkWorkMode[0]->isChecked());
        EXPECT_TRUE(page.chkWorkMode[5]->isChecked());
        EXPECT_FALSE(page.chkWorkMode[2]->isChecked());
    }
}

TEST_F(WorkModePageTest, RefusesWithoutTaxOrReasonsAndTakesBit31FromTheDialog)
{
    TRegParams &p = Controller().RegParams;
    p.FFD = 4;
    p.FirstTime = false;
    TfmWorkMode page;
    page.PageShow();
    // Bit 3 is left out because its array entry is null.
    for (int bit : {0, 1, 2, 4, 5})
        page.chkTax[bit]->setChecked(false);
    // The tax system is checked before the reason codes: with neither given, this message comes
    // first, and ticking one tax box uncovers the next one.
    EXPECT_EQ(NextError(page), QStringLiteral("Внимание!\nВыберите систему налогообложения"));
    page.chkTax[0]->setChecked(true);
    EXPECT_EQ(NextError(page), QStringLiteral("Внимание!\nНе выбрана ни один из расширенных кодов\nпричин изменения "
                                              "сведений о ККТ.\nЕсли причины нет в списке, укажите \"32. Иные причины\""));
    const QString tooLarge = QStringLiteral("Некорректное значение в поле \"Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2)\"");
    // This is 2 to the 32nd, one above the largest unsigned 32-bit value. Next reports it by
    // exception and the select button by a message box, with the same text.
    page.edtReasonCodes->setText(QStringLiteral("4294967296"));
    EXPECT_EQ(NextError(page), tooLarge);
    page.btnSelectReasonCodes->click();
    EXPECT_EQ(Answers.Last().text, tooLarge);
    // An empty field is not read as zero; it fails in the number conversion and gives that
    // conversion's text.
    page.edtReasonCodes->clear();
    EXPECT_EQ(NextError(page), QStringLiteral("'' is not a valid integer value"));

    page.edtReasonCodes->setText(QStringLiteral("0"));
    // Bit 31 alone is 2147483648, one more than a signed 32-bit integer can hold, so the field and
    // ReasonCodesEx must treat the mask as unsigned. The answer is queued first because the click
    // blocks until OK.
    AnswerReasonCodes({31});
    page.btnSelectReasonCodes->click();
    EXPECT_EQ(page.edtReasonCodes->text(), QStringLiteral("2147483648"));
    EXPECT_EQ(NextError(page), QString());
    EXPECT_EQ(p.ReasonCodesEx, 0x80000000u);
}

TEST_F(WorkModePageTest, WarnsWhenTheStorageLacksTheNewModes)
{
    const QString firmware = QStringLiteral("Текущая прошивка ККТ \nне поддерживает следующие параметры: \n ККТ в обществ. "
                                            "питании,\n Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\n"
                                            "Продолжить в любом случае?");
    const QString storage = QStringLiteral("ФН не поддерживает ОСУ.\nСледующие параметры не поддерживаются:\n ККТ в обществ. "
                                           "питании,\n Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\n"
                                           "Продолжить в любом случае?");
    const struct
    {
        int failWith;  // 0: the query succeeds
        int status;    // the storage's support status
        // A failed query gives the firmware text, status 255 gives the storage text, and a null
        // pointer means that no box may appear.
        const QString *text;
    } cases[] = {{55, 0, &firmware}, {51, 0, &firmware}, {0, 255, &storage}, {0, 1, nullptr}};
    for (const auto &c : cases) {
        for (int answer : {IDOK, IDCANCEL}) {
            SCOPED_TRACE(testing::Message() << c.failWith << "/" << c.status << " answer " << answer);
            TRegParams &p = Controller().RegParams;
            p = TRegParams();
            p.FirstTime = true;
            p.FFD = 4;
            Register()->WithFiscalStorage([&](EmulatedFiscalStorage &fs) { fs.SetOSUSupportStatus(c.status); });
            // Armed before the page opens, the failure waits for the support query, which is made
            // in Next.
            if (c.failWith)
                Register()->FailNext(KelvoOp::FNGetOSUSupportStatus, c.failWith);
            TfmWorkMode page;
            page.PageShow();
            page.chkTax[0]->setChecked(true);
            page.chkWorkMode[6]->setChecked(true);
            // Boxes recorded earlier are dropped, so the count below covers Next alone.
            Answers.Clear();
            Answers.PushButton(answer);
            const QString error = NextError(page);
            if (!c.text) {
                EXPECT_EQ(Answers.Count(), 0);
                EXPECT_EQ(error, QString());
                continue;
            }
            ASSERT_EQ(Answers.Count(), 1);
            EXPECT_EQ(Answers.Last().text, *c.text);
            EXPECT_EQ(Answers.Last().caption, QStringLiteral("Внимание"));
            // The second button is the default, so a bare Enter cancels.
            EXPECT_EQ(Answers.Last().flags, unsigned(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
            EXPECT_EQ(error, answer == IDOK ? QString() : QStringLiteral("<abort>"));
            // After the reset WorkMode holds 255. Cancel must leave it so, which shows that the
            // warning comes before anything is stored there; OK stores bit 6.
            EXPECT_EQ(p.WorkMode, answer == IDOK ? 0b01000000 : 255);
        }
    }
}

TEST_F(WorkModePageTest, DeviceCallsEndWithDisconnect)
{
    auto device = std::make_shared<ScriptedDevice>();
    for (auto [n, v] : {std::pair{72, 14}, {73, 15}, {75, 16}})
        device->SetModelParam(n, v);
    // The current driver is released first so that the next use builds one from the new factory.
    // The factory holds a share of the device, while the test keeps its own to read the log.
    FreeDriver();
    SetDriverFactory([device] { return std::make_unique<TKelvo>(device); });
    TRegParams &p = Controller().RegParams;
    p.FFD = 4;
    p.OFDEnabled = true;
    TfmWorkMode page;
    page.PageShow();
    EXPECT_EQ(device->Operations(),
              (QStringList{"ReadModelParamValue", "ReadTable", "GetDeviceMetrics", "ReadModelParamValue", "ReadTable",
                           "ReadModelParamValue", "ReadTable", "FNGetFiscalizationResult", "Disconnect"}));
    device->ClearLog();
    // The first table read succeeds and the second fails. The exception must reach the caller, yet
    // the connection still has to be closed on the way out.
    device->SetResults(KelvoOp::ReadTable, {0, 1});
    EXPECT_THROW(page.PageShow(), Exception);
    EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect"));

    // Clearing the log separates the calls of Next from those of PageShow: one support query, then
    // the disconnect.
    device->ClearLog();
    page.chkTax[0]->setChecked(true);
    page.edtReasonCodes->setText(QStringLiteral("1"));
    page.chkWorkModeEx[7]->setChecked(true);
    EXPECT_EQ(NextError(page), QString());
    EXPECT_EQ(device->Operations(), (QStringList{"FNGetOSUSupportStatus", "Disconnect"}));
}
