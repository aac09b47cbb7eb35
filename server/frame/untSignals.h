#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP reach the program through its event loop (a
// self-pipe read by a socket notifier), so it ends by its normal path. A
// second signal while it is ending ends it at once, as the signal's default
// would. One instance at a time; the destructor restores the defaults.
class TTerminationSignals : public QObject
{
public:
    // onSignal runs on the thread that created the instance, with the signal.
    explicit TTerminationSignals(std::function<void(int)> onSignal, QObject *parent = nullptr);
    ~TTerminationSignals() override;

private:
    void Read();

    std::function<void(int)> FOnSignal;
    QSocketNotifier *FNotifier = nullptr;
};
