#pragma once

#include <QString>

// The state of a service on this computer, in the service manager's numbers:
// 1 stopped, 2 start pending, 3 stop pending, 4 running, 5 continue pending,
// 6 pause pending, 7 paused. A service that is missing or cannot be asked
// reads as stopped.
int ServiceGetStatus(const QString &Name);
bool ServiceInstalled(const QString &Name);
bool ServiceRunning(const QString &Name);
