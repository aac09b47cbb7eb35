/*
 * Measures the link to the device by sending status requests in a loop on a worker thread, while a
 * timer on the window thread copies the results into the labels. The start button zeroes the
 * counters, gives the driver to the worker and starts both; the stop button or an error ends the
 * loop, after which ThreadFinished stops the timer, disconnects and hands the controls back.
 * Numbers and flags cross between the threads as atomics, whereas driver calls are made under a
 * session. The print test stands apart: it runs on the window thread and blocks it until the last
 * line is sent.
 */
#include "testbench/pages/device/fmuConnectionTest.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Ticks.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/PageWorker.h"
#include "testbench/frame/ControlHelpers.h"

TfmConnectionTest::TfmConnectionTest(QWidget *owner) : TPage(owner), FThread(new TPageWorker(this))
{
    setObjectName(QStringLiteral("fmConnectionTest"));
    setWindowTitle(QStringLiteral("Проверка связи"));

    lblRepCount = NewCounterLabel(this, "lblRepCount");
    lblErrCount = NewCounterLabel(this, "lblErrCount");
    lblTxSpeed = NewCounterLabel(this, "lblTxSpeed");
    lblCommandTime = NewCounterLabel(this, "lblCommandTime");
    lblErrRate = NewCounterLabel(this, "lblErrRate");
    lblTimeLeft = NewCounterLabel(this, "lblTimeLeft");
    auto *stats = new QGridLayout;
    stats->setHorizontalSpacing(12);
    const std::pair<const char *, QLabel *> rows[] = {
        {"Количество повторов:", lblRepCount}, {"Количество ошибок:", lblErrCount},
        {"Скорость, команд/c:", lblTxSpeed},   {"Время команды, мс.:", lblCommandTime},
        {"Процент ошибок:", lblErrRate},       {"Время теста, секунд:", lblTimeLeft},
    };
    int row = 0;
    for (const auto &[caption, value] : rows) {
        stats->addWidget(new QLabel(GetRes(caption), this), row, 0);
        stats->addWidget(value, row, 1);
        ++row;
    }

    chkCheckFM = NewCheckBox(this, "chkCheckFM", "Связь с ФН");
    chkUseShortStatus = NewCheckBox(this, "chkUseShortStatus", "Использовать короткий запрос");
    chbStopOnError = NewCheckBox(this, "chbStopOnError", "Остановка при ошибке");
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(new QLabel(GetRes("Проверять:"), this));
    boxes->addWidget(chkCheckFM);
    boxes->addWidget(chkUseShortStatus);
    boxes->addWidget(chbStopOnError);
    boxes->addStretch(1);
    // The worker reads the boxes on every pass, never the widgets.
    connect(chkCheckFM, &QCheckBox::toggled, this, [this](bool on) { FCheckFM.store(on); });
    // chbStopOnError has no such link: btnStartClick copies it once, so its value holds for the
    // whole run.
    connect(chkUseShortStatus, &QCheckBox::toggled, this, [this](bool on) { FUseShortStatus.store(on); });

    btnStart = NewButton(this, "btnStart", "Начать");
    btnStop = NewButton(this, "btnStop", "Прервать");
    // There is nothing to stop until a run starts; from then on EnableRunControls keeps the two
    // buttons opposite to each other.
    btnStop->setEnabled(false);
    Bind(btnStart, &QPushButton::clicked, &TfmConnectionTest::btnStartClick);
    Bind(btnStop, &QPushButton::clicked, &TfmConnectionTest::btnStopClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(stats);
    top->addSpacing(24);
    top->addLayout(boxes);
    top->addStretch(1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    lblTest = new QLabel(GetRes("Тест печатает 100 строк и выдает общее время печати."), this);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    btnTestConnect = NewButton(this, "btnTestConnect", "Тест соединения");
    BindAction(btnTestConnect, &QPushButton::clicked, &TfmConnectionTest::btnTestConnectClick);
    edtTime = new QLineEdit(this);
    edtTime->setObjectName(QStringLiteral("edtTime"));
    edtTime->setReadOnly(true);
    auto *timing = new QHBoxLayout;
    timing->addWidget(btnTestConnect);
    timing->addSpacing(12);
    timing->addWidget(new QLabel(GetRes("Время теста, мс:"), this));
    timing->addWidget(edtTime);
    timing->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(line);
    layout->addWidget(lblTest);
    layout->addLayout(timing);
    layout->addStretch(1);

    // The interval sets how often the labels are refreshed and has no effect on the pace of the
    // requests.
    Timer = NewPageTimer(this, 300, [this] { UpdateInfo(); });
}

TfmConnectionTest::~TfmConnectionTest()
{
    // The worker reads this page's counters: it ends before they go.
    FThread->Free();
}

bool TfmConnectionTest::Running() const
{
    return FThread->Running();
}

// chkUseShortStatus is left out: the worker reads its flag again on every pass, so a change during
// a run takes effect with the next request.
void TfmConnectionTest::EnableRunControls(bool running)
{
    btnStop->setEnabled(running);
    btnStart->setEnabled(!running);
    chkCheckFM->setEnabled(!running);
    chbStopOnError->setEnabled(!running);
}

void TfmConnectionTest::btnStartClick()
{
    // Zeroed before the worker exists, so its first request gets number 1.
    FRepCount.store(0);
    FErrCount.store(0);
    FStopOnError.store(chbStopOnError->isChecked());
    EnableRunControls(true);
    std::shared_ptr<TDriver> driver;
    try {
        driver = DriverPtr();
        // The session covers just the property writes. It ends with the try block, before the
        // worker starts asking for sessions of its own.
        auto s = driver->session();
        driver->CheckFMConnection = chkCheckFM->isChecked();
        driver->StatusCommand = chkUseShortStatus->isChecked() ? 1 : 2;
    } catch (...) {
        // No driver: nothing runs, so nothing stays locked.
        EnableRunControls(false);
        // The controls are usable again by now, and the error still goes on to the caller.
        throw;
    }
    // Has to be set before the worker starts, because each pass measures its time from here; with
    // a tick from an earlier run the first speeds would be far too low.
    FTickCount.store(GetTickCount());
    // The pointer is moved into the call, so driver must not be used below this line.
    FThread->Start(std::move(driver), [this](TDriver &d) { ThreadProc(d); }, [this] { ThreadFinished(); });
    Timer->start();
}

void TfmConnectionTest::btnStopClick()
{
    // The loop looks at Stopped() once per pass, so a request already sent still gets its answer.
    // The buttons change back in ThreadFinished, not here.
    FThread->Stop();
}

// Runs on the worker thread and must not touch widgets. The condition stands at the end, so even a
// run stopped at once makes one request.
void TfmConnectionTest::ThreadProc(TDriver &driver)
{
    do {
        // fetch_add returns the old value, hence the + 1. The number is at least 1, which makes it
        // a valid divisor for the error rate below.
        const int32_t repCount = FRepCount.fetch_add(1) + 1;
        int code;
        {
            // A waiting page action goes first: the lock is not fair.
            auto s = WorkerSession(driver);
            // FCheckFM wins over the short request when both boxes are ticked.
            if (FCheckFM.load())
                code = driver.FNGetStatus();
            else if (FUseShortStatus.load())
                code = driver.GetShortECRStatus();
            else
                code = driver.GetDeviceMetrics();
        }
        FResultCode.store(code);
        const int32_t errCount = code != 0 ? FErrCount.fetch_add(1) + 1 : FErrCount.load();
        // Time elapsed since the start, in spite of the name. Unsigned subtraction stays right
        // when the tick counter wraps: from 4294967000 to 200 gives 496.
        const uint32_t timeLeft = GetTickCount() - FTickCount.load();
        FTimeLeft.store(timeLeft);
        // Zero while the first millisecond is not over, and the speed divides by it. Later, 250
        // requests in 5000 ms give a speed of 50, and 5 errors among them a rate of 2 percent.
        if (timeLeft != 0) {
            // In 64 bits: the count times 1000 passes 32 bits after two million requests.
            FSpeed.store(int32_t(int64_t(repCount) * 1000 / timeLeft));
            FErrRate.store(double(errCount) * 100 / repCount);
            if (code != 0 && FStopOnError.load())
                break;
        }
    } while (!FThread->Stopped());
}

// Touches the timer and widgets, so it has to run on the window thread.
void TfmConnectionTest::ThreadFinished()
{
    Timer->stop();
    // Done before the start button is enabled, so that a new run cannot begin while the old
    // connection is being dropped.
    Guard([this] { FThread->Disconnect(); });
    EnableRunControls(false);
}

void TfmConnectionTest::UpdateInfo()
{
    // Loaded once into a local, so the test for zero and the division below see the same number
    // even if the worker counts on in between.
    const int32_t repCount = FRepCount.load();
    const uint32_t timeLeft = FTimeLeft.load();
    lblRepCount->setText(QString::number(repCount));
    lblErrCount->setText(QString::number(FErrCount.load()));
    lblTxSpeed->setText(QString::number(FSpeed.load()));
    lblErrRate->setText(Format(QStringLiteral("%.2f"), {FErrRate.load()}));
    // Whole seconds, rounded down: 5999 ms shows as 5.
    lblTimeLeft->setText(QString::number(timeLeft / 1000));
    // No request counted yet: nothing to divide by.
    lblCommandTime->setText(QString::number(repCount > 0 ? timeLeft / uint32_t(repCount) : 0));
}

// Holds the session for the whole print, so other users of the driver wait until it is over.
void TfmConnectionTest::btnTestConnectClick()
{
    TDriver &driver = Driver();
    auto s = driver.session();
    driver.StringForPrinting = GetRes("Строка для печати");
    // Taken after the session, so waiting for the driver is not part of the measured time.
    const uint32_t start = GetTickCount();
    for (int i = 0; i < 100; ++i)
        if (driver.PrintString() != 0)
            break;
    driver.CutType = true;
    driver.CutCheck();
    // The time includes the cut. After a failed line it covers only what was sent up to then, so
    // it cannot be compared with a full run.
    edtTime->setText(QString::number(GetTickCount() - start));
}
