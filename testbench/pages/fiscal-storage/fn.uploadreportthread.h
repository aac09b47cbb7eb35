#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "testbench/pages/fiscal-storage/fn.unloadarhive.h"

class TDriver;

// The read-out report on a thread of its own. It does not free itself: its
// creator waits for it to end and frees it. Progress reaches the owner by a
// queued call on the owner's thread; the worker never touches a widget.
class TReportFNC : public QThread
{
    Q_OBJECT
public:
    using TOwnerProgress = std::function<void(int Document, int Last)>;

    // Starts at once. AProgress runs on AOwner's thread while AOwner lives.
    TReportFNC(QObject *AOwner, const QString &AFileName, TOwnerProgress AProgress);
    ~TReportFNC() override;

    // Valid once the thread has finished.
    TUploadOutcome Outcome() const;

signals:
    // The newest progress is waiting for the owner (queued to it).
    void ProgressPosted();

protected:
    void run() override;

private:
    QString FFileName;
    // Document and last document of the newest progress, one value so the
    // owner never reads half of it; shared with the owner's queued call,
    // which may come after the thread is gone.
    std::shared_ptr<std::atomic<uint64_t>> FProgressValue;
    std::shared_ptr<TDriver> FDriver; // kept for the whole run
    // Handed over under a lock of our own: the end of the thread that
    // wait() sees is not visible to the race checker.
    mutable std::mutex FOutcomeLock;
    TUploadOutcome FOutcome;
};
