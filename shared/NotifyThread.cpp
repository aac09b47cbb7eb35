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
}

void TNotifyThread::run()
{
    if (FOnExecute)
        FOnExecute(this);
}
