/*
 * Starts a firmware update in the driver and follows it by polling. The main handler first queries
 * the device and puts a question for each risk it finds; a refusal leaves through Abort, so
 * nothing after it runs. Then the method and file name go to the driver, the update starts, and
 * the timer shows its status until it is no longer running. The complex update has its own handler
 * with a fixed file and a stricter shift test.
 */
#include "testbench/pages/device/TfmFirmwareUpdate.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/VersionInfo.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/DFUDriverUtil.h"

namespace {

// The order of these constants matters: objects in one file are initialized from top to bottom,
// and the questions below are built from NoDFU and GoOn.
const QString Caption = QStringLiteral("Внимание!");
const QString NoDFU = QStringLiteral("Данный тип подключения не поддерживает прошивку по dfu.");
const QString GoOn = QStringLiteral("Все равно продолжить?");

QString Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

const QString QuestionA = Lines({NoDFU, QStringLiteral("Выберите xmodem или подключите аппарат по USB."), GoOn});
const QString QuestionB = Lines({NoDFU, QStringLiteral("Следует подключиться к УМ напрямую по MicroUSB"),
                                 QStringLiteral("или установите карту памяти"),
                                 QStringLiteral("и прошейте через меню \"10. Сервис - SD-Карта\"."), GoOn});
const QString QuestionC = Lines({NoDFU, QStringLiteral("Прошейте через меню \"10. Сервис - SD-Карта"),
                                 QStringLiteral("или подключите напрямую к УМ кабель MicroUSB"), GoOn});
const QString QuestionD = Lines({QStringLiteral("Установленная в ККТ версия ФН скорее всего"),
                                 QStringLiteral("несовместима c прошивкой для ФФД 1.2."),
                                 QStringLiteral("Если вы пытаетесь установить прошивку "),
                                 QStringLiteral("для ФФД 1.2, то это может привести к "),
                                 QStringLiteral("блокировке ККТ."),
                                 QStringLiteral("Вы уверены, что хотите продолжить?")});
const QString QuestionE = QStringLiteral("Смена не закрыта. Продолжить?");

// The only ECRMode the handlers accept without comment; any other value counts as a shift that is
// not closed.
constexpr int ModeShiftClosed = 4;
// The one status that keeps the timer polling.
constexpr int StatusRunning = 1;

// OK goes on; Cancel, the default, ends the handler.
void Ask(QWidget *parent, const QString &text)
{
    if (MessageBox(parent, text, Caption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        Abort();
}

// A failure of the driver itself ends the handler; a device's error skips the guard.
bool GuardRuns(int code)
{
    // For example, -1 leaves through Abort, 0 returns true, and a positive code returns false so
    // the caller goes on without its question.
    if (code < 0)
        Abort();
    return code == 0;
}

} // namespace

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFirmwareUpdate"));
    setWindowTitle(QStringLiteral("Прошивка"));

    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(100);
    btnOpenFile = new QPushButton(QStringLiteral("..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    cbUpdateMethod = new QComboBox(this);
    cbUpdateMethod->setObjectName(QStringLiteral("cbUpdateMethod"));
    cbUpdateMethod->addItems({QStringLiteral("DFU (подключение по USB)"), QStringLiteral("XMODEM (подключение по RS-232)")});
    cbUpdateMethod->setCurrentIndex(0);
    btnUpdateFirmware = new QPushButton(QStringLiteral("Начать обновление прошивки"), this);
    btnUpdateFirmware->setObjectName(QStringLiteral("btnUpdateFirmware"));
    btnCancelFirmwareUpdate = new QPushButton(QStringLiteral("Прервать обновление прошивки"), this);
    btnCancelFirmwareUpdate->setObjectName(QStringLiteral("btnCancelFirmwareUpdate"));
    edtFWUpdateStatus = new QLineEdit(this);
    edtFWUpdateStatus->setObjectName(QStringLiteral("edtFWUpdateStatus"));
    edtFWUpdateStatus->setReadOnly(true);
    btnComplexUpdate = new QPushButton(QStringLiteral("Комплексное обновление"), this);
    btnComplexUpdate->setObjectName(QStringLiteral("btnComplexUpdate"));
    // Only hidden: its click is bound below like the others, so making it visible is enough to use
    // it.
    btnComplexUpdate->setVisible(false);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Not started here: btnUpdateFirmwareClick starts it and TimerTimer stops it.
    Timer->setInterval(300);

    Bind(btnOpenFile, &QPushButton::clicked, &TfmFirmwareUpdate::btnOpenFileClick);
    BindAction(btnUpdateFirmware, &QPushButton::clicked, &TfmFirmwareUpdate::btnUpdateFirmwareClick);
    BindAction(btnCancelFirmwareUpdate, &QPushButton::clicked, &TfmFirmwareUpdate::btnCancelFirmwareUpdateClick);
    BindAction(btnComplexUpdate, &QPushButton::clicked, &TfmFirmwareUpdate::btnComplexUpdateClick);
    Bind(Timer, &QTimer::timeout, &TfmFirmwareUpdate::TimerTimer);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Файл прошивки:"), this), 0, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnOpenFile);
    grid->addLayout(file, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Способ обновления:"), this), 1, 0);
    grid->addWidget(cbUpdateMethod, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Статус обновления:"), this), 2, 0);
    grid->addWidget(edtFWUpdateStatus, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdateFirmware);
    buttons->addWidget(btnCancelFirmwareUpdate);
    buttons->addWidget(btnComplexUpdate);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Looks for either spelling anywhere in the text, with case mattering: "fn_v_1_2" is accepted,
// while "fn_v_1_1", "FN 1.2" and an empty text are not.
bool TfmFirmwareUpdate::IsFNCompatibleToFFD12(const QString &Version)
{
    return Version.contains(QStringLiteral("fn 1.2")) || Version.contains(QStringLiteral("fn_v_1_2"));
}

void TfmFirmwareUpdate::btnOpenFileClick()
{
    QString fileName = edtFileName->text();
    // The dialog works on a local copy that starts with the current name, so cancelling leaves the
    // field as it was.
    if (OpenFileDialog(this, fileName, QStringLiteral("*.bin|*.bin|*.*|*.*"), QString(), QStringLiteral("bin")))
        edtFileName->setText(fileName);
}

void TfmFirmwareUpdate::CheckFNVersion()
{
    TDriver &d = Driver();
    // FNSoftVersion is looked at only after a successful read. A device error leaves the version
    // unknown, and the handler goes on without a question.
    if (GuardRuns(d.FNGetVersion()) && !IsFNCompatibleToFFD12(d.FNSoftVersion))
        Ask(this, QuestionD);
}

void TfmFirmwareUpdate::btnUpdateFirmwareClick()
{
    TDriver &d = Driver();
    if (GuardRuns(d.GetECRStatus())) {
        // Only ports 0 and 3 bring up a warning that the connection cannot do dfu; other numbers
        // go straight on.
        switch (int(d.PortNumber)) {
        case 0: Ask(this, QuestionA); break;
        case 3: {
            // ReadTable takes no arguments: these three properties tell it which field to read, so
            // they must be set before the call.
            d.TableNumber = 14;
            d.RowNumber = 1;
            d.FieldNumber = 1;
            const bool read = GuardRuns(d.ReadTable());
            // A failed read or a non-zero field gives QuestionB, a zero that was really read gives
            // QuestionC. The || stops at a failed read, so a leftover field value is not used.
            Ask(this, !read || d.ValueOfFieldInteger != 0 ? QuestionB : QuestionC);
            break;
        }
        default: break;
        }
    }
    CheckFNVersion();
    // The status is read again, since the device's mode may have changed while the earlier
    // questions stood open.
    if (GuardRuns(d.GetECRStatus()) && d.ECRMode != ModeShiftClosed)
        Ask(this, QuestionE);

    // The index of the list is the driver's method number, 0 for DFU and 1 for XMODEM, so the
    // order of the items in the constructor must not change.
    d.UpdateFirmwareMethod = cbUpdateMethod->currentIndex();
    d.FileName = edtFileName->text();
    d.UpdateFirmware();
    // From here on the progress reaches the page only through TimerTimer. If the timer is already
    // running, start() just begins its interval anew.
    Timer->start();
}

void TfmFirmwareUpdate::btnCancelFirmwareUpdateClick()
{
    Driver().CancelFirmwareUpdate();
}

void TfmFirmwareUpdate::TimerTimer()
{
    int status = 0;
    QString message;
    {
        TDriver &d = Driver();
        // Both properties are read while the session object lives; the block then ends it before
        // the field is updated.
        auto s = d.session();
        status = d.UpdateFirmwareStatus;
        message = d.UpdateFirmwareStatusMessage;
    }
    edtFWUpdateStatus->setText(QString::number(status) + QStringLiteral(", ") + message);
    // Tested after the text is set, so the final status and its message stay in the field once
    // polling ends.
    if (status != StatusRunning)
        Timer->stop();
}

void TfmFirmwareUpdate::btnComplexUpdateClick()
{
    cbUpdateMethod->setCurrentIndex(0);
    CheckFNVersion();
    TDriver &d = Driver();
    // An open shift stops this update outright, while btnUpdateFirmwareClick lets the user go on
    // after a question.
    if (GuardRuns(d.GetECRStatus()) && d.ECRMode != ModeShiftClosed) {
        MessageBox(this, QStringLiteral("Смена не закрыта. Закройте смену!"), Caption, MB_OK | MB_ICONWARNING);
        return;
    }
    d.UpdateFirmwareMethod = 0;
    const QString path = GetModFilePath() + QStringLiteral("comlex/update.cpx");
    // isFile is false for a missing path and for a folder alike, so both end in the error message.
    if (QFileInfo(path).isFile()) {
        d.FileName = path;
        d.UpdateFirmware();
    } else {
        MessageDlg(QStringLiteral("Файл комплексной отладки не найден."), mtError, mbOK, this);
    }
}

void TfmFirmwareUpdate::btnDriverInstallClick()
{
    EnableButtons(false);
    // Enables the buttons again on leaving the method, even when InstallDFUDriver ends with an
    // exception.
    const auto restore = qScopeGuard([this] { EnableButtons(true); });
    InstallDFUDriver();
}
