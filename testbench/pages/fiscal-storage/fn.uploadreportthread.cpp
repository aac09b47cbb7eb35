#include "testbench/pages/fiscal-storage/fn.uploadreportthread.h"

#include "testbench/frame/untDriver.h"

TReportFNC::TReportFNC(QObject *AOwner, const QString &AFileName, TOwnerProgress AProgress)
    : FOwnerHandle(AOwner), FFileName(AFileName), FProgress(std::move(AProgress)), FDriver(DriverPtr())
{
    start();
}

TReportFNC::~TReportFNC()
{
    wait();
}

void TReportFNC::run()
{
    try {
        FOutcome = UploadFNArhive(*FDriver, FFileName, [this](int document, int last) {
            QObject *owner = FOwnerHandle.data();
            if (!owner || !FProgress)
                return;
            // Queued: the window thread may be busy waiting for this worker.
            QMetaObject::invokeMethod(owner, [progress = FProgress, document, last] { progress(document, last); },
                                      Qt::QueuedConnection);
        });
    } catch (const std::exception &e) {
        FOutcome.Kind = TUploadOutcome::Stopped;
        FOutcome.Error = QString::fromUtf8(e.what());
    } catch (...) {
        FOutcome.Kind = TUploadOutcome::Stopped;
        FOutcome.Error = QStringLiteral("Неизвестная ошибка");
    }
}
