#include "shared/NotifyThread.h"

TNotifyThread::TNotifyThread(TNotifyEvent AOnExecute, QObject *parent)
    : QThread(parent), FOnExecute(std::move(AOnExecute))
{
}

TNotifyThread::~TNotifyThread()
{
    if (isRunning())
        Terminate();
    // QThread must not be destroyed while it runs.
    wait();
    // Pairs with the store at the end of run(): everything the callback did
    // happens before what the owner does next, in a form the thread
    // sanitizer can see (QThread::wait's futex it cannot).
    (void)FFinished.load(std::memory_order_acquire);
}

void TNotifyThread::run()
{
    // An exception leaving a thread ends the program: a failed callback ends
    // here, and the owner still gets finished().
    try {
        if (FOnExecute)
            FOnExecute(this);
    } catch (...) {
    }
    FFinished.store(true, std::memory_order_release);
}
