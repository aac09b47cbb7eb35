#pragma once

#include <QString>
#include <functional>
#include <optional>

enum class TServiceState { NotInstalled, Stopped, StartPending, StopPending, Running, ContinuePending, PausePending, Paused };

// The state of the systemd unit "<name>.service" on the system bus, in place
// of the Windows service manager. No bus, no systemd, an invalid name or no
// such unit give NotInstalled. Waits at most a few seconds for the bus.
TServiceState QueryServiceState(const QString &name);

// The systemd LoadState/ActiveState pair as a service state ("not-found" and
// an empty LoadState: NotInstalled; "active"/"reloading": Running;
// "activating": StartPending; "deactivating": StopPending; else Stopped).
TServiceState ServiceStateFromSystemd(const QString &loadState, const QString &activeState);

// Tests: a hook consulted first; nullopt from it goes on to the real query.
using ServiceQueryHook = std::function<std::optional<TServiceState>(const QString &name)>;
ServiceQueryHook SetServiceQueryHook(ServiceQueryHook hook); // returns the old one

// Tests: query this bus address (e.g. "unix:path=/nonexistent") instead of
// the system bus; empty restores the system bus.
void SetServiceQueryBusAddress(const QString &address);
