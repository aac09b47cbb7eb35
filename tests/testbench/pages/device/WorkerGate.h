#pragma once

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds a worker inside a device call until the test opens it; the test
// waits (with a deadline, serving events) until the worker has arrived.
class WorkerGate
{
public:
    // Worker side: marks the arrival and waits until opened (5 s at most).
    void Pass()
    {
        std::unique_lock<std::mutex> lock(FLock);
        FArrived = true;
        FChanged.notify_all();
        FChanged.wait_for(lock, std::chrono::seconds(5), [this] { return FOpen; });
    }

    bool WaitArrival()
    {
        return QTest::qWaitFor([this] {
            std::lock_guard<std::mutex> lock(FLock);
            return FArrived;
        }, 5000);
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

    ~WorkerGate() { Open(); }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FArrived = false;
    bool FOpen = false;
};

// Waits (serving events, 10 s at most) until the page's worker has ended.
template <class Page>
bool WaitIdle(const Page &page)
{
    return QTest::qWaitFor([&] { return !page.Running(); }, 10000);
}
