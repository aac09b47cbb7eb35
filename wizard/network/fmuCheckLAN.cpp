/*
 * Shows a page that runs the LAN check in the background and reports its outcome. PageShow queues
 * Start, which locks navigation, starts the polling timer and launches the task. While it runs,
 * Refresh copies the task's text to the label; TaskCompleted ends the polling and unlocks the
 * wizard. FChecking covers the gap between the worker's end and that completion step.
 */
#include "wizard/network/fmuCheckLAN.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/network/WorkTask.h"
#include "wizard/network/fmuOFDExchangeState.h"

TfmCheckLAN::TfmCheckLAN(QWidget *parent, const char *Name, const QString &Caption) : TParamPage(parent)
{
    setObjectName(QString::fromLatin1(Name));
    setWindowTitle(Caption);
    SetDesignSize(500, 220);
    // Room for the longest outcome text, wrapped.
    setMinimumSize(460, 200);

    lblStatus = MakeLabel(QStringLiteral("Подключение..."), this, 12, true);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves four lines of text so the buttons below keep their place when a longer outcome
    // wraps.
    lblStatus->setMinimumHeight(QFontMetrics(lblStatus->font()).lineSpacing() * 4 + 4);
    btnStart = new QPushButton(QStringLiteral("Повторить"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    for (QPushButton *b : {btnStart, btnStop})
        b->setMinimumSize(110, 28);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Not started here: it runs from Start to TaskCompleted.
    Timer->setInterval(200);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 24, 12);
    layout->addWidget(lblStatus);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch(1);

    FTask = std::make_unique<TCheckLANWorkTask>();
    FTask->SetOnCompleted([this](TWorkThread *) { TaskCompleted(); });

    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Start(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Stop(); }); });
    connect(Timer, &QTimer::timeout, this, [this] { Refresh(); });
}

TfmCheckLAN::~TfmCheckLAN()
{
    // Waits for a started worker before the task's members are freed. A completion still queued is
    // dropped with the task, so TaskCompleted is not called on a page being destroyed.
    FTask->Stop();
    FTask.reset();
}

void TfmCheckLAN::LockNavigation(bool Locked)
{
    TController &c = Controller();
    c.EnablePrev(!Locked);
    c.EnableNext(!Locked);
    c.EnableHome(!Locked);
    // The settings dialog would disconnect the instance the check is using.
    c.EnableSettings(!Locked);
}

void TfmCheckLAN::PageShow()
{
    lblStatus->setText(QStringLiteral("Проверка соединения..."));
    btnStart->setEnabled(false);
    LockNavigation(true);
    // The main window enables "< Назад" once this handler returns: the check
    // starts, and locks again, when the switch is complete.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // By the time the queued call arrives the page may have been left, or a check may
            // already be running; neither should start another.
            if (isVisible() && !FChecking)
                Guarded(this, [this] { Start(); });
        },
        Qt::QueuedConnection);
}

void TfmCheckLAN::Start()
{
    LockNavigation(true);
    lblStatus->setText(QStringLiteral("Подключение..."));
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    Timer->start();
    // Set before the task runs, so Refresh keeps "Повторить" disabled until the completion step.
    FChecking = true;
    FTask->Execute();
}

// Blocks the window until the worker has ended. The buttons and navigation change later, in
// TaskCompleted.
void TfmCheckLAN::Stop()
{
    FTask->Stop();
}

void TfmCheckLAN::Refresh()
{
    const TTaskState &state = FTask->State();
    // Not before the completion step: a new run would wait for the old one
    // on the window thread.
    btnStart->setEnabled(!state.IsRunning() && !FChecking);
    lblStatus->setText(state.Text());
}

void TfmCheckLAN::TaskCompleted()
{
    // Cleared before Refresh, which would otherwise disable "Повторить" again.
    FChecking = false;
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    Timer->stop();
    // One last refresh after the timer stops, or an outcome set since the last tick would never be
    // shown.
    Refresh();
    // Reached after success, failure and a stop alike, so the wizard does not stay locked after a
    // failed check.
    LockNavigation(false);
}

void TfmCheckLAN::Next()
{
    Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject;
}
