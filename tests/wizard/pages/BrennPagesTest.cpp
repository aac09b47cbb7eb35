/*
 * Drives the wizard pages as a user would, with Brenn mode on or off: fill the fields, queue an
 * answer for the dialog, go on or save, then look at what changed. Pages hand data to one another
 * through Controller, in RegParams and NextPageClass. The register is the emulated one or a
 * ScriptedDevice whose log shows the order of calls. An answer has to be queued in Answers before
 * the action that opens the dialog, and its last entry then gives the text or the proposed file
 * name. Saved files are compared with the bytes the report functions build.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "support/kelvo/ScriptedDevice.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuBeforeCloseFN.h"
#include "wizard/pages/fmuCalculationStateReport.h"
#include "wizard/pages/fmuCloseFN.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuOpenRegParamsBrenn.h"
#include "wizard/pages/fmuRegParamsBrenn.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/untDriver.h"

namespace {

// Held as UTF-8 and converted with TextToAnsi before it is written, since the page reads an ANSI
// file. The port stands last, so a test can cut it off and leave the other attributes intact.
const char *const ParamFile =
    "наименование пользователя: ООО Ромашка\r\nАдрес: Москва\r\nИНН пользователя: 7707083893\r\n"
    "рег. номер ККТ: 0000000001000013\r\nсистемы налогообложения: 1\r\nПризнак банковского агента: 0\r\n"
    "Признак банковского субагента: 0\r\nпризнак платежного агента: 0\r\nПризнак платежного субагента: 0\r\n"
    "автономный режим: 0\r\nпризнак АС БСО: 0\r\nпризнак шифрования: 0\r\nавтоматический режим: 1\r\n"
    "признак услуги: 0\r\nпризнак расчетов в интернете: 0\r\nпризнак лотереи: 1\r\nпризнак развозной торговли: 0\r\n"
    "признак продажи подакцизных товаров: 1\r\nпризнак проведения игр: 0\r\nпризнак платежный терминал: 0\r\n"
    "признак установки принтера в автомате: 1\r\nместо расчетов: Зал\r\nнаименование ОФД: ОФД Первый\r\n"
    "ИНН ОФД: 7704211201\r\nСервер ОФД: k-server.ofd.example\r\nПорт: 7790\r\n";

class BrennPagesTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        // The default locale belongs to the whole process, so TearDown sets it back to C before
        // later tests run.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Controller().BrennMode = true;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        WizardPageTest::TearDown();
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }
    static QByteArray ReadAll(const QString &path)
    {
        // A file that cannot be opened gives the same empty result as an empty one, so a test for
        // absence has to ask QFile::exists.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs a page action as the main window does and returns the box it showed.
    QString Run(QWidget *page, const std::function<void()> &action)
    {
        // The count tells a new box from one left by an earlier step. A file dialog adds an entry
        // too, but with no text, so a save without an error also returns an empty string.
        const int before = Answers.Count();
        Guarded(page, action);
        return Answers.Count() > before ? Answers.Last().text : QString();
    }
    void Registered()
    {
        Register()->SetFNRegistered(
            FNRegistration{QStringLiteral("7707083893"), QStringLiteral("0000000001000013"), 1, 0, 0, 1, {}});
        // The number of this table depends on the model, so it is taken from model parameter 72
        // instead of being fixed.
        const int fs = Register()->ModelParam(72).toInt();
        // The trailing space is deliberate: the closing record is expected to hold the name
        // without it.
        Register()->SetTableValue(fs, 1, 7, QStringLiteral("ООО Ромашка "));
        Register()->SetTableValue(fs, 1, 8, QStringLiteral("Кассир Иванов"));
        Register()->SetTableValue(fs, 1, 9, QStringLiteral("Москва"));
        Register()->SetTableValue(fs, 1, 14, QStringLiteral("Зал"));
    }

    // The emulated register's text of code 2, the fiscal storage's wrong state.
    static QString StateRefusal()
    {
        TKelvo &d = Driver();
        // This call is expected to fail with code 2, which makes the register supply its own
        // wording. Tests compare with that instead of repeating the text.
        d.FNCancelDocument();
        EXPECT_EQ(int(d.ResultCode), 2);
        return d.ResultCodeDescription;
    }
    static QString DeviceFNSerial()
    {
        TKelvo &d = Driver();
        d.FNGetSerial();
        return d.SerialNumber;
    }

    // Each test gets a new fixture and so its own folder, which is removed with its files at the
    // end.
    QTemporaryDir Dir;
};

} // namespace

TEST_F(BrennPagesTest, DeviceParametersAreSavedUnderTheProposedName)
{
    // The serial is set before the page is built because both the proposed file name and the saved
    // text contain it.
    Register()->SetSerial(QStringLiteral("0012345678"));
    TfmKKTParamsBrenn page;
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Сохранить параметры ФР (Brenn)"));
    EXPECT_EQ(page.cbbModelFN->currentText(), QStringLiteral("1.0"));
    page.edtFactoryCode->setText(QStringLiteral("FC01"));
    page.edtAutomatNumber->setText(QStringLiteral("A-42"));
    page.cbbModelFN->setCurrentIndex(2);
    // Pointing at the page itself makes a cancelled Next visible: the value must still be this
    // class afterwards.
    Controller().NextPageClass = &TfmKKTParamsBrenn::staticMetaObject;

    // Cancelled: nothing is written and the wizard stays.
    Answers.PushCancel();
    EXPECT_THROW(page.Next(), EAbort);
    EXPECT_EQ(Controller().NextPageClass, &TfmKKTParamsBrenn::staticMetaObject);
    const QString proposed = Answers.Last().fileName;
    // The proposal is recorded even though the dialog was cancelled. The leading number differs by
    // file: 4 here, 3 for the archive closing and 1 for the registration.
    EXPECT_EQ(proposed, BrennFileName(4, QStringLiteral("0012345678"), QDate::currentDate(), QStringLiteral("FC01")));
    EXPECT_EQ(Answers.Last().filter, QStringLiteral("*.txt|*.txt|*.*|*.*"));

    const QString file = Path(proposed);
    Answers.PushFile(file);
    ASSERT_NO_THROW(page.Next());
    EXPECT_EQ(Controller().NextPageClass, &TfmOpenRegParamsBrenn::staticMetaObject);
    // The factory code is kept in RegParams as well as in the file, because the receipt page later
    // builds its file name from it.
    EXPECT_EQ(Controller().RegParams.BrennFactoryCode, QStringLiteral("FC01"));
    EXPECT_EQ(Controller().RegParams.AutomatNumber, QStringLiteral("A-42"));
    const QStringList lines = AnsiFileToText(ReadAll(file)).split(QStringLiteral("\r\n"));
    // Checked with ASSERT because the lines below index up to 8. A line break at the very end
    // would count as one more, empty, piece.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[2], QStringLiteral("Код завода: FC01"));
    EXPECT_EQ(lines[3], QStringLiteral("зав. номер ККТ: 0012345678"));
    EXPECT_EQ(lines[4], QStringLiteral("Модель ККТ: ") + QString(Driver().UDescription));
    EXPECT_EQ(lines[5], QStringLiteral("зав. номер ФН: ") + DeviceFNSerial());
    EXPECT_EQ(lines[6], QStringLiteral("Модель ФН: ") + FNModelName(2));
    EXPECT_EQ(lines[8], QStringLiteral("Номер автомата: A-42"));
}

TEST_F(BrennPagesTest, ParameterFileIsReadIntoTheRegistrationData)
{
    TfmOpenRegParamsBrenn page;
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Открыть файл с парметрами (Brenn)"));
    Controller().NextPageClass = &TfmOpenRegParamsBrenn::staticMetaObject;
    Answers.PushCancel();
    EXPECT_THROW(page.Next(), EAbort);
    EXPECT_EQ(Controller().NextPageClass, &TfmOpenRegParamsBrenn::staticMetaObject);

    // A file without its last attribute: the message, the page stays.
    const QString broken = Path(QStringLiteral("broken.txt"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The cut is made after the conversion, so the pattern is spelled in ANSI bytes and not as
    // UTF-8 text.
    f.write(TextToAnsi(QString::fromUtf8(ParamFile)).replace("\xCF\xEE\xF0\xF2: 7790\r\n", ""));
    f.close();
    Answers.PushFile(broken);
    // The page reports the missing attribute by throwing, and Run gets the message back from the
    // box that Guarded shows.
    EXPECT_EQ(Run(&page, [&] { page.Next(); }), QStringLiteral("Не найден атрибут файла: Порт"));
    EXPECT_EQ(Controller().NextPageClass, &TfmOpenRegParamsBrenn::staticMetaObject);

    const QString good = Path(QStringLiteral("good.txt"));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(TextToAnsi(QString::fromUtf8(ParamFile)));
    g.close();
    Answers.PushFile(good);
    ASSERT_NO_THROW(page.Next());
    const TRegParams &p = Controller().RegParams;
    EXPECT_EQ(Controller().NextPageClass, &TfmRegParamsBrenn::staticMetaObject);
    EXPECT_EQ(p.OFDPort, 7790);
    // The file gives the tax system as a number and the data holds it as a bit: 1 becomes 1 << 1,
    // or 0b10.
    EXPECT_EQ(p.TaxSystem, 0b10);
    // The parameter file has neither serial number; both are taken from the connected device.
    EXPECT_EQ(p.KKTSerial, Register()->Serial());
    EXPECT_EQ(p.FNSerial, DeviceFNSerial());
}

TEST_F(BrennPagesTest, RegistrationPageRefusesThenFillsTheData)
{
    TfmRegParamsBrenn page;
    TRegParams &p = Controller().RegParams;
    // Neither a first registration nor a new fiscal storage: the combination in which the reason
    // list is offered.
    p.FirstTime = false;
    p.NewFN = false;
    p.ExciseSign = true;
    p.GameSign = false;
    p.LotterySign = true;
    p.PrinterInAutomat = true;
    p.ReasonCodesEx = 0x80000001u; // left by an earlier task
    page.PageShow();
    // The page is not shown in this test, so isVisible would be false for its children in any
    // case. isHidden tells whether the page itself hid the control.
    EXPECT_FALSE(page.cbbReasonCode->isHidden());
    EXPECT_EQ(page.edtFNSSite->text(), QStringLiteral("www.tax-service.example"));
    EXPECT_EQ(page.edtSenderEmail->text(), QStringLiteral("receipts@brenn.example"));
    EXPECT_EQ(page.edtCashierINN->maxLength(), 12);

    const struct
    {
        const char *name, *position, *inn, *message;
    } refusals[] = {
        {"", "Кассир", "", "Введите ФИО кассира!"},
        {"Иванов", "", "", "Введите должность кассира!"},
        {"Иванов", "Кассир", "7707083894", "Некорректный ИНН кассира!"},
        {"Иванов", "Кассир", "77070838x3", "Некорректный ИНН кассира!"},
        {"Иванов", "Кассир", "123", "Некорректный ИНН кассира!"},
    };
    for (const auto &r : refusals) {
        page.edtCashierName->setText(QString::fromUtf8(r.name));
        page.edtCashierPosition->setText(QString::fromUtf8(r.position));
        page.edtCashierINN->setText(QString::fromUtf8(r.inn));
        // Cleared for each row, so a page chosen in spite of the refusal would be noticed.
        Controller().NextPageClass = nullptr;
        EXPECT_EQ(Run(&page, [&] { page.Next(); }), QString::fromUtf8(r.message));
        EXPECT_EQ(Controller().NextPageClass, nullptr);
        // A refusal must come before anything is stored, or a later page could pick up
        // half-entered data.
        EXPECT_TRUE(p.Cashier.isEmpty());
    }

    // The name and position stay as the last refused row left them. Correcting the number is
    // enough, and they are joined with the position first.
    page.edtCashierINN->setText(QStringLiteral("7707083893"));
    page.edtFNSSite->setText(QStringLiteral("nalog.example"));
    page.cbbFFD->setCurrentIndex(2);
    page.cbbReasonCode->setCurrentIndex(1);
    ASSERT_NO_THROW(page.Next());
    EXPECT_EQ(Controller().NextPageClass, &TfmFiscalizationBefore::staticMetaObject);
    EXPECT_EQ(p.Cashier, QStringLiteral("Кассир Иванов"));
    EXPECT_EQ(p.CashierINN, QStringLiteral("7707083893"));
    EXPECT_EQ(p.TaxOfficeURL, QStringLiteral("nalog.example"));
    EXPECT_EQ(p.SenderEmail, QStringLiteral("receipts@brenn.example"));
    EXPECT_EQ(p.FFD, 2);
    // The list starts at reason 2, so index 1 means reason 3.
    EXPECT_EQ(p.ReasonCode, 3);
    // The bits add up to 1 + 4 + 8 = 13; GameSign is false and contributes nothing.
    EXPECT_EQ(p.WorkModeEx, 0b1101); // excise 0, lottery 2, printer in automat 3
    EXPECT_EQ(p.ReasonCodesEx, 0u);

    // A new fiscal storage: reason 1 whatever is chosen, and no reason list.
    const struct
    {
        bool firstTime, newFN;
        int ffdIndex, reasonIndex;
        int ffd, reason;
        bool listShown;
    } cases[] = {{false, true, 3, 2, 3, 1, false}, {false, false, 0, 2, 0, 4, true}, {false, false, 1, 0, 1, 2, true},
                 {true, false, 3, 0, 3, 2, false}};
    for (const auto &c : cases) {
        p.FirstTime = c.firstTime;
        p.NewFN = c.newFN;
        // The visibility of the list is decided in PageShow, so the flags have to be set before it
        // is called.
        page.PageShow();
        EXPECT_EQ(!page.cbbReasonCode->isHidden(), c.listShown);
        EXPECT_EQ(!page.lblReasonCode->isHidden(), c.listShown);
        page.cbbFFD->setCurrentIndex(c.ffdIndex);
        page.cbbReasonCode->setCurrentIndex(c.reasonIndex);
        page.Next();
        EXPECT_EQ(p.FFD, c.ffd);
        EXPECT_EQ(p.ReasonCode, c.reason);
    }
}

TEST_F(BrennPagesTest, BeforeClosingTheCashierIsWrittenAsTheAdministrator)
{
    TfmBeforeCloseFN page;
    // Table 2, row 30, field 2 holds the administrator's name. A known value beforehand proves
    // that the refused attempt did not overwrite it.
    Register()->SetTableValue(2, 30, 2, QStringLiteral("СИС. АДМИНИСТРАТОР"));
    EXPECT_EQ(page.edtCashier->maxLength(), 64);
    Controller().NextPageClass = nullptr;
    EXPECT_EQ(Run(&page, [&] { page.Next(); }), QStringLiteral("Введите имя и должность кассира"));
    EXPECT_EQ(Register()->TableValue(2, 30, 2).toString(), QStringLiteral("СИС. АДМИНИСТРАТОР"));
    EXPECT_EQ(Controller().NextPageClass, nullptr);
    page.edtCashier->setText(QStringLiteral("Кассир Петров"));
    ASSERT_NO_THROW(page.Next());
    EXPECT_EQ(Register()->TableValue(2, 30, 2).toString(), QStringLiteral("Кассир Петров"));
    EXPECT_EQ(Controller().NextPageClass, &TfmCloseFN::staticMetaObject);
}

TEST_F(BrennPagesTest, ClosingTheArchiveThenTheDevicesRefusal)
{
    Registered();
    Register()->SetSerial(QStringLiteral("0012345678"));
    for (bool brenn : {false, true}) {
        SCOPED_TRACE(brenn);
        Controller().BrennMode = brenn;
        // The first pass uses the registration made above. Its end resets the environment, so the
        // second pass has to register again to have an archive to close.
        if (brenn)
            Registered();
        TfmCloseFN page;
        // isVisible is true for a child only when its window is on screen, so the page has to be
        // shown before these checks.
        page.show();
        // PageShow carries out the closing itself: displaying the page is the action, and it
        // cannot be repeated on the same archive.
        ASSERT_NO_THROW(page.PageShow());
        EXPECT_EQ(page.lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
        EXPECT_EQ(page.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(page.btnSaveBrenn->isVisible(), brenn);
        EXPECT_EQ(page.edtBrennFactoryCode->isVisible(), brenn);
        EXPECT_EQ(page.lblBrennFactoryCode->isVisible(), brenn);
        if (brenn) {
            const TBrennCloseFNRec &r = page.FBrennParams;
            // The texts come from the table filled by Registered; this name has lost its trailing
            // space.
            EXPECT_EQ(r.UserName, QStringLiteral("ООО Ромашка"));
            EXPECT_EQ(r.Address, QStringLiteral("Москва"));
            EXPECT_EQ(r.PayPlace, QStringLiteral("Зал"));
            EXPECT_EQ(r.Cashier, QStringLiteral("Кассир Иванов"));
            EXPECT_EQ(r.KKTSerial, QStringLiteral("0012345678"));
            EXPECT_GT(r.DocNumber, 1);
            EXPECT_FALSE(r.FiscalSign.isEmpty());
            EXPECT_TRUE(r.DateTime.isValid());

            page.edtBrennFactoryCode->setText(QStringLiteral("FC01"));
            Answers.PushFile(Path(QStringLiteral("close.txt")));
            EXPECT_EQ(Run(&page, [&] { page.btnSaveBrennClick(); }), QString());
            // The file name takes its date from the closing document and not from the current day.
            EXPECT_EQ(Answers.Last().fileName, BrennFileName(3, QStringLiteral("0012345678"), r.DateTime.date(), QStringLiteral("FC01")));
            EXPECT_EQ(ReadAll(Path(QStringLiteral("close.txt"))), CloseFNReportBytes(r));
        }
        // Shown again: the device refuses to close a closed archive.
        ASSERT_NO_THROW(page.PageShow());
        EXPECT_EQ(page.lblStatus->text(), QStringLiteral("Ошибка при закрытии архива ФН: 2, ") + StateRefusal());
        EXPECT_EQ(page.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        // After a refusal there is no new closing to report, so the save is withdrawn even in
        // Brenn mode.
        EXPECT_FALSE(page.btnSaveBrenn->isVisible());
        page.Next();
        EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
        // A closed archive stays closed, so the register is reset and the driver dropped before
        // the next pass.
        ResetKelvoEnvironment();
        FreeDriver();
    }
}

TEST_F(BrennPagesTest, ClosingPageOnTheScriptedDevice)
{
    auto device = std::make_shared<ScriptedDevice>();
    // Gives the page a table number to read from; the table reads are counted below.
    device->SetModelParam(72, 14);
    // The driver is freed and not created again here: the page's first use of it builds one
    // through the new factory.
    FreeDriver();
    SetDriverFactory([device] { return std::make_unique<TKelvo>(device); });
    device->OnCall(KelvoOp::FNCloseFiscalMode, [](KelvoState &s) {
        s.DocumentNumber = 7;
        s.FiscalSignAsString = QStringLiteral("555");
        return 0;
    });
    device->OnCall(KelvoOp::FNGetStatus, [](KelvoState &s) {
        s.DocumentNumber = 7;
        return 0;
    });
    QList<int> foundNumbers;
    device->OnCall(KelvoOp::FNFindDocument, [&](KelvoState &s) {
        // Records the number asked for before the answer is filled in, so the test can tell which
        // document was looked up.
        foundNumbers << s.DocumentNumber;
        // Days are counted from 30.12.1899: 45292 is 1 January 2024 and 30 more give the 31st. The
        // time is a fraction of a day, so 0.5 is 12:00.
        s.Date = 45322.0; // 31.01.2024
        s.Time = 0.5;
        return 0;
    });
    device->OnCall(KelvoOp::FNGetCurrentSessionParams, [](KelvoState &s) {
        s.SessionNumber = 12;
        return 0;
    });
    device->SetResultText(2, QStringLiteral("Неверное состояние ФН"));

    TfmCloseFN page;
    page.show();
    ASSERT_NO_THROW(page.PageShow());
    QStringList ops = device->Operations();
    EXPECT_EQ(ops.first(), QStringLiteral("FNCloseFiscalMode"));
    EXPECT_EQ(ops.last(), QStringLiteral("Disconnect"));
    // How often the metrics and model parameters are read is not part of the expected order, so
    // those calls are taken out before the comparison.
    ops.removeAll(QStringLiteral("GetDeviceMetrics"));
    ops.removeAll(QStringLiteral("ReadModelParamValue"));
    const QStringList tail = ops.mid(ops.indexOf(QStringLiteral("ReadTable")));
    QStringList expected;
    for (int i = 0; i < 9; ++i)
        expected << QStringLiteral("ReadTable");
    expected << "FNGetStatus" << "FNFindDocument" << "FNGetCurrentSessionParams" << "Disconnect";
    EXPECT_EQ(tail, expected);
    // One Disconnect for the whole sequence: the closing and the reads that follow share a
    // connection.
    EXPECT_EQ(device->CallCount(KelvoOp::Disconnect), 1);
    // 7 is the number that the closing and the status both reported.
    EXPECT_EQ(foundNumbers, QList<int>{7});
    EXPECT_EQ(page.FBrennParams.DocNumber, 7);
    EXPECT_EQ(page.FBrennParams.FiscalSign, QStringLiteral("555"));
    EXPECT_EQ(page.FBrennParams.SessionNumber, 12);
    EXPECT_EQ(page.FBrennParams.DateTime, QDateTime(QDate(2024, 1, 31), QTime(12, 0)));

    // A read that fails after the closing: the error, the save still offered.
    device->ClearLog();
    // Two failures are queued, one for showing the page and one for the first save. The third
    // lookup falls back to the callback above and succeeds.
    device->SetResults(KelvoOp::FNFindDocument, {2, 2});
    EXPECT_EQ(Run(&page, [&] { page.PageShow(); }), QStringLiteral("Ошибка 2, Неверное состояние ФН"));
    EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect"));
    // The archive is already closed and its fiscal sign is known, so the user must still be able
    // to fetch the rest and save.
    EXPECT_TRUE(page.btnSaveBrenn->isVisible());
    EXPECT_TRUE(page.edtBrennFactoryCode->isVisible());
    EXPECT_EQ(page.FBrennParams.FiscalSign, QStringLiteral("555"));

    // Saving reads again; a second failure writes nothing.
    const QString file = Path(QStringLiteral("c.txt"));
    // Emptied so that the count below covers this save alone.
    Answers.Clear();
    // The missing data is read before a file name is asked for, so a failed read leaves no dialog
    // and no file behind.
    EXPECT_EQ(Run(&page, [&] { page.btnSaveBrennClick(); }), QStringLiteral("Ошибка 2, Неверное состояние ФН"));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(Answers.Count(), 1); // the error, no file dialog
    EXPECT_EQ(Answers.Last().kind, Dialogs::DialogKind::MessageBox);
    // Then it succeeds; the archive is never closed again for it.
    Answers.PushFile(file);
    EXPECT_EQ(Run(&page, [&] { page.btnSaveBrennClick(); }), QString());
    EXPECT_EQ(device->CallCount(KelvoOp::FNCloseFiscalMode), 1);
    // Counted since the log was cleared: one lookup when the page was shown, one in the failed
    // save and one in this save.
    EXPECT_EQ(device->CallCount(KelvoOp::FNFindDocument), 3);
    EXPECT_EQ(ReadAll(file), CloseFNReportBytes(page.FBrennParams));
    EXPECT_EQ(page.FBrennParams.SessionNumber, 12);
    EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect"));
    // Complete now: a further save reads nothing.
    device->ClearLog();
    Answers.PushFile(file);
    page.btnSaveBrennClick();
    // The successful save filled the record, so this one writes from memory without connecting to
    // the device.
    EXPECT_TRUE(device->Operations().isEmpty());
}

TEST_F(BrennPagesTest, CalculationReportShowsItsBoxOrTheRefusal)
{
    TfmCalculationStateReport page;
    // Null beforehand makes it possible to see that the refused report chose no next page, while
    // the successful one did.
    Controller().NextPageClass = nullptr;
    // Not registered: the device refuses, the page stays.
    const QString refusal = Run(&page, [&] { page.Next(); });
    EXPECT_EQ(refusal, QStringLiteral("Ошибка 2, ") + StateRefusal());
    Registered();
    // Registration may have printed something, so the lines are cleared and the title searched for
    // below can come only from this report.
    Register()->ClearPrintedLines();
    EXPECT_EQ(Run(&page, [&] { page.Next(); }), QStringLiteral("Отчет успешно распечатан"));
    EXPECT_EQ(Answers.Last().icon, Dialogs::DialogIcon::Information);
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
    EXPECT_TRUE(Register()->PrintedTexts().join(QLatin1Char('\n')).contains(QStringLiteral("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ")));
}

TEST_F(BrennPagesTest, ReceiptPageSavesTheCustomerReport)
{
    TRegParams &p = Controller().RegParams;
    FillRegistrationData(p);
    // Set by hand here; in the wizard the device parameters page stores it. The receipt page takes
    // the code from this field for the file name.
    p.BrennFactoryCode = QStringLiteral("FC01");
    TfmFiscalizationBefore before;
    before.PageShow();
    // The preceding page has to finish first, because the receipt page builds its report from the
    // data in p.
    ASSERT_NO_THROW(before.Next());
    // The order matters: the last pass leaves BrennMode true, and the page created after the loop
    // relies on that.
    for (bool brenn : {false, true}) {
        Controller().BrennMode = brenn;
        TfmFiscalizationInfo info;
        info.show();
        info.PageShow();
        EXPECT_EQ(info.btnSaveBrenn->isVisible(), brenn);
    }
    TfmFiscalizationInfo info;
    info.show();
    info.PageShow();
    const QString file = Path(QStringLiteral("reg.txt"));
    Answers.PushFile(file);
    EXPECT_EQ(Run(&info, [&] { info.btnSaveBrennClick(); }), QString());
    EXPECT_EQ(Answers.Last().fileName, BrennFileName(1, p.KKTSerial, p.DateTime.date(), QStringLiteral("FC01")));
    EXPECT_EQ(ReadAll(file), RegistrationReportBytes(p, BrennTaxOfficeURL(), BrennSenderEmail()));
    // The comparison above uses the same function as the page and would accept a changed layout.
    // The fixed count of line breaks is an independent check.
    EXPECT_EQ(ReadAll(file).count("\r\n"), 39);
}
