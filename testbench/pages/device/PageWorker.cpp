/*
 * Runs a long driver job on its own thread and brings its end back to the window thread. The
 * body's thread records a failure, sets FDone and queues Completed, which runs the completion and
 * lets go of the driver. Stopping is only a request: the body has to poll Stopped() itself and
 * return.
 */
#include "testbench/pages/device/PageWorker.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "shared/BaseForm.h"
#include "shared/DriverError.h"
#include "shared/LangUtils.h"

TPageWorker::TPageWorker(QWidget *page) : QObject(page), FPage(page)
{
}

TPageWorker::~TPageWorker()
{
    Free();
}

void TPageWorker::Free()
{
    // The flag goes up before the wait, as a body that loops until stopped would otherwise keep
    // the wait from ending.
    Stop();
    FThread.reset(); // waits for the body
    // A Completed call still in the queue sees this and returns without running its completion.
    FRunning = false;
}

void TPageWorker::Start(std::shared_ptr<TDriver> driver, TBody body, std::function<void()> completion)
{
    // The old body is waited for but not told to stop, so a caller that wants it to end early
    // calls Stop first. The fields below are reset only afterwards because that body writes to
    // them too.
    FThread.reset();
    FStopFlag.store(false);
    FDone.store(false);
    FFailed = false;
    FErrorCode = 0;
    FErrorText.clear();
    FDriver = std::move(driver);
    // Looked up at each start, as the page may sit in another window by now; the filter then moves
    // along with it.
    if (QWidget *window = FPage->window(); window != FPage && window != FWindow) {
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = window;
        window->installEventFilter(this);
    }
    TDriver *instance = FDriver.get();
    // Ties the queued call to its run: if the call of run 1 arrives after a second Start has made
    // FRun 2, the numbers differ and it is ignored.
    const int run = ++FRun;
    FThread = std::make_unique<TNotifyThread>([this, instance, run, body = std::move(body), completion](TNotifyThread *) {
        try {
            body(*instance);
        } catch (const EDriverError &e) {
            FFailed = true;
            FErrorCode = e.ErrorCode();
            FErrorText = e.Message();
        } catch (const Exception &e) {
            FFailed = true;
            FErrorCode = -1;
            FErrorText = e.Message();
        } catch (const std::exception &e) {
            FFailed = true;
            FErrorCode = -1;
            FErrorText = QString::fromLocal8Bit(e.what());
        }
        // Set after the failure fields: the release pairs with the acquire in Completed, so the
        // window thread sees them fully written.
        FDone.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, [this, run, completion] { Completed(run, completion); }, Qt::QueuedConnection);
    });
    FRunning = true;
    FThread->Resume();
}

void TPageWorker::Completed(int run, const std::function<void()> &completion)
{
    // What the body wrote is the window thread's from here on. A late call
    // of an earlier run does nothing.
    if (run != FRun || !FRunning || !FDone.load(std::memory_order_acquire))
        return;
    FRunning = false;
    if (completion)
        completion();
    // Kept until after the completion, which can thus still call Disconnect on the instance the
    // run used.
    FDriver.reset();
}

bool TPageWorker::eventFilter(QObject *watched, QEvent *event)
{
    // Only the flag is set and the event passes on, so the close is not held up here.
    if (watched == FWindow && event->type() == QEvent::Close)
        Stop();
    return QObject::eventFilter(watched, event);
}

void TPageWorker::Disconnect()
{
    if (FDriver)
        FDriver->Disconnect();
}

QTimer *NewPageTimer(TBaseForm *page, int ms, std::function<void()> tick)
{
    auto *timer = new QTimer(page);
    timer->setObjectName(QStringLiteral("Timer"));
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, page, [page, tick = std::move(tick)] { page->Guard(tick); });
    return timer;
}

QLabel *NewCounterLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return label;
}

