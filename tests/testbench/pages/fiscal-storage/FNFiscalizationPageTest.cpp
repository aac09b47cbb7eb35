/*
 * Drives the registration page by setting its controls and clicking its buttons, then compares the
 * driver calls it made, the memo lines it wrote and the controls it changed. Most tests run on a
 * scripted device that logs property writes and operations in order, so the expected lists fix the
 * sequence as well as the values; two run on the emulated register, where reports are stored and
 * can be read back. The fixture owns the page and the shared reason-code dialog. A typical test
 * arranges the controls, clears the log, clicks, and only then reads the log and the memo.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "shared/CodePages.h"
#include "shared/fmuReasonCodes.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/program/PageTable.h"
#include "testbench/pages/fiscal-storage/TfmFNFiscalization.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"

namespace {

// Builds a fresh page for each test on top of the base fixture's register, driver and dialog
// answers. Tests that need exact call logs switch to a scripted device through Scripted(); the
// others keep the register the base fixture provides.
class FNFiscalizationPageTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        // The page's dialog button works through the fmReasonCodes pointer, so the form must exist
        // and be published there before a test clicks it. The fixture keeps ownership;
        // fmReasonCodes is a plain borrowed pointer.
        reasonCodes = std::make_unique<TfmReasonCodes>(nullptr, false);
        fmReasonCodes = reasonCodes.get();
        page = std::make_unique<TfmFNFiscalization>();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the page goes first, then the shared
        // pointer is cleared before its form is freed, so it never dangles. The base fixture comes
        // last because the page uses what it set up.
        page.reset();
        fmReasonCodes = nullptr;
        reasonCodes.reset();
        FiscalPageTest::TearDown();
    }

    // The scripted device of a model that is not type 2, its storage table 7,
    // the format version in table 17/1/17, OSU supported.
    std::shared_ptr<ScriptedDevice> Scripted(int modelId = 17, int formatVersion = 3)
    {
        // Model parameter 32 selects the model: the tests use 16 as a type 2 model and 17 as one
        // that is not. Parameter 72 gives the table that receives fields 21 and 22, and parameter
        // 75 the table that receives the automat number, hence TableNumber=7 and TableNumber=24 in
        // the expected logs.
        auto device = UseScriptedDevice();
        device->SetModelParam(32, modelId);
        device->SetModelParam(72, 7);
        device->SetModelParam(75, 24);
        // Reads of anything but field 17 of table 17 give 0. A test that needs other table
        // contents or a failing read calls OnCall for ReadTable again, which takes the place of
        // this handler.
        device->OnCall(KelvoOp::ReadTable, [formatVersion](KelvoState &s) {
            s.ValueOfFieldInteger = s.TableNumber == 17 && s.FieldNumber == 17 ? formatVersion : 0;
            return 0;
        });
        return device;
    }

    // The log without the model-parameter reads.
    static QStringList Writes(const ScriptedDevice &device)
    {
        // Dropping both the parameter number and the read operation leaves the property writes and
        // the remaining operations in their original order, so the expected lists don't depend on
        // which model parameters the page looks up.
        QStringList log;
        for (const QString &line : device.Sequence())
            if (!line.startsWith("ModelParamNumber=") && line != "ReadModelParamValue")
                log.append(line);
        return log;
    }

    QStringList Memo() const { return Lines(page->Memo); }

    // Checked after successful, refused and failed actions alike: an action that ends early must
    // not leave a button of the page disabled.
    bool ButtonsEnabled() const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (!b->isEnabled())
                return false;
        return true;
    }

    // Declared before the page, so that even without TearDown the page would be destroyed first,
    // members being destroyed in reverse order.
    std::unique_ptr<TfmReasonCodes> reasonCodes;
    std::unique_ptr<TfmFNFiscalization> page;
};

// Pins the whole sequence of a registration on a model that is not type 2. The extended work mode
// goes to field 21 before the format version is read, and field 22 follows only because that
// version is 3. The timeout is raised just around the report and put back afterwards.
TEST_F(FNFiscalizationPageTest, RegistrationWritesTheStorageFieldsAroundALongerTimeout)
{
    auto device = Scripted();
    // Boxes 0 and 4 stand for bits 0 and 4, so the value expected in field 21 is 1 + 16 = 17.
    page->chkWorkModeEx[0]->setChecked(true);
    page->chkWorkModeEx[4]->setChecked(true);
    // This code has bit 31 set. The integer field is signed, so 2147483649 is written as
    // 2147483649 - 4294967296 = -2147483647, with the same 32 bits.
    page->edtReasonCodeEx->setText("2147483649");
    // Set below 10000 so that the raise shows in the log. The log is cleared after this
    // assignment, which keeps the test's own write out of the comparison.
    Driver().Timeout = 3000;
    device->OnCall(KelvoOp::FNBuildRegistrationReport, [](KelvoState &s) {
        s.DocumentNumber = 12;
        // The driver's sign is a signed integer, but the memo must show it unsigned: -294967296 +
        // 4294967296 = 4000000000.
        s.FiscalSign = -294967296;
        return 0;
    });
    device->ClearLog();
    Click(page->btnFNFiscalization);
    EXPECT_EQ(Writes(*device),
              QStringList({"INN=123456789012", "KKTRegistrationNumber=", "TaxType=0", "WorkMode=0", "TableNumber=7",
                           "RowNumber=1", "FieldNumber=21", "ValueOfFieldInteger=17", "WriteTable", "RowNumber=1",
                           "TableNumber=17", "FieldNumber=17", "ReadTable", "TableNumber=7", "RowNumber=1",
                           "FieldNumber=22", "ValueOfFieldInteger=-2147483647", "WriteTable", "Timeout=10000",
                           "FNBuildRegistrationReport", "Timeout=3000"}));
    EXPECT_EQ(Memo(), QStringList({" Сформировать отчет о регистрации ККТ", " ----------------------------------------",
                                   " Номер ФД                : 12", " Фискальный признак      : 4000000000"}));
    EXPECT_EQ(int(Driver().Timeout), 3000);
    EXPECT_TRUE(ButtonsEnabled());
}

// Each row varies one condition of the registration sequence. A type 2 model gets no writes to
// fields 21 and 22. A timeout below 10000 is raised, while 10000 and 20000 are left alone, yet the
// original value is written back after the report in either case. A failed version read ends the
// action before the timeout is touched, so that row has no Timeout entry at all.
TEST_F(FNFiscalizationPageTest, StorageFieldsTimeoutAndAutomatNumberByCase)
{
    struct Case
    {
        const char *name;
        int modelId;
        int formatVersion;
        int timeout;
        bool automat;
        bool reregistration;
        bool reportFails;
        bool versionReadFails;
        // The common start is cut off before the comparison: four property writes for a
        // registration, five for a re-registration, which sends its reason code first.
        QStringList expected; // the log from the first registration write on
    };
    const Case cases[] = {
        {"model type 2", 16, 3, 3000, false, false, false, false,
         {"Timeout=10000", "FNBuildRegistrationReport", "Timeout=3000"}},
        {"re-registration on type 2", 16, 3, 3000, false, true, false, false,
         {"Timeout=10000", "FNBuildReregistrationReport", "Timeout=3000"}},
        {"format 2: no field 22", 17, 2, 20000, false, false, false, false,
         {"TableNumber=7", "RowNumber=1", "FieldNumber=21", "ValueOfFieldInteger=0", "WriteTable", "RowNumber=1",
          "TableNumber=17", "FieldNumber=17", "ReadTable", "FNBuildRegistrationReport", "Timeout=20000"}},
        {"failed version read", 17, 3, 3000, false, false, false, true,
         {"TableNumber=7", "RowNumber=1", "FieldNumber=21", "ValueOfFieldInteger=0", "WriteTable", "RowNumber=1",
          "TableNumber=17", "FieldNumber=17", "ReadTable"}},
        {"failed report", 16, 3, 3000, false, false, true, false,
         {"Timeout=10000", "FNBuildRegistrationReport", "Timeout=3000"}},
        {"automat number", 16, 3, 10000, true, false, false, false,
         {"TableNumber=24", "RowNumber=1", "FieldNumber=1", "ValueOfFieldString=A-17", "WriteTable",
          "FNBuildRegistrationReport", "Timeout=10000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The device is scripted anew for each row, but the page is the same one throughout, so
        // the controls a row depends on are set explicitly, including unticking the automat box
        // that another row may have ticked.
        auto device = Scripted(c.modelId, c.formatVersion);
        Driver().Timeout = c.timeout;
        page->chbWorkMode[2]->setChecked(c.automat);
        page->edtAutomatNumber->setText("A-17");
        // A failing report still has to restore the timeout, which is why its expected log equals
        // that of the successful type 2 row.
        if (c.reportFails)
            device->SetResults(KelvoOp::FNBuildRegistrationReport, {2});
        // Replaces the version handler from Scripted() with one that fails. The log then stops at
        // ReadTable, with neither field 22 nor the report after it.
        if (c.versionReadFails)
            device->OnCall(KelvoOp::ReadTable, [](KelvoState &) { return 93; });
        device->ClearLog();
        Click(c.reregistration ? page->btnFNBuildReregistrationReport : page->btnFNFiscalization);
        const QStringList log = Writes(*device);
        // The re-registration reason is 2 here because the reason list is left at its initial
        // choice.
        const QString firstWrite = c.reregistration ? "RegistrationReasonCode=2" : "INN=123456789012";
        // Fatal on purpose: if the log starts differently, the fixed offsets used for the
        // comparison below would cut it at the wrong place.
        ASSERT_EQ(log.value(0), firstWrite);
        EXPECT_EQ(log.mid(c.reregistration ? 5 : 4), c.expected);
        EXPECT_EQ(int(Driver().Timeout), c.timeout);
        // Two lines are the action's title and its dashes, which appear before the device is
        // asked. Success adds the document number and the fiscal sign, giving four.
        EXPECT_EQ(Memo().size(), c.reportFails || c.versionReadFails ? 2 : 4);
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_TRUE(answers.Texts().isEmpty());
    }
}

// Covers what can stop or question a registration before the report. Ticking a starred box makes
// the page query OSU support. Results 51 and 55 lead to the firmware question whatever the status
// says; another failure, or status 255, leads to the storage question; result 0 with status 1 asks
// nothing. OK goes on to the report and Cancel ends the action.
TEST_F(FNFiscalizationPageTest, RefusalsAndQuestions)
{
    const QString firmware = "Текущая прошивка ККТ \r\nне поддерживает следующие параметры: \r\n ККТ в обществ. "
                             "питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым автоматом.\r\n"
                             "Продолжить в любом случае?";
    const QString storage = "ФН не поддерживает ОСУ.\r\nСледующие параметры не поддерживаются:\r\n ККТ в обществ. "
                            "питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым автоматом.\r\n"
                            "Продолжить в любом случае?";
    // Expected for integers outside the unsigned 32-bit range, such as -1 and 4294967296. Text
    // that is no integer at all, such as x, gets the general conversion message instead.
    const QString range = "Коды причин изм. сведений о ККТ: допустимы числа от 0 до 4294967295";
    struct Case
    {
        const char *name;
        int starred;      // -1 none, else the box: 0 chbWorkMode6, 1 chbWorkMode7, 2 chkWorkModeEx7
        int osuCode;      // the OSU query's result
        int osuStatus;
        int answer;       // to the question
        const char *inn;  // with "ЮР. лицо (10 цифр)"
        const char *reasonCodeEx;
        QString question; // empty: none asked
        QString error;    // the error box, empty: none
        bool reported;    // the report was made
    };
    // The reason-code rows straddle the upper limit: 4294967295 is the largest accepted value and
    // 4294967296 the smallest refused one.
    const Case cases[] = {
        {"no starred box: no query", -1, 0, 255, IDOK, "1234567890", "0", {}, {}, true},
        {"supported", 0, 0, 1, IDOK, "1234567890", "0", {}, {}, true},
        {"firmware 51 despite 255", 1, 51, 255, IDOK, "1234567890", "0", firmware, {}, true},
        {"firmware 55", 2, 55, 0, IDOK, "1234567890", "0", firmware, {}, true},
        {"storage without OSU", 0, 0, 255, IDOK, "1234567890", "0", storage, {}, true},
        {"Cancel", 0, 0, 255, IDCANCEL, "1234567890", "0", storage, {}, false},
        {"failed query is no support", 0, -1, 0, IDOK, "1234567890", "0", storage, {}, true},
        {"failed query, Cancel", 0, -1, 0, IDCANCEL, "1234567890", "0", storage, {}, false},
        {"12-character INN", -1, 0, 0, IDOK, "123456789012", "0", {}, "Длина ИНН должна быть 10 символов", false},
        {"reason -1", -1, 0, 0, IDOK, "1234567890", "-1", {}, range, false},
        {"reason 4294967296", -1, 0, 0, IDOK, "1234567890", "4294967296", {}, range, false},
        {"reason x", -1, 0, 0, IDOK, "1234567890", "x", {}, "'x' is not a valid integer value", false},
        {"reason 4294967295", -1, 0, 0, IDOK, "1234567890", "4294967295", {}, {}, true},
    };
    // Indexed by the starred member of a case. The value -1 matches no index, so the loop below
    // unticks all three boxes.
    QCheckBox *starred[] = {page->chbWorkMode[6], page->chbWorkMode[7], page->chkWorkModeEx[7]};
    // Index 1 is the ten-digit type, which is what makes the twelve-character INN an error in this
    // test.
    page->cbINNType->setCurrentIndex(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Scripted();
        // The handler holds a reference to the current case. That is enough because the click
        // happens within the same pass of the loop, and the next pass scripts the device again.
        device->OnCall(KelvoOp::FNGetOSUSupportStatus, [&c](KelvoState &s) {
            s.FNOSUSupportStatus = c.osuStatus;
            return c.osuCode;
        });
        for (int i = 0; i < 3; ++i)
            starred[i]->setChecked(i == c.starred);
        page->edtINN->setText(c.inn);
        page->edtReasonCodeEx->setText(c.reasonCodeEx);
        // A marker text: it survives only if the action stops before it clears the memo, which is
        // how the Cancel and INN length rows are told from later failures.
        page->Memo->setPlainText(" old");
        answers.Clear();
        // Queued for every row, even where no question is expected. Clearing first keeps the texts
        // of one row from being counted in the next.
        answers.PushButton(c.answer);
        device->ClearLog();
        Click(page->btnFNFiscalization);

        QStringList texts = answers.Texts();
        // The question is taken off the list, so what remains must be exactly the error box, or
        // nothing. The flags matter too: the second button, Cancel, is the default.
        if (!c.question.isEmpty()) {
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts.takeFirst(), c.question);
            const Dialogs::DialogRequest asked = answers.Requests().first();
            EXPECT_EQ(asked.caption, "Внимание");
            EXPECT_EQ(asked.flags, unsigned(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
        }
        EXPECT_EQ(texts, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        const QStringList ops = device->Operations();
        // The query must be made when a starred box is ticked and left out otherwise, whatever the
        // outcome of the row.
        EXPECT_EQ(ops.contains("FNGetOSUSupportStatus"), c.starred >= 0);
        EXPECT_EQ(ops.contains("FNBuildRegistrationReport"), c.reported);
        if (c.answer == IDCANCEL || c.inn == QStringLiteral("123456789012")) {
            // Nothing sent, the memo as it was.
            EXPECT_EQ(ops, c.starred >= 0 ? QStringList{"FNGetOSUSupportStatus"} : QStringList());
            EXPECT_EQ(Memo(), QStringList({" old"}));
        }
        // A bad reason code is discovered after the action has begun, but before field 22 is
        // selected, so no value derived from it can reach the table.
        if (!c.error.isEmpty() && c.inn != QStringLiteral("123456789012")) {
            EXPECT_FALSE(device->Sequence().contains("FieldNumber=22"));
        }
        EXPECT_TRUE(ButtonsEnabled());
    }
}

// Checks how the controls turn into driver values. The reason is the list index plus one, so index
// 3 sends 4. The tax and work mode edits are sums over ticked boxes, and the registration number
// loses its surrounding spaces.
TEST_F(FNFiscalizationPageTest, ReRegistrationSendsTheReasonFirst)
{
    auto device = Scripted();
    page->cbReasonCode->setCurrentIndex(3);
    page->edtKKTRegistrationNumber->setText("  0000000001000013 ");
    // Boxes 4 and 5 give 16 + 32 = 48. The work mode boxes 0 and 5 below give 1 + 32 = 33.
    page->chbTax4->setChecked(true);
    page->chbTax5->setChecked(true);
    EXPECT_EQ(page->edtTaxType->text(), "48");
    page->chbWorkMode[0]->setChecked(true);
    page->chbWorkMode[5]->setChecked(true);
    EXPECT_EQ(page->edtWorkMode->text(), "33");
    device->ClearLog();
    Click(page->btnFNBuildReregistrationReport);
    EXPECT_EQ(Writes(*device).mid(0, 5), QStringList({"RegistrationReasonCode=4", "INN=123456789012",
                                                      "KKTRegistrationNumber=0000000001000013", "TaxType=48",
                                                      "WorkMode=33"}));
    EXPECT_EQ(Memo().value(0), " Сформировать отчет о перерегистрации");

    // Beginning a report by itself sends just the report type and the operation, with no
    // registration data and no model parameter reads. The unfiltered log is compared to prove
    // that.
    device->ClearLog();
    Click(page->btnFNBeginFiscalization);
    EXPECT_EQ(device->Sequence(), QStringList({"ReportTypeInt=0", "FNBeginRegistrationReport"}));
}

// The reading half's decoding, line by line, from the scripted device.
TEST_F(FNFiscalizationPageTest, ResultsAreDecodedLineByLine)
{
    auto device = Scripted(16);
    KelvoState answer;
    // The trailing spaces here and the leading space of the registration number show where values
    // are trimmed: the memo prints both as received, while the controls are checked separately
    // below.
    answer.INN = "7700000000  ";
    answer.KKTRegistrationNumber = " 0000000001000001";
    // Bits 0 and 3 are set, 1 + 8 = 9, so the first and fourth tax lines say yes. The work mode
    // 0x84 is 128 + 4 = 132, bits 2 and 7, which answers the third and eighth lines.
    answer.TaxType = 9;
    answer.WorkMode = 0x84;
    answer.WorkModeEx = 0;
    // Dates count days and times are fractions of a day, so 09:05:07 is its number of seconds
    // divided by 86400.
    answer.Date = 45352; // 01.03.2024
    answer.Time = (9 * 3600 + 5 * 60 + 7) / 86400.0;
    // 7 has no text of its own and tests the fallback wording. The extended code below has bits 0
    // and 31 set, the two ends of the mask, and the memo lists only the reasons whose bits are
    // set.
    answer.RegistrationReasonCode = 7;
    answer.RegistrationReasonCodeEx = int(2147483649u);
    answer.DocumentNumber = 3;
    answer.FiscalSign = -294967296;
    // Captures the answer by reference, so the changes made to it further down reach the second
    // query without registering the handler again. Both queries share it, which shows that they
    // decode alike.
    auto reply = [&answer](KelvoState &s) {
        s.INN = answer.INN;
        s.INNOFD = answer.INNOFD;
        s.KKTRegistrationNumber = answer.KKTRegistrationNumber;
        s.TaxType = answer.TaxType;
        s.WorkMode = answer.WorkMode;
        s.WorkModeEx = answer.WorkModeEx;
        s.Date = answer.Date;
        s.Time = answer.Time;
        s.RegistrationReasonCode = answer.RegistrationReasonCode;
        s.RegistrationReasonCodeEx = answer.RegistrationReasonCodeEx;
        s.DocumentNumber = answer.DocumentNumber;
        s.FiscalSign = answer.FiscalSign;
        return 0;
    };
    device->OnCall(KelvoOp::FNGetFiscalizationResult, reply);
    device->OnCall(KelvoOp::FNGetFiscalizationResultByNumber, reply);
    // Ticked beforehand so that an extended mode of 0 has something to clear; the edit must end at
    // 0, not at 8.
    page->chkWorkModeEx[3]->setChecked(true);
    device->ClearLog();
    Click(page->btnFNGetFiscalizationResult);
    EXPECT_EQ(Memo(), QStringList({
                          " Запрос итогов фискализации ФН",
                          " ----------------------------------------",
                          " ИНН                     : 7700000000  ",
                          " ИНН ОФД                 : ",
                          " Рег. номер ККТ          :  0000000001000001",
                          " Код сист. налогообложения: 9",
                          "   ОСН                                   : [да]",
                          "   УСН доход                             : [нет]",
                          "   УСН доход минус расход                : [нет]",
                          "   ЕНВД                                  : [да]",
                          "   ЕСХН                                  : [нет]",
                          "   Патент                                : [нет]",
                          " Режим работы            : 132",
                          "   Шифрование                            : [нет]",
                          "   Автономный режим                      : [нет]",
                          "   Автоматический режим                  : [да]",
                          "   Применение в сфере услуг              : [нет]",
                          "   Режим БСО                             : [нет]",
                          "   Применение в Интернет                 : [нет]",
                          "   ККТ в общественном питании            : [нет]",
                          "   Оптовая торговля с организациями и ИП : [да]",
                          " Расширенные признаки работы ККТ: 0",
                          "   Продажа подакцизного товара           : [нет]",
                          "   Признак проведения азартных игр       : [нет]",
                          "   Признак проведения лотереи            : [нет]",
                          "   Признак установки принтера в автомате : [нет]",
                          "   Признак торговли маркиров. товарами (1.2): [нет]",
                          "   Признак ломбардной деятельности (1.2) : [нет]",
                          "   Признак страховой деятельности (1.2)  : [нет]",
                          "   ККТ с торговым автоматом (1.2)        : [нет]",
                          " Дата                    : 01.03.2024",
                          " Время                   : 09:05:07",
                          " Код причины перерегистрации: 7, Неизвестный код",
                          " Код причины изменения сведений о ККТ: 2147483649",
                          "   Замена фискального накопителя         : [да]",
                          "   Иные причины                          : [да]",
                          " Номер ФД                : 3",
                          " Фискальный признак      : 4000000000",
                      }));
    // A type-2 model reads no table for an empty operator number nor for WorkModeEx 0.
    EXPECT_EQ(device->CallCount(KelvoOp::ReadTable), 0);
    // The controls follow: TaxType 9 ticks only chbTax0, so the edit shows the boxes' 1.
    EXPECT_TRUE(page->chbTax0->isChecked());
    for (QCheckBox *b : {page->chbTax1, page->chbTax2, page->chbTax4, page->chbTax5})
        EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(page->edtTaxType->text(), "1");
    EXPECT_EQ(page->edtWorkMode->text(), "132");
    EXPECT_EQ(page->edtWorkModeEx->text(), "0");
    // The automat number is enabled because bit 2 of the decoded work mode ticked its box.
    EXPECT_TRUE(page->edtAutomatNumber->isEnabled());
    EXPECT_EQ(page->edtINN->text(), "7700000000  ");
    EXPECT_EQ(page->edtKKTRegistrationNumber->text(), "0000000001000001");

    // Reason codes 0: the header line alone; reason 0 keeps its blank.
    answer.RegistrationReasonCode = 0;
    answer.RegistrationReasonCodeEx = 0;
    // No tax box changes now: the edit keeps the decoded 9.
    page->edtRegistrationNumber->setText("2");
    device->ClearLog();
    Click(page->btnFNGetFiscalizationResultByNumber);
    const QStringList lines = Memo();
    EXPECT_EQ(lines.value(0), " Запрос итогов фискализации ФН по номеру");
    // With no reason bits set no reason lines follow the header, so the last four lines are the
    // two codes, the document number and the sign. The sign is left out of the comparison.
    EXPECT_EQ(lines.mid(lines.size() - 4, 3),
              QStringList({" Код причины перерегистрации: 0, ", " Код причины изменения сведений о ККТ: 0",
                           " Номер ФД                : 3"}));
    EXPECT_EQ(device->Sequence().value(0), "RegistrationNumber=2");
    // The by-number query puts the INN in the edit without its trailing spaces, unlike the
    // previous query, although the device gave the same text.
    EXPECT_EQ(page->edtINN->text(), "7700000000");
    EXPECT_EQ(page->edtTaxType->text(), "9");
}

// When the query for the last registration returns no operator INN and an extended mode of 0, a
// model that is not type 2 has them read from table fields 12 and 21. The by-number query must not
// do so, since the tables hold current settings that need not match an older registration.
TEST_F(FNFiscalizationPageTest, FallbacksOnlyForTheLastRegistration)
{
    auto device = Scripted(17);
    device->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        s.ValueOfFieldString = s.FieldNumber == 12 ? "7700000001" : "";
        // 0x11 is bits 0 and 4, shown as 17. The device answers with an empty operator INN and a
        // zero extended mode, which is what triggers both reads.
        s.ValueOfFieldInteger = s.FieldNumber == 21 ? 0x11 : 0;
        return 0;
    });
    Click(page->btnFNGetFiscalizationResult);
    EXPECT_EQ(Memo().value(3), " ИНН ОФД                 : 7700000001");
    EXPECT_EQ(Memo().value(21), " Расширенные признаки работы ККТ: 17");
    EXPECT_EQ(page->edtWorkModeEx->text(), "17");

    Click(page->btnFNGetFiscalizationResultByNumber);
    EXPECT_EQ(Memo().value(3), " ИНН ОФД                 : ");
    EXPECT_EQ(Memo().value(21), " Расширенные признаки работы ККТ: 0");
    // Both reads belong to the first click, one for each field. A higher count would mean that the
    // by-number query had touched the tables.
    EXPECT_EQ(device->CallCount(KelvoOp::ReadTable), 2);

    // A failed read of field 12 ends the action before any line; field 21 gives 0.
    device->OnCall(KelvoOp::ReadTable, [](KelvoState &s) { return s.FieldNumber == 12 ? 93 : 0; });
    Click(page->btnFNGetFiscalizationResult);
    EXPECT_TRUE(Memo().isEmpty());
    // The reverse case: the operator's INN is read, but the extended mode is not, and the action
    // carries on.
    device->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        s.ValueOfFieldString = "7700000001";
        return s.FieldNumber == 21 ? 93 : 0;
    });
    Click(page->btnFNGetFiscalizationResult);
    EXPECT_EQ(Memo().value(21), " Расширенные признаки работы ККТ: 0");
    // A failed query: the memo cleared, nothing else.
    device->SetResults(KelvoOp::FNGetFiscalizationResult, {8});
    Click(page->btnFNGetFiscalizationResult);
    EXPECT_TRUE(Memo().isEmpty());
    EXPECT_TRUE(ButtonsEnabled());
}

// Both reading buttons show what the driver returned even when the operation's result is 8. The
// document text is split into memo lines, and the tag data is turned into spaced hex bytes.
TEST_F(FNFiscalizationPageTest, DocumentAndTagWhateverTheirResult)
{
    auto device = Scripted();
    device->OnCall(KelvoOp::FNGetDocumentAsString, [](KelvoState &s) {
        s.StringForPrinting = "ОТЧЕТ\r\n[1018] ИНН: 1";
        return 8;
    });
    device->OnCall(KelvoOp::FNRequestRegistrationTLV, [](KelvoState &s) {
        // The data arrives as text in the ANSI code page. Bytes 98 and FF lie above the ASCII
        // range and must come back unchanged when the page turns the text into hex.
        s.TLVData = AnsiToText(QByteArray::fromHex("fa0398ff"));
        return 8;
    });
    page->edtRegistrationNumber->setText("3");
    page->edtTagNumber->setText("1018");
    Click(page->btnReadRegistrationDoc);
    EXPECT_EQ(device->Sequence(), QStringList({"RequestDocumentType=1", "ShowTagNumber=true", "RegistrationNumber=3",
                                               "FNGetDocumentAsString"}));
    EXPECT_EQ(Memo(), QStringList({"ОТЧЕТ", "[1018] ИНН: 1"}));
    device->ClearLog();
    Click(page->btnReadRegistrationTag);
    EXPECT_EQ(device->Sequence(), QStringList({"TagNumber=1018", "RegistrationNumber=3", "FNRequestRegistrationTLV"}));
    EXPECT_EQ(Memo(), QStringList({"FA 03 98 FF"}));

    // Numbers that are not integers: the conversion error, the buttons back.
    for (QLineEdit *edit : {page->edtRegistrationNumber, page->edtTagNumber}) {
        edit->setText("1a");
        answers.Clear();
        device->ClearLog();
        Click(page->btnReadRegistrationTag);
        EXPECT_EQ(answers.Texts(), QStringList({"'1a' is not a valid integer value"}));
        EXPECT_FALSE(device->Operations().contains("FNRequestRegistrationTLV"));
        EXPECT_TRUE(ButtonsEnabled());
        // Restores a valid number, so that on the next pass the tag edit is the only one that
        // fails.
        edit->setText("1");
    }
}

TEST_F(FNFiscalizationPageTest, ReasonCodeDialogOnOkOnly)
{
    page->edtReasonCodeEx->setText("2147483649");
    // The handler has to be set up before the click, because the click does not return until the
    // modal dialog closes. The assertion works here since the lambda returns nothing.
    WhenModal([](QWidget *w) {
        auto *dlg = qobject_cast<TfmReasonCodes *>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->GetCode(), 0x80000001u);
        // Adds bit 1 to 0x80000001, giving 0x80000003, which is 2147483651 in the edit.
        dlg->FindCheckBox(1)->setChecked(true);
        dlg->btnOk->click();
    });
    Click(page->btn1);
    EXPECT_EQ(page->edtReasonCodeEx->text(), "2147483651");

    // The box is changed but the dialog is closed without OK, so the edit must keep its earlier
    // value.
    WhenModal([](QWidget *w) {
        static_cast<TfmReasonCodes *>(w)->FindCheckBox(2)->setChecked(true);
        w->close();
    });
    Click(page->btn1);
    EXPECT_EQ(page->edtReasonCodeEx->text(), "2147483651");

    // A code outside 32 bits opens no dialog.
    page->edtReasonCodeEx->setText("-1");
    Click(page->btn1);
    EXPECT_EQ(answers.Texts(), QStringList({"Коды причин изм. сведений о ККТ: допустимы числа от 0 до 4294967295"}));
    EXPECT_EQ(page->edtReasonCodeEx->text(), "-1");
}

// Covers the page's reactions to the user: the automat edit follows its box in state and colour,
// the mode edits follow their boxes, typing in the INN is filtered, and the drop-down list is
// sized to its texts.
TEST_F(FNFiscalizationPageTest, FormFollowsItsBoxesAndKeys)
{
    page->show();
    EXPECT_FALSE(page->edtAutomatNumber->isEnabled());
    const QPalette standard = QApplication::palette(page->edtAutomatNumber);
    const QColor buttonFace = standard.color(QPalette::Button);
    // A disabled automat edit is painted in the button colour. Once enabled it must return to the
    // standard base colour, so both come from the application palette, not from fixed values.
    EXPECT_EQ(page->edtAutomatNumber->palette().color(QPalette::Base), buttonFace);
    page->chbWorkMode[2]->setChecked(true);
    EXPECT_TRUE(page->edtAutomatNumber->isEnabled());
    EXPECT_EQ(page->edtAutomatNumber->palette().color(QPalette::Base), standard.color(QPalette::Base));
    page->chkWorkModeEx[7]->setChecked(true);
    EXPECT_EQ(page->edtWorkMode->text(), "4");
    EXPECT_EQ(page->edtWorkModeEx->text(), "128");

    // The INN takes digits only, up to the length of its type; a longer text
    // already there is kept for the length check.
    page->edtINN->clear();
    page->edtINN->setFocus();
    // The letter is skipped and the thirteenth digit no longer fits, which leaves the first twelve
    // digits.
    QTest::keyClicks(page->edtINN, "12a34567890123");
    EXPECT_EQ(page->edtINN->text(), "123456789012");
    page->cbINNType->setCurrentIndex(1);
    // Changing the index in code does not emit activated, so the signal is raised by hand to stand
    // for a choice made by the user.
    page->cbINNType->activated(1);
    EXPECT_EQ(page->edtINN->text(), "123456789012");
    page->edtINN->clear();
    QTest::keyClicks(page->edtINN, "123456789012");
    EXPECT_EQ(page->edtINN->text(), "1234567890");

    // The report types' list is as wide as its widest text.
    page->cbReportTypeIntDropDown();
    const QFontMetrics metrics(page->cbReportTypeInt->font());
    // Item 1 is the widest text of the list, and 10 pixels are added to its width. The handler is
    // called directly, without opening the list.
    EXPECT_EQ(page->cbReportTypeInt->view()->minimumWidth(),
              metrics.horizontalAdvance(page->cbReportTypeInt->itemText(1)) + 10);
}

// The editable controls survive a restart; the decoded edits follow their boxes.
TEST_F(FNFiscalizationPageTest, SavedValuesKeepEveryEditableControl)
{
    page->cbINNType->setCurrentIndex(1);
    page->edtINN->setText("123456789012");
    page->chbTax4->setChecked(true);
    page->chkWorkModeEx[7]->setChecked(true);
    page->edtReasonCodeEx->setText("5");
    page->cbReasonCode->setCurrentIndex(3);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
        SaveControlParams("fmFNFiscalization", page.get(), reg);
    }
    TfmFNFiscalization restored;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TestBenchParamKey()));
    LoadControlParams("fmFNFiscalization", &restored, reg);
    restored.show();
    EXPECT_EQ(restored.cbINNType->currentIndex(), 1);
    EXPECT_EQ(restored.edtINN->text(), "123456789012"); // not cut to the type's 10
    EXPECT_TRUE(restored.chbTax4->isChecked());
    // Box 4 gives 16 and extended box 7 gives 128: the restored edits agree with the restored
    // boxes.
    EXPECT_EQ(restored.edtTaxType->text(), "16");
    EXPECT_EQ(restored.edtWorkModeEx->text(), "128");
    EXPECT_EQ(restored.edtReasonCodeEx->text(), "5");
    EXPECT_EQ(restored.cbReasonCode->currentIndex(), 3);
}

// Codes 1 to 4 have texts and 0 gives an empty one. The values 5 and -1 lie just outside the known
// range on either side and give the fallback text.
TEST_F(FNFiscalizationPageTest, ReasonCodeTexts)
{
    const QList<QPair<int, QString>> cases = {{0, ""}, {1, "Замена ФН"}, {2, "Замена ОФД"}, {3, "Изменение реквизитов"},
                                              {4, "Изменение настроек ККТ"}, {5, "Неизвестный код"}, {-1, "Неизвестный код"}};
    for (const auto &[code, text] : cases)
        EXPECT_EQ(FNFiscalization::ReasonCodeToStr(code), text) << code;
}

// Registration on the emulated register, read back, re-registered, its document read.
TEST_F(FNFiscalizationPageTest, RegistersAndReadsBackOnTheEmulatedRegister)
{
    Register()->SetModelParam(32, 17);
    // The operator's INN is placed in the table beforehand, because the page has no control for
    // it; the memo must show it after the read.
    Register()->SetTableValue(14, 1, 12, QStringLiteral("7700000001"));
    page->cbINNType->setCurrentIndex(1);
    page->edtINN->setText("7700000000");
    page->edtKKTRegistrationNumber->setText("0000000001000001");
    // The boxes are chosen to give distinct sums: tax 1 + 32 = 33, work mode 8 + 64 = 72 and
    // extended mode 16 + 128 = 144.
    page->chbTax0->setChecked(true);
    page->chbTax5->setChecked(true);
    page->chbWorkMode[3]->setChecked(true);
    page->chbWorkMode[6]->setChecked(true);
    page->chkWorkModeEx[4]->setChecked(true);
    page->chkWorkModeEx[7]->setChecked(true);
    page->edtReasonCodeEx->setText("0");
    Click(page->btnFNFiscalization);
    // Fatal, with the memo as the message: without a completed registration the rest of the test
    // would have nothing to read.
    ASSERT_EQ(Memo().size(), 4) << Memo().join('\n').toStdString();
    EXPECT_EQ(Memo().value(2), " Номер ФД                : 1");
    EXPECT_TRUE(answers.Texts().isEmpty());

    // Every control back to a default, then the storage's values read back.
    for (QCheckBox *b : page->findChildren<QCheckBox *>())
        b->setChecked(false);
    page->edtINN->setText("1");
    page->edtKKTRegistrationNumber->clear();
    Click(page->btnFNGetFiscalizationResult);
    uint32_t sign = 0;
    // The emulator makes the sign itself, so it is taken from the stored document and not written
    // into the expected text.
    Storage([&](EmulatedFiscalStorage &fs) { sign = fs.Document(1)->fiscalSign; });
    EXPECT_EQ(Memo(), QStringList({
                          " Запрос итогов фискализации ФН",
                          " ----------------------------------------",
                          " ИНН                     : 7700000000",
                          " ИНН ОФД                 : 7700000001",
                          " Рег. номер ККТ          : 0000000001000001",
                          " Код сист. налогообложения: 33",
                          "   ОСН                                   : [да]",
                          "   УСН доход                             : [нет]",
                          "   УСН доход минус расход                : [нет]",
                          "   ЕНВД                                  : [нет]",
                          "   ЕСХН                                  : [нет]",
                          "   Патент                                : [да]",
                          " Режим работы            : 72",
                          "   Шифрование                            : [нет]",
                          "   Автономный режим                      : [нет]",
                          "   Автоматический режим                  : [нет]",
                          "   Применение в сфере услуг              : [да]",
                          "   Режим БСО                             : [нет]",
                          "   Применение в Интернет                 : [нет]",
                          "   ККТ в общественном питании            : [да]",
                          "   Оптовая торговля с организациями и ИП : [нет]",
                          " Расширенные признаки работы ККТ: 144",
                          "   Продажа подакцизного товара           : [нет]",
                          "   Признак проведения азартных игр       : [нет]",
                          "   Признак проведения лотереи            : [нет]",
                          "   Признак установки принтера в автомате : [нет]",
                          "   Признак торговли маркиров. товарами (1.2): [да]",
                          "   Признак ломбардной деятельности (1.2) : [нет]",
                          "   Признак страховой деятельности (1.2)  : [нет]",
                          "   ККТ с торговым автоматом (1.2)        : [да]",
                          " Дата                    : 01.03.2024",
                          " Время                   : 10:00:00",
                          " Код причины перерегистрации: 0, ",
                          " Код причины изменения сведений о ККТ: 0",
                          " Номер ФД                : 1",
                          " Фискальный признак      : " + QString::number(sign),
                      }));
    EXPECT_EQ(page->edtINN->text(), "7700000000");
    EXPECT_EQ(page->edtKKTRegistrationNumber->text(), "0000000001000001");
    EXPECT_EQ(page->edtTaxType->text(), "33");
    EXPECT_EQ(page->edtWorkMode->text(), "72");
    EXPECT_EQ(page->edtWorkModeEx->text(), "144");
    EXPECT_TRUE(page->chbTax0->isChecked() && page->chbTax5->isChecked() && page->chbWorkMode[6]->isChecked()
                && page->chkWorkModeEx[7]->isChecked());

    // The status page sees the fiscal mode open.
    TfmFN status;
    Click(Button(status, "btnFNGetStatus"));
    EXPECT_EQ(Lines(status.Memo).value(4), "   Открыт фискальный режим: [да]");

    // A change of operator, read back as registration 2.
    page->cbReasonCode->setCurrentIndex(1);
    page->edtReasonCodeEx->setText("2");
    Click(page->btnFNBuildReregistrationReport);
    ASSERT_EQ(Memo().value(2), " Номер ФД                : 2");
    page->edtRegistrationNumber->setText("2");
    Click(page->btnFNGetFiscalizationResultByNumber);
    EXPECT_EQ(Memo().value(32), " Код причины перерегистрации: 2, Замена ОФД");
    EXPECT_EQ(Memo().mid(33, 2), QStringList({" Код причины изменения сведений о ККТ: 2",
                                              "   Замена оператора фискальных данных    : [да]"}));

    // The document as text with tag numbers, one of its tags as hex.
    Click(page->btnReadRegistrationDoc);
    EXPECT_EQ(Memo().value(0), "ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ");
    EXPECT_TRUE(Memo().contains("[1101] КОД ПРИЧИНЫ ПЕРЕРЕГ.: 2"));
    page->edtTagNumber->setText("1018");
    Click(page->btnReadRegistrationTag);
    // The tag and the length come low byte first: FA 03 is 0x03FA = 1018 and 0A 00 is 10. The ten
    // bytes after them are the ASCII digits of 7700000000.
    EXPECT_EQ(Memo(), QStringList({"FA 03 0A 00 37 37 30 30 30 30 30 30 30 30"}));
}

// A tag the document lacks: an empty memo, the code in the result panel.
TEST_F(FNFiscalizationPageTest, MissingTagShowsTheCodeInTheResultPanel)
{
    Fiscalize();
    TfmMain main(PageTable());
    auto *p = main.Pages().PageByClass<TfmFNFiscalization>();
    ASSERT_TRUE(p);
    p->edtRegistrationNumber->setText("1");
    p->edtTagNumber->setText("1101");
    // Old text makes the empty memo meaningful: it proves that the action cleared it, although
    // there was no data to show.
    p->Memo->setPlainText("old");
    Click(p->btnReadRegistrationTag);
    EXPECT_TRUE(p->Memo->toPlainText().isEmpty());
    EXPECT_EQ(main.edtResult->text(), "(8) Нет запрошенных данных");
}

} // namespace
