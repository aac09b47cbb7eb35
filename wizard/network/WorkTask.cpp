/*
 * Runs a task on a worker thread and publishes its progress through state that the window thread
 * can poll. Execute starts the worker, DoExecute does the work and records the outcome in
 * TTaskState, and a queued Completed call then reports back on the window thread. Stopping is
 * cooperative: it sets a flag, which the worker notices at CheckStopFlag, and then waits for the
 * worker. The LAN check uses the shared driver to find the address, then a private instance to
 * test the connection.
 */
#include "wizard/network/WorkTask.h"

#include <QThread>
#include <cstdlib>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "platform/Ticks.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/NotifyThread.h"
#include "wizard/frame/Controller.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/KelvoSearchDevice.h"

// ---- TThreadString ----

QString TThreadString::Value() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FValue;
}

void TThreadString::SetValue(const QString &AValue)
{
    std::lock_guard<std::mutex> lock(FLock);
    FValue = AValue;
}

// ---- TTaskState ----

void TTaskState::Start(int AItemCount)
{
    // Everything a previous run left in the counters and flags is cleared, including the stop
    // flag, which would otherwise abort the new run at its first CheckStopFlag.
    FDataSize = 0;
    FDataSpeed = 0;
    FItemNumber = 0;
    FErrorCount = 0;
    {
        std::lock_guard<std::mutex> lock(FTimeLock);
        FStartTime = QDateTime::currentDateTime();
    }
    FCompleted = false;
    FSucceeded = false;
    FStopFlag = false;
    FUserCancelled = false;
    FTickCount = GetTickCount();
    FIsRunning = true;
    FItemCount = AItemCount;
    FFailedInfo.SetValue(QString());
}

void TTaskState::Stop(const QString &AText, bool ASucceeded)
{
    // The text is set before FIsRunning drops, so a poller that sees the task stopped and then
    // reads the text gets the final one.
    SetText(AText);
    FStopFlag = true;
    FCompleted = true;
    FSucceeded = ASucceeded;
    FIsRunning = false;
    if (!ASucceeded)
        FFailedInfo.SetValue(AText);
}

void TTaskState::Success()
{
    Stop(SuccessText(), true);
}

void TTaskState::Fail(const QString &AErrorText)
{
    Stop(GetRes("Ошибка"), false);
    // Set after Stop, which puts its own short text into FFailedInfo; the other order would lose
    // the detail.
    FFailedInfo.SetValue(AErrorText);
}

void TTaskState::UserCancel()
{
    Stop(GetRes("Операция отменена"), false);
    // A later Stop from the worker leaves this flag set; Start clears it.
    FUserCancelled = true;
    FFailedInfo.SetValue(GetRes("Операция отменена пользователем"));
}

void TTaskState::CheckStopFlag() const
{
    if (FStopFlag)
        throw EAbort(GetRes("Операция отменена"));
}

void TTaskState::UpdateDataSize(int ADataSize)
{
    FDataSize += ADataSize;
    // Whole seconds only: 5000 units after 2500 ms count as 2 seconds and give 2500. During the
    // first second the speed keeps its old value, which avoids dividing by zero.
    const uint32_t seconds = (GetTickCount() - FTickCount) / 1000u;
    if (seconds != 0)
        FDataSpeed = int(uint32_t(FDataSize) / seconds);
}

QDateTime TTaskState::StartTime() const
{
    std::lock_guard<std::mutex> lock(FTimeLock);
    return FStartTime;
}

int TTaskState::Percents() const
{
    // Copied once, so the zero test and the division see the same count even if another thread
    // changes it.
    const int count = FItemCount;
    if (count <= 0)
        return 0;
    // Widened to 64 bits because the product would overflow an int above 21474836 items. 1 of 2
    // items gives 50; the result is not capped at 100.
    return int(int64_t(FItemNumber) * 100 / count);
}

uint32_t TTaskState::TimeElapsed() const
{
    return GetTickCount() - FTickCount;
}

int64_t TTaskState::TimeRemain() const
{
    const int count = FItemCount;
    if (!FIsRunning || count <= 0)
        return 0;
    const double percents = double(FItemNumber) * 100.0 / count;
    if (percents <= 0)
        return 0;
    const uint32_t elapsed = GetTickCount() - FTickCount;
    // Assumes a steady pace: 50 percent after 3000 ms gives a total of 6000 and 3000 remaining.
    return int64_t(double(elapsed) * 100.0 / percents) - int64_t(elapsed);
}

// ---- TWorkThread ----

TWorkThread::TWorkThread() = default;

TWorkThread::~TWorkThread()
{
    WaitForWorker();
}

void TWorkThread::WaitForWorker()
{
    FThread.reset();
}

void TWorkThread::Execute()
{
    // One worker at a time: a second Execute blocks here until the previous thread has ended.
    WaitForWorker();
    FThread = std::make_unique<TNotifyThread>([this](TNotifyThread *) {
        // Stays true after the worker ends, until Completed runs on the window thread.
        FStarted = true;
        DoExecute();
    });
    // Queued with the task as context: a task freed before it arrives never
    // sees it. A run's completion that arrives after the next run began is
    // stale.
    const int run = ++FRun;
    // Connected before Resume, so a very short run cannot finish unnoticed. If run 1's completion
    // is still queued when run 2 starts, it carries 1 while FRun is 2 and is ignored.
    connect(
        FThread.get(), &QThread::finished, this, [this, run] {
            if (run == FRun)
                Completed();
        },
        Qt::QueuedConnection);
    FThread->Resume();
}

