// The About box: the product's name, version and date inside a frame of diamonds that
// blink by turns, closed by any key or mouse button.
#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

namespace {

constexpr int kTop = 2, kLeft = 18, kBottom = 22, kRight = 62;
constexpr int kLastRow = kBottom - kTop;    // 20
constexpr int kLastCol = kRight - kLeft;    // 44
constexpr uint8_t kDiamond = 4;
constexpr uint8_t kShown = 0x3E, kUnseen = 0x33;
// 0.18 seconds at 18.2 ticks per second, cut to whole ticks.
constexpr uint32_t kFrameTicks = 3;

// One of the two frames: in frame A (second = false) the diamonds at columns 2, 6, ...
// of the top and bottom rows and those at the sides of the odd rows are seen; frame B
// shows the others.
void drawFrame(Shell& s, bool second) {
    for (int col = 0; col <= kLastCol; col += 2) {
        const bool seen = (col % 4 == 2) != second;
        s.kit.putChar(0, col, kDiamond, seen ? kShown : kUnseen);
        s.kit.putChar(kLastRow, col, kDiamond, seen ? kShown : kUnseen);
    }
    for (int row = 1; row < kLastRow; ++row) {
        const bool seen = (row % 2 == 1) != second;
        s.kit.putChar(row, 0, kDiamond, seen ? kShown : kUnseen);
        s.kit.putChar(row, kLastCol, kDiamond, seen ? kShown : kUnseen);
    }
}

// A key (read and dropped) or a mouse button (once released) ends the box.
bool closeRequested(Shell& s) {
    if (s.kit.keyReady()) {
        s.kit.readKeyRaw();
        return true;
    }
    if (s.m.mouse().buttons != 0) {
        waitRelease(s);
        return true;
    }
    return false;
}

} // namespace

uint32_t aboutBox(Shell& s) {
    releaseBoundary(s);
    s.m.hidePointer();
    s.kit.open(boxRect(s, kTop, kLeft, kBottom, kRight), kBorderNone, 0, 0x77);
    s.kit.shadow(0x07);
    s.kit.printCentered(2, 0x7E, "Vardeck");
    s.kit.printCentered(3, 0x71, "Version 1.0");
    s.kit.printCentered(4, 0x71, "4/13/91");
    for (int col = 1; col < kLastCol; col += 2) {
        s.kit.putChar(0, col, ' ', kUnseen);
        s.kit.putChar(kLastRow, col, ' ', kUnseen);
    }
    s.m.showPointer();

    for (bool second = false;; second = !second) {
        drawFrame(s, second);
        if (closeRequested(s)) break;
        s.m.delayTicks(kFrameTicks);
    }

    s.m.hidePointer();
    s.kit.unshadow();
    s.kit.close();
    s.m.showPointer();
    takeBoundary(s);
    const uint32_t now = s.m.ticks();
    s.core.lastActivity = now;
    return now;
}

} // namespace vd
