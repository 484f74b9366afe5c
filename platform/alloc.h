// The allocation point: every allocation whose failure the system handles asks here
// first, so that a test can make the Nth request fail or cap the memory left.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vd {

struct Alloc {
    // Requests counted from 1; request number failAt (when not 0) fails, and with
    // failEvery set every request from then on fails too.
    uint64_t requests = 0;
    uint64_t failAt = 0;
    bool failEvery = false;
    // What the allocator can still hand out (bytes); plenty by default.
    uint64_t available = uint64_t(1) << 40;

    // Ask for bytes. Returns false when the request must be treated as out of memory.
    bool take(size_t bytes) {
        ++requests;
        if (failAt != 0 && (requests == failAt || (failEvery && requests > failAt))) return false;
        return bytes <= available;
    }
    // Make the request n calls from now fail (1 = the next one).
    void failNth(uint64_t n, bool andAfter = false) {
        failAt = requests + n;
        failEvery = andAfter;
    }
    void reset() { failAt = 0; failEvery = false; available = uint64_t(1) << 40; }
};

} // namespace vd
