/*
 * Walks the wizard through the tasks of its customer mode on an emulated register, checking page
 * indexes, saved text files and register tables along the way. The fixture writes the empty marker
 * file that turns the mode on before a test opens the window. The two registration tests share one
 * path: PassCustomerPages leads from page 24 to page 9, then RegisterAndSaveReport registers and
 * ends on page 17. The second helper relies on the dialog answerer installed by the first, so
 * their order matters. Saved files land in a temporary folder under the proposed names and are
 * read back as lines.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "support/kelvo/KelvoEnv.h"
#include "support/wizard/WizardWalk.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/pages/fmuBeforeCloseFN.h"
#include "wizard/pages/fmuCalculationStateReport.h"
#include "wizard/pages/fmuCloseFN.h"
#include "wizard/pages/fmuEnterSerial.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuRegParamsBrenn.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// The customer's registration-parameter file: lottery, excise goods and a
// printer inside an automatic device.
const char *const ParamFile =
    "наименование пользователя: ООО Ёлка\r\nАдрес: Москва, ул. Тверская, 1\r\nИНН пользователя: 7707083893\r\n"
    "рег. номер ККТ: %1\r\nсистемы налогообложения: 1\r\nПризнак банковского агента: 0\r\n"
    "Признак банковского субагента: 0\r\nпризнак платежного агента: 1\r\nПризнак платежного субагента: 0\r\n"
    "автономный режим: 0\r\nпризнак АС БСО: 0\r\nпризнак шифрования: 0\r\nавтоматический режим: 1\r\n"
    "признак услуги: 1\r\nпризнак расчетов в интернете: 0\r\nпризнак лотереи: 1\r\nпризнак развозной торговли: 0\r\n"
    "признак продажи подакцизных товаров: 1\r\nпризнак проведения игр: 0\r\nпризнак платежный терминал: 0\r\n"
    "признак установки принтера в автомате: 1\r\nместо расчетов: Зал\r\nнаименование ОФД: ОФД Первый\r\n"
    "ИНН ОФД: 7704211201\r\nСервер ОФД: k-server.ofd.example\r\nПорт: 7790\r\n";

// The wizard in the customer mode on the emulated register.
class CustomerWalkTest : public KelvoEnvTest, public TWizardWalk
{
protected:
    // The controller, the driver and its factory outlive a single test, so they are put back to a
    // fresh state before the window exists. The marker file needs no contents: it is opened, left
    // empty and closed. If it can't be created, the fatal assert ends SetUp and gtest skips the
    // test body, but still runs TearDown.
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        // The default locale belongs to the whole process, which is why TearDown sets it back to
        // C.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        FreeDriver();
        SetDriverFactory({});
        Controller() = TController();
        QFile marker(Marker.filePath(QStringLiteral("Brenn.ini")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        SetUpWalk();
        // The same number is repeated in the expected file names and report lines, and it goes
        // into CalcRNM, so a change here has to be made there too.
        Register()->SetSerial(QStringLiteral("0012345678"));
    }
    // Undoes SetUp from the top down: the walk ends first, while the emulated register is still
    // there, and the base environment goes last.
    void TearDown() override
    {
        TearDownWalk();
        SetDriverFactory({});
        QLocale::setDefault(QLocale::c());
        KelvoEnvTest::TearDown();
    }

    // Puts the register in the state after an earlier registration. The tests of re-registration,
    // archive closing and the calculation report call it before Open, so that the wizard meets a
    // registered device from the start.
    void Registered()
    {
        Register()->SetFNRegistered(
            FNRegistration{QStringLiteral("7707083893"), QStringLiteral("0000000001000013"), 1, 0, 0, 1, {}});
        // The number of the storage table depends on the model, so it is looked up through
        // parameter 72. In its row 1, fields 7, 8 and 9 hold the user, the cashier and the
        // address.
        const int fs = Register()->ModelParam(72).toInt();
        Register()->SetTableValue(fs, 1, 7, QStringLiteral("ООО Ёлка"));
        Register()->SetTableValue(fs, 1, 8, QStringLiteral("Кассир Иванов"));
        Register()->SetTableValue(fs, 1, 9, QStringLiteral("Москва"));
    }
    QString Path(const QString &name) const { return Files.filePath(name); }
    // Splitting on CR LF turns "a\r\nb\r\n" into "a", "b" and an empty tail, which is taken off to
    // leave two lines. The checks are EXPECT because gtest's fatal asserts can't be used in a
    // function that returns a value; callers therefore assert the number of lines before they
    // index the list.
    static QStringList FileLines(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines = AnsiFileToText(f.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()); // the last line ends in CR LF too
        return lines;
    }
    // Empty while no box has been shown, so Last is not asked of an empty record.
    QString LastBox() const { return Answers.Count() ? Answers.Last().text : QString(); }

    // The three customer pages: the device file saved under its proposed
    // name, the parameter file read, the cashier and the format typed.
    void PassCustomerPages(const QString &rnm, int ffdIndex, int reasonIndex)
    {
        // A failed ASSERT leaves this helper but not the test that called it; the test's own page
        // checks then have to stop it.
        ASSERT_EQ(Index(), 24);
        auto *kkt = PageOf<TfmKKTParamsBrenn>();
        // The factory code comes back in the file names and in the device file; the automatic
        // device number comes back in the registration report.
        kkt->edtFactoryCode->setText(QStringLiteral("FC01"));
        kkt->edtAutomatNumber->setText(QStringLiteral("A-42"));
        // Save under the proposed name, in the test's folder.
        Dialogs::SetAnswerer([this](const Dialogs::DialogRequest &r) {
            // Recorded before it is answered, so after a click Requests.last() is the newest
            // dialog and its proposed file name can be compared.
            Requests << r;
            if (r.kind == Dialogs::DialogKind::SaveFile)
                return Dialogs::DialogAnswer::File(Path(r.fileName));
            // ParamPath is read when the dialog opens, not when the lambda is made, so it may be
            // assigned further down, as long as that happens before the Next that reads the file.
            if (r.kind == Dialogs::DialogKind::OpenFile)
                return Dialogs::DialogAnswer::File(ParamPath);
            return Dialogs::DefaultAnswer(r);
        });
        QFile param(ParamPath = Path(QStringLiteral("params.txt")));
        ASSERT_TRUE(param.open(QIODevice::WriteOnly));
        // The template's %1 takes the registration number, and the text is then encoded as ANSI,
        // the encoding in which FileLines also reads the wizard's own files.
        param.write(TextToAnsi(QString::fromUtf8(ParamFile).arg(rnm)));
        param.close();

        ClickNext();
        ASSERT_EQ(Index(), 25);
        // The first argument tells the kind of file: 4 for the device file here, 3 for the archive
        // closing, and the registration's DocType (1 or 2) for the reports.
        const QString deviceFile = BrennFileName(4, QStringLiteral("0012345678"), QDate::currentDate(), QStringLiteral("FC01"));
        ASSERT_EQ(Requests.last().fileName, deviceFile);
        const QStringList device = FileLines(Path(deviceFile));
        ASSERT_EQ(device.size(), 10);
        EXPECT_EQ(device[2], QStringLiteral("Код завода: FC01"));
        EXPECT_EQ(device[3], QStringLiteral("зав. номер ККТ: 0012345678"));

        ClickNext();
        ASSERT_EQ(Index(), 27);
        EXPECT_EQ(Controller().RegParams.User, QStringLiteral("ООО Ёлка"));
        // ParamFile has no line for the serial number, so this value has to come from the register
        // and must survive the reading of the file.
        EXPECT_EQ(Controller().RegParams.KKTSerial, QStringLiteral("0012345678"));
        auto *reg = PageOf<TfmRegParamsBrenn>();
        reg->edtCashierName->setText(QStringLiteral("Иванов"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        // Both lists are set by index, not by value. Reason index 2, for instance, comes out as
        // reason code 4 in the re-registration test.
        reg->cbbFFD->setCurrentIndex(ffdIndex);
        reg->cbbReasonCode->setCurrentIndex(reasonIndex);
        ClickNext();
        ASSERT_EQ(Index(), 9);
        // Three bits for the three flags named above ParamFile: 1 + 4 + 8 = 13. The reason codes
        // must be zero even if an earlier task left some, which the re-registration test arranges.
        EXPECT_EQ(Controller().RegParams.WorkModeEx, 0b1101);
        EXPECT_EQ(Controller().RegParams.ReasonCodesEx, 0u);
    }
    // Registers, then saves the customer report from the receipt page.
    QStringList RegisterAndSaveReport()
    {
        // Next on the confirmation page carries out the registration, which fills in the date,
        // document number and fiscal sign that are read below.
        ClickNext();
        EXPECT_EQ(Index(), 10);
        auto *info = PageOf<TfmFiscalizationInfo>();
        EXPECT_TRUE(info->btnSaveBrenn->isVisible());
        const TRegParams &p = Controller().RegParams;
        QTest::mouseClick(info->btnSaveBrenn, Qt::LeftButton);
        // The name is built from the date of the registration document, not from the computer's
        // current date as for the device file.
        const QString name = BrennFileName(p.DocType, QStringLiteral("0012345678"), p.DateTime.date(), QStringLiteral("FC01"));
        EXPECT_EQ(Requests.last().fileName, name);
        const QStringList lines = FileLines(Path(name));
        ClickNext();
        EXPECT_EQ(Index(), 17);
        return lines;
    }

    // Removed with its contents when the fixture is destroyed; gtest makes a new fixture for each
    // test, so files don't carry over.
    QTemporaryDir Files;
    QString ParamPath;
    // Filled by the answerers the tests install themselves; where one is in place, the checks read
    // this list and not Answers.
    QList<Dialogs::DialogRequest> Requests;
    Dialogs::ScopedAnswerer Answers;
};

} // namespace

// Compares the whole report in order, then looks at the register itself, so an error in the file
// and one in the device show up separately.
TEST_F(CustomerWalkTest, NewRegistration)
{
    TfmMain &w = Open();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[Brenn]")));
    ToTask(0);
    ASSERT_EQ(Index(), 30); // the status check
    ClickNext();
    ASSERT_EQ(Index(), 4);
    ClickNext(); // the serial number is set already
    // The tax number must be the one in ParamFile and the serial number the one from SetUp, since
    // the registration number is computed from both.
    const QString rnm = CalcRNM(QStringLiteral("1"), QStringLiteral("7707083893"), QStringLiteral("0012345678"));
    PassCustomerPages(rnm, 3, 0);
    const QStringList report = RegisterAndSaveReport();
    // Fatal, because the loop below indexes the report up to the 39 expected lines.
    ASSERT_EQ(report.size(), 39);
    const TRegParams &p = Controller().RegParams;
    // The cashier line joins the position "Кассир" and the name "Иванов" typed on the parameter
    // page. The storage number, date, document number and fiscal sign are taken from RegParams
    // because the register produces them during the run.
    const QStringList expected = {
        QStringLiteral("Отчёт о регистрации"), QString(36, QLatin1Char('=')),
        QStringLiteral("наименование пользователя: ООО Ёлка"), QStringLiteral("адрес: Москва, ул. Тверская, 1"),
        QStringLiteral("ИНН пользователя: 7707083893"), QStringLiteral("рег. номер ККТ: ") + rnm,
        QStringLiteral("зав. номер ККТ: 0012345678"), QStringLiteral("системы налогообложения: 1"),
        QStringLiteral("признак лотереи: 1"), QStringLiteral("признак проведения игр: 0"),
        QStringLiteral("признак банковского агента: 0"), QStringLiteral("признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 1"), QStringLiteral("признак платежного субагента: 0"),
        QStringLiteral("признак развозной торговли: 0"), QStringLiteral("признак платежный терминал: 0"),
        QStringLiteral("признак продажи подакцизных товаров: 1"), QStringLiteral("Тип документа: 1"),
        QStringLiteral("автономный режим: 0"), QStringLiteral("признак услуги: 1"), QStringLiteral("признак шифрования: 0"),
        QStringLiteral("признак расчетов в интернете: 0"), QStringLiteral("автоматический режим: 1"),
        QStringLiteral("номер автомата: A-42"), QStringLiteral("ИНН ОФД: 7704211201"),
        QStringLiteral("признак установки принтера в автомате: 1"), QStringLiteral("признак АС БСО: 0"),
        QStringLiteral("место расчетов: Зал"), QStringLiteral("адрес сайта ФНС: www.tax-service.example"),
        QStringLiteral("адрес электронной почты отправителя чека: receipts@brenn.example"),
        QStringLiteral("наименование ОФД: ОФД Первый"), QStringLiteral("версия ККТ: 001"),
        QStringLiteral("версия ФФД ККТ: 3"), QStringLiteral("версия ФФД: 3"),
        QStringLiteral("зав. номер ФН: ") + p.FNSerial,
        QStringLiteral("дата, время: ") + p.DateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
        QStringLiteral("порядковый номер ФД: ") + QString::number(p.DocNumber),
        QStringLiteral("ФП документа: ") + p.FiscalSign, QStringLiteral("кассир: Кассир Иванов"),
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(report[i], expected[i]) << "line " << i + 1;
    // The loop compared these values with the same structure they were written from, so it would
    // also pass if both were blank. These checks rule that out.
    EXPECT_TRUE(p.DateTime.isValid());
    EXPECT_GT(p.DocNumber, 0);
    EXPECT_FALSE(p.FiscalSign.isEmpty());
    EXPECT_EQ(p.FNSerial.size(), 16);
    // The file's flags are the device's extended work modes.
    const int fs = Register()->ModelParam(72).toInt();
    EXPECT_EQ(Register()->TableValue(fs, 1, 21).toInt(), 0b1101);
    EXPECT_TRUE(Register()->FNRegistered());
}

// This task goes from the task page straight to page 24, with no status or serial number page in
// between.
TEST_F(CustomerWalkTest, ReRegistration)
{
    Registered();
    const int fs = Register()->ModelParam(72).toInt();
    // A non-zero start value, so that the zero expected in field 22 at the end shows that the
    // registration really wrote it.
    Register()->SetTableValue(fs, 1, 22, 5);
    Controller().RegParams.ReasonCodesEx = 0x7; // an earlier task of the run
    TfmMain &w = Open();
    ToTask(1);
    EXPECT_EQ(w.PageIndex(), 24);
    PassCustomerPages(QStringLiteral("0000000001000013"), 3, 2);
    // The wizard has moved on from this page, so isVisible would be false for anything on it;
    // isHidden tells whether the list itself was hidden.
    EXPECT_FALSE(PageOf<TfmRegParamsBrenn>()->cbbReasonCode->isHidden());
    const QStringList report = RegisterAndSaveReport();
    // One line more than the 39 of a new registration: the reason code is inserted at index 25 and
    // moves the later lines down by one.
    ASSERT_EQ(report.size(), 40);
    EXPECT_EQ(report[17], QStringLiteral("Тип документа: 2"));
    EXPECT_EQ(report[25], QStringLiteral("Код причины перерегистрации: 4"));
    EXPECT_EQ(Register()->FNLastRegistration().reasonCode, 4);
    EXPECT_EQ(Register()->TableValue(fs, 1, 21).toInt(), 0b1101);
    EXPECT_EQ(Register()->TableValue(fs, 1, 22).toInt(), 0);
}

// The archive is closed by the Next on page 21, once a cashier is given; page 23 then shows the
// result and saves the file.
TEST_F(CustomerWalkTest, ArchiveClosingBackToTheTaskPage)
{
    Registered();
    // PassCustomerPages isn't used in this task, so the test brings its own answerer for the save
    // dialog.
    Dialogs::SetAnswerer([this](const Dialogs::DialogRequest &r) {
        Requests << r;
        if (r.kind == Dialogs::DialogKind::SaveFile)
            return Dialogs::DialogAnswer::File(Path(r.fileName));
        return Dialogs::DefaultAnswer(r);
    });
    TfmMain &w = Open();
    ToTask(4);
    ASSERT_EQ(w.PageIndex(), 26);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 21);
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 21);
    EXPECT_EQ(Requests.last().text, QStringLiteral("Введите имя и должность кассира"));
    PageOf<TfmBeforeCloseFN>()->edtCashier->setText(QStringLiteral("Кассир Петров"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 23);
    EXPECT_EQ(Register()->TableValue(2, 30, 2).toString(), QStringLiteral("Кассир Петров"));
    auto *close = PageOf<TfmCloseFN>();
    EXPECT_EQ(close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
    ASSERT_TRUE(close->btnSaveBrenn->isVisible());
    // This task has no device page, so the factory code for the file name is typed here.
    close->edtBrennFactoryCode->setText(QStringLiteral("FC01"));
    QTest::mouseClick(close->btnSaveBrenn, Qt::LeftButton);
    const TBrennCloseFNRec &r = close->FBrennParams;
    const QString name = BrennFileName(3, QStringLiteral("0012345678"), r.DateTime.date(), QStringLiteral("FC01"));
    ASSERT_EQ(Requests.last().fileName, name);
    const QStringList lines = FileLines(Path(name));
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[3], QStringLiteral("наименование пользователя: ООО Ёлка"));
    EXPECT_EQ(lines[8], QStringLiteral("зав. номер ККТ: 0012345678"));
    // The file names the cashier Registered put into field 8 of the storage table; the name typed
    // on page 21 went to table 2, row 30.
    EXPECT_EQ(lines[11], QStringLiteral("кассир: Кассир Иванов"));
    EXPECT_EQ(lines[15], QStringLiteral("порядковый номер ФД: ") + QString::number(r.DocNumber));
    EXPECT_EQ(lines[16], QStringLiteral("ФП документа: ") + r.FiscalSign);
    EXPECT_FALSE(r.FiscalSign.isEmpty());
    // Unlike a registration, which ends on page 17, this task leads back to the task list.
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 2);
}

// The report is printed by the Next on page 28, and the wizard returns to the task list once the
// box is answered. No answerer of its own is installed, so the text is read from Answers.
TEST_F(CustomerWalkTest, CalculationReportTask)
{
    Registered();
    TfmMain &w = Open();
    ToTask(3);
    ASSERT_EQ(w.PageIndex(), 28);
    ClickNext();
    EXPECT_EQ(LastBox(), QStringLiteral("Отчет успешно распечатан"));
    EXPECT_EQ(w.PageIndex(), 2);
}
