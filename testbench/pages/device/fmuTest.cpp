/*
 * Repeats a pass of printing, cutting, register reads and an opened and cancelled receipt on a
 * worker while the page stays usable. btnStartClick resets the counters, takes the driver and
 * starts the worker; ThreadProc runs the passes and puts each examined call through Failed;
 * ThreadFinished restores the page. The two sides share atomic counters and flags, which a timer
 * copies to the labels during the run. The error text is a plain string, so the page reads it only
 * after the worker has completed.
 */
#include "testbench/pages/device/fmuTest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Ticks.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/PageWorker.h"
#include "testbench/frame/ControlHelpers.h"

namespace {

constexpr int LinesPerPass = 10;
constexpr int FirstRegister = 193;
constexpr int LastRegister = 208;

} // namespace

TfmTest::TfmTest(QWidget *owner) : TPage(owner), FThread(new TPageWorker(this))
{
    setObjectName(QStringLiteral("fmTest"));
    setWindowTitle(QStringLiteral("Тест"));

    auto *group = new QGroupBox(GetRes("Открытие/отмена чека"), this);
    edtCount = new QLineEdit(QStringLiteral("10"), group);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    lblRepCount = NewCounterLabel(group, "lblRepCount");
    lblErrorCount = NewCounterLabel(group, "lblErrorCount");
    lblError = new QLabel(group);
    lblError->setObjectName(QStringLiteral("lblError"));
    chkStopOnError = NewCheckBox(group, "chkStopOnError", "Останавливать при ошибке");
    btnStart = NewButton(group, "btnStart", "Начать");
    btnStop = NewButton(group, "btnStop", "Прервать");
    btnStop->setEnabled(false);
    Bind(btnStart, &QPushButton::clicked, &TfmTest::btnStartClick);
    Bind(btnStop, &QPushButton::clicked, &TfmTest::btnStopClick);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(GetRes("Количество повторов:"), group), 0, 0);
    grid->addWidget(edtCount, 0, 1);
    grid->addWidget(new QLabel(GetRes("Выполнено:"), group), 1, 0);
    grid->addWidget(lblRepCount, 1, 1);
    grid->addWidget(new QLabel(GetRes("Кол-во ошибок:"), group), 2, 0);
    grid->addWidget(lblErrorCount, 2, 1);
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    auto *inGroup = new QVBoxLayout(group);
    inGroup->addLayout(grid);
    inGroup->addWidget(chkStopOnError);
    inGroup->addWidget(lblError);
    inGroup->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);

    Timer = NewPageTimer(this, 300, [this] { UpdateInfo(); });
}

TfmTest::~TfmTest()
{
    // The worker writes this page's counters: it ends before they go.
    FThread->Free();
}

bool TfmTest::Running() const
{
    return FThread->Running();
}

QString TfmTest::GetRandomStr()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // The bound is exclusive, so the longest text has 39 characters and an empty line is possible.
    const int length = int(random->bounded(40));
    // The characters start uninitialised, so the loop has to fill every position before the text
    // is used.
    QString result(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        result[i] = QChar(char16_t(192 + random->bounded(20)));
    return result;
}

void TfmTest::EnableRunControls(bool running)
{
    btnStop->setEnabled(running);
    btnStart->setEnabled(!running);
}

void TfmTest::btnStartClick()
{
    FRepCount.store(0);
    // Before the worker: a count that is no number ends the start here.
    FTotalCount.store(StrToInt(edtCount->text()));
    lblError->clear();
    FStopOnError.store(chkStopOnError->isChecked());
    FErrCount.store(0);
    EnableRunControls(true);
    std::shared_ptr<TDriver> driver;
    try {
        driver = DriverPtr();
    } catch (...) {
        // The buttons were switched before the driver was fetched. Without this step a failure
        // would leave Start disabled with no run whose end could enable it again.
        EnableRunControls(false);
        throw;
    }
    FTickCount.store(GetTickCount());
    FThread->Start(std::move(driver), [this](TDriver &d) { ThreadProc(d); }, [this] { ThreadFinished(); });
    Timer->start();
}

void TfmTest::btnStopClick()
{
    // ThreadProc polls Stopped between its calls, so the run ends at one of those checks. The
    // buttons change only when ThreadFinished runs.
    FThread->Stop();
}

// The call sets the driver's fields and runs inside one session, so the settings and their use
// stay together. The result is recorded even when it is 0. A failure is counted in either case but
// ends the test only when stopping on errors was chosen: with the box clear, three failing lines
// raise the count by 3 and the pass goes on.
template <typename Call>
bool TfmTest::Failed(TDriver &driver, Call call)
{
    // A waiting page action goes first: the lock is not fair.
    auto s = WorkerSession(driver);
    const int code = call();
    FResultCode.store(code);
    if (code == 0)
        return false;
    // Copied while the session is still held, before another call can replace the driver's
    // description.
    FResultDescription = driver.ResultCodeDescription;
    FErrCount.fetch_add(1);
    return FStopOnError.load();
}

void TfmTest::ThreadProc(TDriver &driver)
{
    while (!FThread->Stopped()) {
        // fetch_add returns the old value, so the first pass is number 1, and the counter shows
        // passes begun rather than completed.
        const int32_t pass = FRepCount.fetch_add(1) + 1;
        for (int i = 0; i < LinesPerPass && !FThread->Stopped(); ++i) {
            if (Failed(driver, [&] {
                    driver.StringForPrinting = GetRandomStr();
                    return driver.PrintString();
                }))
                return;
            // The wait stays outside Failed, so nothing it reports is counted as an error or ends
            // the test.
            driver.WaitForPrinting();
        }
        if (Failed(driver, [&] {
                driver.CutType = true;
                return driver.CutCheck();
            }))
            return;
        driver.WaitForPrinting();
        for (int r = FirstRegister; r <= LastRegister && !FThread->Stopped(); ++r)
            if (Failed(driver, [&] {
                    driver.RegisterNumber = r;
                    return driver.GetCashReg();
                }))
                return;
        if (Failed(driver, [&] {
                driver.CheckType = 0;
                return driver.OpenCheck();
            }))
            return;
        // A stop here leaves the receipt open.
        if (FThread->Stopped())
            return;
        if (Failed(driver, [&] { return driver.CancelCheck(); }))
            return;
        // Compared only after a whole pass: with 1 entered the run ends after the first one. With
        // 0 the comparison does not hold from pass 1 upwards, so the run goes on until it is
        // stopped or a failure ends it.
        if (pass == FTotalCount.load())
            return;
    }
}

void TfmTest::ThreadFinished()
{
    Timer->stop();
    Guard([this] { FThread->Disconnect(); });
    EnableRunControls(false);
    // The counters may have moved since the timer's last tick, so the labels are brought up to
    // date once more.
    UpdateInfo();
    // Both conditions are needed: with stopping switched off, a failure of the last call is only
    // counted and no text is shown.
    if (FResultCode.load() != 0 && FStopOnError.load())
        lblError->setText(Format(QStringLiteral("Ошибка: %d, %s"), {FResultCode.load(), FResultDescription}));
}

void TfmTest::UpdateInfo()
{
    lblRepCount->setText(QString::number(FRepCount.load()));
    lblErrorCount->setText(QString::number(FErrCount.load()));
}
