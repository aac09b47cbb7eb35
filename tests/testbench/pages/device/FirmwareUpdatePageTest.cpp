/*
 * Tests the firmware update page: the questions it asks before an update, the status poll that
 * follows, the complex update and the file picker. The guards run against a scripted device whose
 * status, table and version answers decide which dialogs appear; the answers to those dialogs are
 * queued beforehand and the requests read back afterwards. The poll runs against the emulated
 * register with the page's real timer, so these tests have to let the event loop run.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/VersionInfo.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/DFUDriverUtil.h"
#include "testbench/pages/device/TfmFirmwareUpdate.h"

namespace {

// Question texts in full, compared character for character. A is asked on port 0, B or C on port 3
// depending on a table value, D for a storage version the page does not recognise as 1.2, and E in
// mode 2, an open shift.
const QString A = "Данный тип подключения не поддерживает прошивку по dfu.\r\n"
                  "Выберите xmodem или подключите аппарат по USB.\r\n"
                  "Все равно продолжить?";
const QString B = "Данный тип подключения не поддерживает прошивку по dfu.\r\n"
                  "Следует подключиться к УМ напрямую по MicroUSB\r\n"
                  "или установите карту памяти\r\n"
                  "и прошейте через меню \"10. Сервис - SD-Карта\".\r\n"
                  "Все равно продолжить?";
const QString C = "Данный тип подключения не поддерживает прошивку по dfu.\r\n"
                  "Прошейте через меню \"10. Сервис - SD-Карта\r\n"
                  "или подключите напрямую к УМ кабель MicroUSB\r\n"
                  "Все равно продолжить?";
const QString D = "Установленная в ККТ версия ФН скорее всего\r\n"
                  "несовместима c прошивкой для ФФД 1.2.\r\n" // a Latin "c"
                  "Если вы пытаетесь установить прошивку \r\n"
                  "для ФФД 1.2, то это может привести к \r\n"
                  "блокировке ККТ.\r\n"
                  "Вы уверены, что хотите продолжить?";
const QString E = "Смена не закрыта. Продолжить?";

// Returns the message of an Exception thrown by f, or an empty string if f returns normally;
// exceptions of other types pass through.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// What the scripted device reports to the guards.
struct DeviceAnswers
{
    // The defaults pass every guard without a question. The cases below fill these fields by
    // position, so their order must not change.
    int port = 1;
    int mode = 4;
    QString fnVersion = "fn_v_1_2";
    // In the three codes a positive value means the register refused the call and -1 that the call
    // failed. The page goes on after a refusal but gives up silently after a failure.
    int statusCode = 0;
    int tableCode = 0;
    int tableValue = 0;
    int versionCode = 0;
};

class FirmwareUpdatePageTest : public PageTest
{
protected:
    // Puts a new scripted device behind the driver, so its call counts start from zero. The
    // handlers keep copies of the answers because they run only at the click.
    std::shared_ptr<ScriptedDevice> Device(const DeviceAnswers &a)
    {
        auto device = UseScriptedDevice();
        device->OnCall(KelvoOp::GetECRStatus, [a](KelvoState &s) {
            s.PortNumber = a.port;
            s.ECRMode = a.mode;
            return a.statusCode;
        });
        device->OnCall(KelvoOp::ReadTable, [a](KelvoState &s) {
            s.ValueOfFieldInteger = a.tableValue;
            return a.tableCode;
        });
        device->OnCall(KelvoOp::FNGetVersion, [a](KelvoState &s) {
            s.FNSoftVersion = a.fnVersion;
            return a.versionCode;
        });
        return device;
    }

    // Waits until the status poll has stopped, at most a few seconds.
    bool PollStops()
    {
        // qWaitFor processes events, which lets the timer fire. It returns true at once if the
        // timer is not running, so callers first assert that it is active.
        return QTest::qWaitFor([this] { return !page.Timer->isActive(); }, 5000);
    }

    QTemporaryDir dir;
    TfmFirmwareUpdate page;
};

TEST_F(FirmwareUpdatePageTest, GuardsAskTheirQuestions)
{
    // A refused status (5) starts the update without questions, even though port 0 and mode 2
    // would otherwise bring A and E. On port 3 a table value of 0 gives C, while 1 or a refused
    // read gives B. A refused version skips D.
    const struct
    {
        const char *name;
        DeviceAnswers device;
        QList<int> buttons; // the answers, in order
        QStringList questions;
        bool started;
    } cases[] = {
        {"port 0, open shift", {0, 2}, {IDOK, IDOK}, {A, E}, true},
        {"Cancel at A", {0, 2}, {IDCANCEL}, {A}, false},
        {"Cancel at E", {0, 2}, {IDOK, IDCANCEL}, {A, E}, false},
        {"port 3, table 0", {3, 4, "fn_v_1_2", 0, 0, 0}, {IDOK}, {C}, true},
        {"port 3, table 1", {3, 4, "fn_v_1_2", 0, 0, 1}, {IDOK}, {B}, true},
        {"port 3, table refused", {3, 4, "fn_v_1_2", 0, 2, 0}, {IDOK}, {B}, true},
        {"port 3, table fails", {3, 4, "fn_v_1_2", 0, -1, 0}, {}, {}, false},
        {"fn_v_1_2", {1, 4, "fn_v_1_2"}, {}, {}, true},
        {"fn 1.2", {1, 4, "ФН fn 1.2.0"}, {}, {}, true},
        {"FN 1.2", {1, 4, "FN 1.2"}, {IDOK}, {D}, true},
        {"Cancel at D", {1, 4, "FN 1.2"}, {IDCANCEL}, {D}, false},
        {"version refused", {1, 4, "FN 1.2", 0, 0, 0, 3}, {}, {}, true},
        {"version fails", {1, 4, "fn_v_1_2", 0, 0, 0, -1}, {}, {}, false},
        {"status refused", {0, 2, "fn_v_1_2", 5}, {}, {}, true},
        {"status fails", {0, 2, "fn_v_1_2", -1}, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Device(c.device);
        // Drops the requests of the previous case, which would otherwise be counted among this
        // one's questions.
        answers.Clear();
        for (int b : c.buttons)
            answers.PushButton(b);
        page.cbUpdateMethod->setCurrentIndex(1);
        page.edtFileName->setText("/tmp/firmware.bin");
        Click(page.btnUpdateFirmware);
        // A started update leaves the poll running; it is stopped here so that it cannot call into
        // the next case's device.
        page.Timer->stop();

        EXPECT_EQ(answers.Texts(), c.questions);
        // Nothing left in the queue means that every prepared answer was asked for.
        EXPECT_EQ(answers.Pending(), 0);
        for (const Dialogs::DialogRequest &r : answers.Requests()) {
            EXPECT_EQ(r.caption, "Внимание!");
            // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter does not start an update.
            EXPECT_EQ(r.flags, unsigned(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
        }
        ASSERT_EQ(device->CallCount(KelvoOp::UpdateFirmware), c.started ? 1 : 0);
        if (c.started) {
            // UpdateFirmware being the last call shows that all guards ran before it and that the
            // click itself does not query the status yet.
            const ScriptedCall last = device->Calls().last();
            EXPECT_EQ(last.op, KelvoOp::UpdateFirmware);
            EXPECT_EQ(int(last.state.UpdateFirmwareMethod), 1);
            EXPECT_EQ(last.state.FileName, "/tmp/firmware.bin");
        }
        EXPECT_TRUE(page.btnUpdateFirmware->isEnabled());
    }
}

TEST_F(FirmwareUpdatePageTest, PollShowsTheStatusUntilTheFirstOtherThanOne)
{
    // Port 1 avoids the connection questions. The status is read, changed and set back so that its
    // other fields stay as they were.
    RegisterStatus status = Register()->Status();
    status.portNumber = 1;
    Register()->SetStatus(status);
    Register()->SetFirmwareUpdateSteps(3, 2, "Прошивка обновлена");
    const QString file = dir.filePath("firmware.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("firmware");
    f.close();
    page.edtFileName->setText(file);
    QStringList shown;
    // textChanged is emitted only when the text differs, so repeated polls with status 1 add a
    // single entry to the list.
    QObject::connect(page.edtFWUpdateStatus, &QLineEdit::textChanged, [&](const QString &t) { shown << t; });

    answers.PushButton(IDOK); // the emulated storage's version asks D
    Click(page.btnUpdateFirmware);
    EXPECT_EQ(answers.Texts(), QStringList{D});
    EXPECT_EQ(Register()->FirmwareFile(), file);
    EXPECT_EQ(Register()->FirmwareMethod(), 0);
    EXPECT_EQ(page.Timer->interval(), 300);
    ASSERT_TRUE(page.Timer->isActive());
    ASSERT_TRUE(PollStops());
    EXPECT_EQ(shown, QStringList({"1, Идет обновление прошивки", "2, Прошивка обновлена"}));
    EXPECT_EQ(page.edtFWUpdateStatus->text(), "2, Прошивка обновлена");

    // A cancel: the poll goes on until the register reports it.
    shown.clear();
    // So many steps that the update does not finish by itself: the poll must end with status 3
    // from the cancel, not with 2.
    Register()->SetFirmwareUpdateSteps(1000, 2, "Прошивка обновлена");
    answers.PushButton(IDOK);
    Click(page.btnUpdateFirmware);
    ASSERT_TRUE(page.Timer->isActive());
    Click(page.btnCancelFirmwareUpdate);
    // Cancelling does not stop the timer; the text for status 3 still has to arrive through a
    // poll.
    EXPECT_TRUE(page.Timer->isActive());
    ASSERT_TRUE(PollStops());
    EXPECT_EQ(page.edtFWUpdateStatus->text(), "3, Обновление прошивки прервано");
}

TEST_F(FirmwareUpdatePageTest, EmulatedUpdateNeedsAFileWithData)
{
    // Calls the driver directly, without the page and its questions.
    TKelvo &d = Driver();
    d.FileName = dir.filePath("missing.bin");
    EXPECT_EQ(d.UpdateFirmware(), KELVO_E_FILE);
    EXPECT_TRUE(d.ResultCodeDescription.value().contains("missing.bin"));
    QFile empty(dir.filePath("empty.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    d.FileName = empty.fileName();
    EXPECT_EQ(d.UpdateFirmware(), KELVO_E_FILEFORMAT);
    EXPECT_EQ(int(d.UpdateFirmwareStatus), 0);
    // FileName still points to the empty file, so getting 51 here shows that the method is judged
    // before the file's content.
    d.UpdateFirmwareMethod = 2;
    EXPECT_EQ(d.UpdateFirmware(), 51);
}

TEST_F(FirmwareUpdatePageTest, ComplexUpdateFromTheFileBesideTheProgram)
{
    SetModuleFileNameForTests(dir.filePath("tolvane"));
    // Resets the module name even when a failed ASSERT leaves the test early, so that later tests
    // do not look in this folder.
    const auto restore = qScopeGuard([] { SetModuleFileNameForTests(QString()); });
    auto device = Device({});
    // Set to 1 so that the return to 0 is visible: the complex update selects method 0 even when
    // its file is not found.
    page.cbUpdateMethod->setCurrentIndex(1);
    page.btnComplexUpdate->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Файл комплексной отладки не найден."});
    EXPECT_EQ(answers.Last().dlgType, mtError);
    EXPECT_EQ(device->CallCount(KelvoOp::UpdateFirmware), 0);
    EXPECT_EQ(page.cbUpdateMethod->currentIndex(), 0);

    // The folder and file name must match letter for letter what the page looks for beside the
    // program.
    ASSERT_TRUE(QDir(dir.path()).mkpath("comlex"));
    QFile f(dir.filePath("comlex/update.cpx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cpx");
    f.close();
    answers.Clear();
    page.btnComplexUpdate->click();
    EXPECT_EQ(answers.Texts(), QStringList());
    ASSERT_EQ(device->CallCount(KelvoOp::UpdateFirmware), 1);
    const ScriptedCall last = device->Calls().last();
    EXPECT_EQ(last.state.FileName, QFileInfo(f.fileName()).absoluteFilePath());
    EXPECT_EQ(int(last.state.UpdateFirmwareMethod), 0);
    // Unlike a normal update, the complex one does not start the status poll.
    EXPECT_FALSE(page.Timer->isActive());

    // An open shift: the message, no update.
    DeviceAnswers open;
    // Here an open shift ends the update with a plain message, where btnUpdateFirmware asks E and
    // lets the user go on.
    open.mode = 2;
    device = Device(open);
    answers.Clear();
    page.btnComplexUpdate->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Смена не закрыта. Закройте смену!"});
    EXPECT_EQ(answers.Last().caption, "Внимание!");
    EXPECT_EQ(answers.Last().flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(device->CallCount(KelvoOp::UpdateFirmware), 0);
    EXPECT_TRUE(page.btnUpdateFirmware->isEnabled());
}

TEST_F(FirmwareUpdatePageTest, FilePickerAndDriverInstallation)
{
    page.edtFileName->setText("/fw/old.bin");
    answers.PushFile("/fw/new.bin");
    Click(page.btnOpenFile);
    // The dialog starts from the name already in the box, and cancelling it leaves that name
    // unchanged.
    EXPECT_EQ(answers.Last().fileName, "/fw/old.bin");
    EXPECT_EQ(answers.Last().defaultExt, "bin");
    EXPECT_EQ(page.edtFileName->text(), "/fw/new.bin");
    answers.PushCancel();
    Click(page.btnOpenFile);
    EXPECT_EQ(page.edtFileName->text(), "/fw/new.bin");
    EXPECT_EQ(page.edtFileName->maxLength(), 100);
    EXPECT_FALSE(page.btnComplexUpdate->isVisibleTo(&page));

    // No package applies here: the installation does nothing.
    EXPECT_EQ(IsWindowsXP(), -1);
    EXPECT_NO_THROW(page.btnDriverInstallClick());
    EXPECT_TRUE(page.btnUpdateFirmware->isEnabled());
    const QString missing = dir.filePath("missing.inf");
    // A missing file is reported by name before any installation is tried; the existing but empty
    // one below gets past that check and fails in the installation itself.
    EXPECT_EQ(ErrorOf([&] { InstallDriver(missing); }), "File not found: " + missing);
    QFile inf(dir.filePath("driver.inf"));
    ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
    inf.close();
    EXPECT_TRUE(ErrorOf([&] { InstallDriver(inf.fileName()); }).startsWith("Error driver install: "));
}

} // namespace
