/*
 * Checks the operator page: where its nine texts come from, what Next refuses, what it stores and
 * writes to the device, and how templates replace the texts. Texts and SetTexts use one fixed
 * order: operator server, port, name, URL and INN, tax office address, KM server and port, sender
 * address. Next checks the texts first, then stores them in RegParams and picks the next page, and
 * in the IsOFDSettingMode case it also writes the server and port to the device. The fixture gives
 * the register known operator data, so a test can tell device values from typed ones.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/UserFolders.h"
#include "support/kelvo/ScriptedDevice.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/pages/fmuUserParams.h"
#include "wizard/registration/OFDTemplate.h"

namespace {

// The operator page on the emulated register: logical tables 18 and 19 are
// the model's 14 and 15.
class OFDParamsPageTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        // Removed both before and after each test, so that files saved by one test or left by a
        // broken run cannot reach another.
        QDir(GetCommonAppDataPath() + QStringLiteral("/Ostrevan")).removeRecursively();
        // Each field gets a different value, so a value that lands in the wrong edit shows up in
        // the comparison.
        Register()->SetTableValue(15, 1, 1, QStringLiteral("dev-ofd.example"));
        Register()->SetTableValue(15, 1, 2, 7790);
        Register()->SetTableValue(15, 1, 5, QStringLiteral("dev-km.example"));
        Register()->SetTableValue(15, 1, 6, 8080);
        Register()->SetTableValue(14, 1, 10, QStringLiteral("ОФД устройства"));
        Register()->SetTableValue(14, 1, 11, QStringLiteral("www.dev-ofd.example"));
        Register()->SetTableValue(14, 1, 12, QStringLiteral("7704211201"));
        Register()->SetTableValue(14, 1, 15, QStringLiteral("dev@ofd.example"));
        Controller().RegParams.OFDEnabled = true;
        Controller().RegParams.FFD = 4;
    }
    void TearDown() override
    {
        QDir(GetCommonAppDataPath() + QStringLiteral("/Ostrevan")).removeRecursively();
        WizardPageTest::TearDown();
    }

    // Runs Next and turns its outcome into text: the message of the exception, or an empty string
    // if the page passes.
    static QString NextError(TfmOFDParams &page)
    {
        try {
            page.Next();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

} // namespace

TEST_F(OFDParamsPageTest, FillsFromRegistrationDataElseTheDevice)
{
    TfmOFDParams page;
    page.PageShow();
    // The tax office address is the one value here that is not set up in the register: it comes
    // from ExpectedTaxOfficeURL.
    EXPECT_EQ(page.Texts(), (QStringList{"dev-ofd.example", "7790", "ОФД устройства", "www.dev-ofd.example", "7704211201",
                                         ExpectedTaxOfficeURL(), "dev-km.example", "8080", "dev@ofd.example"}));
    EXPECT_TRUE(page.edtOFDPort->isEnabled());
    EXPECT_TRUE(page.edtServerKM->isEnabled());

    TRegParams &p = Controller().RegParams;
    p.OFDServer = QStringLiteral("mine.example");
    p.OFDPort = 1;
    p.OFDName = QStringLiteral("Мой ОФД");
    p.ServerKM = QStringLiteral("km.mine");
    p.PortKM = 2;
    p.TaxOfficeURL = QStringLiteral("tax.mine");
    p.SenderEmail = QStringLiteral("x@y");
    // The KM fields differ from the others: once they hold text, a new PageShow leaves them alone.
    // So "kept" and 8080 stay, although RegParams now has km.mine and 2. The operator's URL and
    // INN have no value in RegParams and still come from the device.
    page.edtServerKM->setText(QStringLiteral("kept"));
    page.PageShow();
    EXPECT_EQ(page.Texts(), (QStringList{"mine.example", "1", "Мой ОФД", "www.dev-ofd.example", "7704211201", "tax.mine",
                                         "kept", "8080", "x@y"}));

    // Format 1.05 without an operator table: the port stays empty and the page still passes.
    p = TRegParams();
    // p is a reference, so the assignment above reset the controller's own parameters, including
    // OFDEnabled set by the fixture.
    p.FFD = 2;
    TfmOFDParams bare;
    ASSERT_NO_THROW(bare.PageShow());
    EXPECT_FALSE(bare.edtOFDPort->isEnabled());
    EXPECT_FALSE(bare.edtServerKM->isEnabled());
    EXPECT_FALSE(bare.lblPortKM->isEnabled());
    EXPECT_EQ(bare.edtOFDPort->text(), QString());
    EXPECT_EQ(NextError(bare), QString());
    // The empty port is stored as 0 instead of being refused.
    EXPECT_EQ(p.OFDPort, 0);
    EXPECT_EQ(p.OFDName, QStringLiteral("ОФД устройства"));
    EXPECT_EQ(Controller().NextPageClass, &TfmUserParams::staticMetaObject);
}

TEST_F(OFDParamsPageTest, NextRefusesTheFirstFaultInOrder)
{
    TfmOFDParams page;
    page.PageShow();
    // The steps build on each other: each changes one edit and leaves the rest as earlier steps
    // set them, so the message shows which check comes first. Port 70000 is set early but is
    // reported only once everything else passes. INN 12345a7894 likewise gets through the check
    // for empty fields and is refused only after the sender address is valid.
    const struct
    {
        const char *edit;
        const char *text;
        const char *message; // "" passes
    } steps[] = {
        {"edtOFDServer", "", "Введите значение \"Сервер ОФД\"!"},
        {"edtOFDServer", "s", "Введите значение \"Порт сервера ОФД\"!"},
        {"edtOFDPort", "70000", ""}, // checked when stored, after the others
        {"edtOFDName", "", "Введите значение \"Имя ОФД\"!"},
        {"edtOFDName", "n", "Введите значение \"URL ОФД\"!"},
        {"edtOFDUrl", "u", "Введите значение \"ИНН ОФД\"!"},
        {"edtINNOFD", "12345a7894", "Введите значение \"URL налог. органа\"!"},
        {"edtTaxOfficeURL", "x", "Исправьте URL налогового органа"}, // Cancel
        {"edtServerKM", "", "Введите значение \"Сервер KM\"!"},
        {"edtServerKM", "k", "Введите значение \"Порт сервера KM\"!"},
        {"edtPortKM", "1", "Введите значение \"E-mail отправителя\"!"},
        {"edtSenderEmail", "@b", "Введен некорректный E-mail отправителя"},
        {"edtSenderEmail", "a@", "Введен некорректный E-mail отправителя"},
        {"edtSenderEmail", "ab", "Введен некорректный E-mail отправителя"},
        {"edtSenderEmail", "a@b", "Ошибка в ИНН ОФД"},
        {"edtINNOFD", " 1234567890 ", "ИНН ОФД не валидный!"},
        {"edtINNOFD", " 7704211201 ", "Некорректное значение в поле \"Порт сервера ОФД\""},
        {"edtOFDPort", "abc", "'abc' is not a valid integer value"},
        {"edtOFDPort", "65535", ""},
        {"edtPortKM", "65536", "Некорректное значение в поле \"Порт сервера KM\""},
    };
    // Clear the ones the steps fill in turn.
    for (const char *name : {"edtOFDPort", "edtOFDUrl", "edtINNOFD", "edtTaxOfficeURL", "edtPortKM", "edtSenderEmail"})
        page.findChild<QLineEdit *>(QString::fromLatin1(name))->clear();
    for (const auto &s : steps) {
        page.findChild<QLineEdit *>(QString::fromLatin1(s.edit))->setText(QString::fromUtf8(s.text));
        // A step without a message only sets its text; Next is not called until a later step.
        if (!*s.message)
            continue;
        // A copy, since Next works on the controller's object and a reference would change along
        // with it.
        const TRegParams before = Controller().RegParams;
        // The tax address warning: Cancel at its own step, OK after it.
        Answers.PushButton(std::string(s.edit) == "edtTaxOfficeURL" ? IDCANCEL : IDOK);
        EXPECT_EQ(NextError(page).toStdString(), s.message) << s.edit << " " << s.text;
        // The name stands for the whole set: no refusal, not even a port that fails at storing
        // time, may leave a new name behind.
        EXPECT_EQ(Controller().RegParams.OFDName, before.OFDName) << "stored despite a refusal";
        Answers.Clear();
    }
    // Replaces the 65536 left by the last step. The largest port accepted is 65535, as the
    // operator port shows.
    page.edtPortKM->setText(QStringLiteral("8081"));
    // The tax address is still "x", so the warning appears once more and has to be answered with
    // OK.
    Answers.PushButton(IDOK);
    EXPECT_EQ(NextError(page), QString());
    const TRegParams &p = Controller().RegParams;
    EXPECT_EQ(p.OFDServer, QStringLiteral("s"));
    EXPECT_EQ(p.OFDPort, 65535);
    // The blanks around the INN are ignored by the check but kept in the stored value.
    EXPECT_EQ(p.OFDINN, QStringLiteral(" 7704211201 "));
    EXPECT_EQ(p.TaxOfficeURL, QStringLiteral("x"));
    EXPECT_EQ(p.PortKM, 8081);
    EXPECT_EQ(p.SenderEmail, QStringLiteral("a@b"));
}

TEST_F(OFDParamsPageTest, TaxAddressDifferingInCaseOnlyAsks)
{
    TfmOFDParams page;
    page.PageShow();
    const QString expected = ExpectedTaxOfficeURL();
    // The comparison is case-sensitive, so the right address in capitals still raises the
    // question.
    page.edtTaxOfficeURL->setText(expected.toUpper());
    Answers.PushButton(IDCANCEL);
    EXPECT_EQ(NextError(page), QStringLiteral("Исправьте URL налогового органа"));
    ASSERT_EQ(Answers.Count(), 1);
    EXPECT_EQ(Answers.Last().caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(Answers.Last().text,
              QStringLiteral("URL налогового органа отличается от \n\"") + expected + QStringLiteral("\"\nПродолжить?"));
    // With OK and Cancel shown, MB_DEFBUTTON2 makes Cancel the default, so pressing Enter does not
    // accept a different address.
    EXPECT_EQ(Answers.Last().flags, unsigned(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
    page.edtTaxOfficeURL->setText(expected);
    EXPECT_EQ(NextError(page), QString());
    // The count is still 1: the exact address passes without a question.
    EXPECT_EQ(Answers.Count(), 1);
}

TEST_F(OFDParamsPageTest, OnlyTheLinkTaskWritesTheServerIntoTheDevice)
{
    auto device = std::make_shared<ScriptedDevice>();
    // These give the model's own numbers, 14 and 15, for the two tables the page uses.
    device->SetModelParam(72, 14);
    device->SetModelParam(73, 15);
    FreeDriver();
    SetDriverFactory([device] { return std::make_unique<TKelvo>(device); });
    for (bool task : {false, true}) {
        Controller().IsOFDSettingMode = task;
        TfmOFDParams page;
        // The texts are set without a PageShow, so the log below holds only what Next does.
        page.SetTexts({"srv.example", "7001", "n", "u", "7704211201", ExpectedTaxOfficeURL(), "k", "1", "a@b"});
        device->ClearLog();
        ASSERT_EQ(NextError(page), QString());
        if (!task) {
            // Outside the link task Next must not touch the device at all, not even to connect.
            EXPECT_TRUE(device->Operations().isEmpty()) << device->Sequence().join(' ').toStdString();
            EXPECT_EQ(Controller().NextPageClass, &TfmUserParams::staticMetaObject);
            continue;
        }
        EXPECT_EQ(Controller().NextPageClass, &TfmSelectNetType::staticMetaObject);
        // One write for the server and one for the port. Sequence also lists the properties set
        // before a call, which is how the written values can be checked.
        EXPECT_EQ(device->CallCount(KelvoOp::WriteTable), 2);
        const QStringList seq = device->Sequence();
        EXPECT_TRUE(seq.contains(QStringLiteral("ValueOfFieldString=srv.example"))) << seq.join(' ').toStdString();
        EXPECT_TRUE(seq.contains(QStringLiteral("ValueOfFieldInteger=7001"))) << seq.join(' ').toStdString();
        EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect"));
        // A refused page writes nothing.
        device->ClearLog();
        // The address without an @ fails a check that runs before the writing, so the device keeps
        // its server and port.
        page.edtSenderEmail->setText(QStringLiteral("ab"));
        EXPECT_NE(NextError(page), QString());
        EXPECT_EQ(device->CallCount(KelvoOp::WriteTable), 0);
    }
}

TEST_F(OFDParamsPageTest, TemplatesLoadFromTheListAndItemZeroRestores)
{
    const QString folder = OFDTemplateFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    SaveOFDTemplate(folder + QStringLiteral("/a.xml"), {"a-srv", "1", "A", "a.url", "7704211201", "t", "", "2", "a@a"});
    QFile partial(folder + QStringLiteral("/b.xml"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // This template names the server only, to show that a file with missing elements still loads.
    partial.write("<OFDParams><OFDServer>b-srv</OFDServer></OFDParams>");
    // Closing flushes the buffered text, so the page finds the whole file when it reads the
    // template.
    partial.close();

    TfmOFDParams page;
    page.PageShow();
    const QStringList shown = page.Texts();
    // The prompt at item 0 and the two files.
    ASSERT_EQ(page.cbTemplate->count(), 3);
    EXPECT_EQ(page.cbTemplate->itemText(0), QStringLiteral("--Выбрать шаблон--"));
    EXPECT_EQ(page.cbTemplate->itemText(1), QStringLiteral("a"));
    // Setting the current index from code does not emit activated, which Qt sends only for a
    // user's choice, so the test emits it itself.
    emit page.cbTemplate->activated(1);
    EXPECT_EQ(page.edtOFDServer->text(), QStringLiteral("a-srv"));
    EXPECT_EQ(page.edtOFDName->text(), QStringLiteral("A"));
    emit page.cbTemplate->activated(2);
    EXPECT_EQ(page.edtOFDServer->text(), QStringLiteral("b-srv"));
    EXPECT_EQ(page.edtServerKM->text(), QString());
    emit page.cbTemplate->activated(0);
    // Item 0 brings back the texts as PageShow left them, not those of the template chosen before.
    EXPECT_EQ(page.Texts(), shown);

    // Saving through the dialog, then opening it again.
    page.edtOFDName->setText(QStringLiteral("Сохранённый"));
    const QString saved = folder + QStringLiteral("/c.xml");
    Answers.PushFile(saved);
    page.btnSaveFile->click();
    EXPECT_EQ(Answers.Last().initialDir, folder);
    // Puts the old name back first, so the saved name can only return by way of the file.
    page.RestoreDefParams();
    Answers.PushFile(saved);
    page.btnOpenFile->click();
    EXPECT_EQ(page.edtOFDName->text(), QStringLiteral("Сохранённый"));
}
