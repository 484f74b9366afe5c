// The terminal backend's clock: BIOS ticks read from the real-time clock, and monotonic
// milliseconds for the waits between them.
#pragma once
#include <cstdint>

namespace vd::terminternal {

uint64_t monotonicMs();
// A tick count as milliseconds, rounded.
int64_t ticksToMs(uint32_t ticks);
// Ticks since local midnight by the real-time clock.
uint32_t ticksNow();
// Milliseconds until the tick count has advanced by n from what it is now, and a little
// more: a wait for one tick ends as the next tick begins, and a wait until the clock's
// minute changes ends just after the change, never a little before it.
int64_t msUntilTicksPassed(uint32_t n);
// Sleeps ms milliseconds (nothing for ms <= 0), signals or not.
void sleepMs(int64_t ms);

} // namespace vd::terminternal
