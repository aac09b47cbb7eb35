#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock, cut to 32 bits: wraps after 49.7 days as
// the Windows call does, so compute intervals as unsigned differences.
uint32_t GetTickCount();

// Tests: GetTickCount answers value, on every thread, until released.
void HoldTickCount(uint32_t value);
void ReleaseTickCount();
