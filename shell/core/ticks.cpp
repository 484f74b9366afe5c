// Clock tick arithmetic: elapsed ticks across midnight, and delay settings in ticks.
#include <algorithm>

#include "shell/core/core.h"

namespace vd {

uint32_t ticksSince(uint32_t now, uint32_t then) {
    if (now >= then) return now - then;
    // The count started again at midnight: the rest of that day, then `now`.
    uint32_t restOfDay = then < kTicksPerDay ? kTicksPerDay - then : 0;
    return restOfDay + now;
}

uint32_t delayTicksOf(int16_t setting) { return static_cast<uint32_t>(std::max<int16_t>(setting, 0)); }

} // namespace vd
