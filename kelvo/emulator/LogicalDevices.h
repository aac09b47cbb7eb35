#pragma once

#include <optional>

#include "kelvo/KelvoState.h"

// The logical devices: named connection profiles kept in the stand-in's
// settings, numbered by AddLD. nullopt for other operations.
std::optional<int> RunLogicalDevice(KelvoOp op, KelvoState &state);
