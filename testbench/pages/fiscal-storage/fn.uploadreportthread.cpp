/*
 * Runs the export on a worker thread and hands progress and outcome back to the owner. The
 * constructor connects the progress call and starts the thread, run packs each progress pair into
 * one shared atomic and signals it, and the outcome is stored once at the end.
 */
#include "testbench/pages/fiscal-storage/fn.uploadreportthread.h"

#include "testbench/frame/untDriver.h"

TReportFNC::TReportFNC(QObject *AOwner, const QString &AFileName, TOwnerProgress AProgress)
    : FFileName(AFileName), FProgressValue(std::make_shared<std::atomic<uint64_t>>(0)), FDriver(DriverPtr())
{
    // The call is made here, on the owner's thread; the worker only posts
    // the signal, so nothing of its own travels in the event.
    if (AOwner && AProgress)
        connect(this, &TReportFNC::ProgressPosted, AOwner,
                [value = FProgressValue, progress = std::move(AProgress)] {
                    // Document 3 of 10 travels as 3 * 2^32 + 10. Several queued calls may find the
                    // same, newest pair.
                    const uint64_t v = value->load(std::memory_order_acquire);
                    progress(int(uint32_t(v >> 32)), int(uint32_t(v)));
                },
                Qt::QueuedConnection);
    // Comes last because run uses the members and the connection at once.
    start();
}

TReportFNC::~TReportFNC()
{
    // Blocks until the whole export has ended, since run still uses the members.
    wait();
}

TUploadOutcome TReportFNC::Outcome() const
{
    std::lock_guard<std::mutex> lock(FOutcomeLock);
    return FOutcome;
}

void TReportFNC::run()
{
    TUploadOutcome outcome;
    try {
        outcome = UploadFNArhive(*FDriver, FFileName, [this](int document, int last) {
            FProgressValue->store((uint64_t(uint32_t(document)) << 32) | uint32_t(last), std::memory_order_release);
            emit ProgressPosted();
        });
    } catch (const std::exception &e) {
        outcome.Kind = TUploadOutcome::Stopped;
        outcome.Error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.Kind = TUploadOutcome::Stopped;
        outcome.Error = QStringLiteral("Неизвестная ошибка");
    }
    std::lock_guard<std::mutex> lock(FOutcomeLock);
    FOutcome = outcome;
}
