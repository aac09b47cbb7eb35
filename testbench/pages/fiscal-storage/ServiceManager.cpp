/*
 * Turns the platform layer's service state into the service manager's numbers and answers two
 * questions on top of it, asking anew at each call and keeping nothing.
 */
#include "testbench/pages/fiscal-storage/ServiceManager.h"

#include "platform/ServiceQuery.h"

namespace {

enum : int {
    SERVICE_STOPPED = 1, SERVICE_START_PENDING = 2, SERVICE_STOP_PENDING = 3, SERVICE_RUNNING = 4,
    SERVICE_CONTINUE_PENDING = 5, SERVICE_PAUSE_PENDING = 6, SERVICE_PAUSED = 7,
};

} // namespace

int ServiceGetStatus(const QString &Name)
{
    switch (QueryServiceState(Name)) {
    case TServiceState::StartPending: return SERVICE_START_PENDING;
    case TServiceState::StopPending: return SERVICE_STOP_PENDING;
    case TServiceState::Running: return SERVICE_RUNNING;
    case TServiceState::ContinuePending: return SERVICE_CONTINUE_PENDING;
    case TServiceState::PausePending: return SERVICE_PAUSE_PENDING;
    case TServiceState::Paused: return SERVICE_PAUSED;
    case TServiceState::NotInstalled:
    case TServiceState::Stopped:
    // Missing and unknown states share 1 with stopped, so a caller who must tell them apart needs
    // ServiceInstalled.
    default: return SERVICE_STOPPED;
    }
}

bool ServiceInstalled(const QString &Name)
{
    return QueryServiceState(Name) != TServiceState::NotInstalled;
}

bool ServiceRunning(const QString &Name)
{
    // Pending and paused states do not count as running.
    return ServiceGetStatus(Name) == SERVICE_RUNNING;
}
