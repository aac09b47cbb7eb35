#pragma once

#include <QString>

// The driver's per-user data folder: the roaming application-data folder +
// "/Ostrevan/Kelvo", without a trailing delimiter. Creates missing folders; a
// folder that cannot be created is not reported.
QString GetUserVelkorPath();
