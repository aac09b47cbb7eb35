#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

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
    const TUploadOutcome &Outcome() const { return FOutcome; }

protected:
    void run() override;

private:
    QPointer<QObject> FOwnerHandle;
    QString FFileName;
    TOwnerProgress FProgress;
    std::shared_ptr<TDriver> FDriver; // kept for the whole run
    TUploadOutcome FOutcome;
};