void TWorkThread::Completed()
{
    FStarted = false;
    if (FOnCompleted)
        FOnCompleted(this);
}

// Blocks the calling thread until the worker has ended. The state is stopped first to raise the
// flag, then the virtual Cancel waits, so Terminate comes after the worker's end. The completion
// step still follows as a queued call.
void TWorkThread::Stop()
{
    if (!FStarted)
        return;
    FState.Stop(QStringLiteral("Операция прервана"), false);
    Cancel();
    if (FThread) {
        FThread->Terminate();
        FThread->wait();
    }
}

void TWorkThread::Cancel()
{
    FState.SetText(QStringLiteral("Операция отменяется..."));
    if (FThread)
        FThread->wait();
}

// ---- TCheckLANWorkTask ----

namespace {

// Atomic because SetDhcpWaitTiming may run on a different thread from the worker that reads them.
std::atomic<int> FDhcpLimitMs{TCheckLANWorkTask::DhcpWaitLimitMs};
std::atomic<int> FDhcpPeriodMs{TCheckLANWorkTask::DhcpWaitPeriodMs};

// One table read of the shared instance, not interleaved with another thread's.
int ReadInt(int Table, int Field)
{
    auto s = Driver().session();
    return ReadTableInt(Table, 1, Field);
}

} // namespace

void TCheckLANWorkTask::SetDhcpWaitTiming(int LimitMs, int PeriodMs)
{
    FDhcpLimitMs = LimitMs;
    FDhcpPeriodMs = PeriodMs;
}

void TCheckLANWorkTask::Execute()
{
    // The previous run may still read the device; the factory belongs to
    // the window thread.
    WaitForWorker();
    FPrivateDevice = NewPrivateDevice();
    // The thread starts after FPrivateDevice is set, so the worker reads it without a lock.
    TWorkThread::Execute();
}

void TCheckLANWorkTask::Cancel()
{
    // Raises the stop flag before the base class waits; otherwise a direct Cancel would sit out
    // the whole DHCP wait.
    State().UserCancel();
    TWorkThread::Cancel();
}

// Turns a failure in Check into the outcome text, so FIsRunning drops and the page can show the
// reason.
void TCheckLANWorkTask::DoExecute()
{
    // No COM here: the stand-in needs no per-thread initialisation.
    try {
        Check();
        State().Stop(State().SuccessText(), true);
    } catch (const Exception &e) {
        State().Stop(e.Message(), false);
    } catch (const std::exception &e) {
        // Nothing may leave the worker thread.
        State().Stop(QString::fromUtf8(e.what()), false);
    }
}

void TCheckLANWorkTask::Check()
{
    TTaskState &state = State();
    state.Start(2);
    QString address;
    int port = 0;
    {
        TDisconnectOnExit disconnect(Driver());
        const TController &c = Controller();
        // For RNDIS the address and port come from the controller, without a table read or a DHCP
        // wait.
        if (c.IsRNDIS) {
            address = c.IP;
            port = c.TCPPort;
        } else {
            if (ReadInt(16, 1) == 0) {
                state.SetText(QStringLiteral("Ожидание получения IP адреса..."));
                const uint32_t t0 = GetTickCount();
                int value = 0;
                for (;;) {
                    value = ReadInt(16, 2);
                    // Tested after each read, so a cancel takes effect within about one poll
                    // period, 50 ms by default.
                    state.CheckStopFlag();
                    // The unsigned difference stays correct when the tick counter wraps past zero.
                    // A value of 10 read just after the limit still counts as success, since the
                    // value alone is tested after the loop.
                    if (std::abs(int64_t(int32_t(GetTickCount() - t0))) > FDhcpLimitMs || value == 10)
                        break;
                    QThread::msleep(unsigned(FDhcpPeriodMs.load()));
                }
                if (value != 10)
                    throw Exception(QStringLiteral("Не удается получить IP по DHCP ") + QString::number(value));
            }
            state.StepProgress(1);
            // Read after the wait, so with DHCP these are the fields as they stand once 16/2 has
            // reached 10.
            address = Format(QStringLiteral("%d.%d.%d.%d"), {ReadInt(16, 3), ReadInt(16, 4), ReadInt(16, 5), ReadInt(16, 6)});
            port = ReadInt(21, 4);
        }
        state.SetText(QStringLiteral("Подключение по сети... ") + address + QStringLiteral(": ") + QString::number(port));
    }

    TKelvo d(FPrivateDevice);
    const TDisconnectOnExit disconnectPrivate(d);
    d.ConnectionType = 6;
    // The address goes through the computer name, not the stand-in's IP property.
    d.UseIPAddress = false;
    d.ComputerName = address;
    d.TCPPort = port;
    d.TCPConnectionTimeout = 10000;
    if (d.GetECRStatus() != 0)
        throw Exception(Format(QStringLiteral("Ошибка подключения к : %s:%d, %s \r\nПроверьте настройки сети"),
                               {address, port, QString(d.ResultCodeDescription)}));
    state.StepProgress(1);
    // Must come before Success, which takes its text from here.
    state.SetSuccessText(Format(QStringLiteral("Связь успешно установлена: %s:%d\r\nНажмите \"Далее\""), {address, port}));
    state.Success();
}
