// The red problem box and the critical-error box, and the small helpers all dialogs use.
#include "shell/core/core.h"

namespace vd {

void waitRelease(Shell& s) {
    while (s.m.mouse().buttons != 0) s.m.pump(1);
}

int kitErrorTest(Shell& s) {
    if (s.kit.error == 0) return 0;
    s.kit.error = 0;
    return 1;
}

namespace {

bool leftOn(Shell& s, WinHandle button) {
    MouseState ms = s.m.mouse();
    return ms.buttons == kLeftButton && s.kit.windowAt(ms.row, ms.col) == button;
}

uint16_t lastKeyRead(Shell& s, uint16_t last) {
    return s.kit.keyReady() ? s.kit.readKeyRaw() : last;
}

} // namespace

void messageBox(Shell& s, const std::string& text) {
    s.m.hidePointer();
    int len = static_cast<int>(text.size());
    releaseBoundary(s);
    int left = (79 - len) / 2 - 4;
    s.kit.open(8, left, 16, left + len + 5, kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.printCentered(1, 0x4E, "P R O B L E M");
    s.kit.printCentered(2, 0x4F, text);
    WinHandle ok = s.kit.open(13, 36, 15, 41, kBorderDouble, 0x4F, 0x4E);
    s.kit.printCentered(0, 0x4E, "OK");
    s.m.showPointer();

    s.m.forcePointer(true);
    uint16_t key = 0;
    for (;;) {
        key = lastKeyRead(s, key);
        if (key == 0x184F || key == 0x186F || key == 0x1C0D) break;
        if (leftOn(s, ok)) break;
        s.m.pump(1);
    }
    waitRelease(s);
    s.m.forcePointer(false);
    s.m.hidePointer();
    s.kit.close();
    s.kit.close();
    s.m.showPointer();
    takeBoundary(s);
}

bool criticalErrorHandler(Shell& s) {
    s.m.hidePointer();
    s.kit.open(8, 20, 16, 59, kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.printCentered(1, 0xCE, "E R R O R");
    s.kit.printCentered(2, 0x4F, "Check the drive or diskette");
    WinHandle cancel = s.kit.open(13, 29, 15, 38, kBorderDouble, 0x4F, 0x4E);
    s.kit.printCentered(0, 0x4E, "Cancel");
    WinHandle retry = s.kit.open(13, 42, 15, 50, kBorderDouble, 0x4F, 0x4E);
    s.kit.printCentered(0, 0x4E, "Retry");
    s.m.showPointer();

    s.m.forcePointer(true);
    bool again = false;
    uint16_t key = 0;
    for (;;) {
        key = lastKeyRead(s, key);
        if (key == 0x1352 || key == 0x1372 || leftOn(s, retry)) { again = true; break; }
        if (key == 0x2E43 || key == 0x2E63 || leftOn(s, cancel)) break;
        s.m.pump(1);
    }
    waitRelease(s);
    s.m.forcePointer(false);
    s.m.hidePointer();
    s.kit.close();
    s.kit.close();
    s.kit.close();
    s.m.showPointer();
    return again;
}

} // namespace vd
