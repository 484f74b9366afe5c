// The Boundary: a 10240-byte reserve held while an event is handled and given back
// around every dialog, so that a dialog always has memory to open its windows.
#include "shell/core/core.h"

namespace vd {

constexpr size_t kBoundaryBytes = 10240;

void takeBoundary(Shell& s) {
    if (s.core.boundaryHeld) return;
    if (s.m.alloc.take(kBoundaryBytes)) {
        s.m.alloc.available -= kBoundaryBytes;
        s.core.boundaryHeld = true;
    } else {
        printStraight(s, "\nBoundary could not be allocated!!! - header file");
    }
}

void releaseBoundary(Shell& s) {
    if (!s.core.boundaryHeld) return;
    s.m.alloc.available += kBoundaryBytes;
    s.core.boundaryHeld = false;
}

void printStraight(Shell& s, const std::string& text) { s.m.print(text); }

} // namespace vd
