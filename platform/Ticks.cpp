/*
 * Gives a millisecond tick from the monotonic clock, or a fixed value while one is held.
 */
#include "platform/Ticks.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<bool> gHeld{false};
std::atomic<uint32_t> gHeldValue{0};

} // namespace

uint32_t GetTickCount()
{
    if (gHeld.load(std::memory_order_acquire))
        return gHeldValue.load(std::memory_order_relaxed);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

void HoldTickCount(uint32_t value)
{
    gHeldValue.store(value, std::memory_order_relaxed);
    // Set after the value: a thread that sees the flag by its acquire load also sees the value.
    gHeld.store(true, std::memory_order_release);
}

void ReleaseTickCount()
{
    gHeld.store(false, std::memory_order_release);
}
