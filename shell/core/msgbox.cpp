// The red problem box and the critical-error box, and the small helpers all dialogs use.
#include "shell/core/dialog.h"

namespace vd {

// Half of the rows and columns beyond the minimum screen, rounded down. Boxes are laid out for
// that minimum, and this shift keeps them centred on a larger one.
BoxOffset boxOffset(const Shell& s) {
    return {(s.m.screen.rows() - kMinRows) / 2, (s.m.screen.cols() - kMinCols) / 2};
}

Kit::Rect boxRect(const Shell& s, int top, int left, int bottom, int right) {
    const BoxOffset d = boxOffset(s);
    return {top + d.rows, left + d.cols, bottom + d.rows, right + d.cols};
}

// `upper` must be a capital: the other case is reached by adding 32, so 'R' (0x52) also matches
// 'r' (0x72).
bool isLetterKey(uint16_t key, char upper) {
    const auto letter = static_cast<uint8_t>(upper);
    return key == keyCodeForChar(letter) || key == keyCodeForChar(static_cast<uint8_t>(letter + ('a' - 'A')));
}

void waitRelease(Shell& s) {
    while (s.m.mouse().buttons != 0) s.m.pump(1);
}

// Reading the error clears it, so a second call reports 0 unless the kit has failed again in
// between.
int kitErrorTest(Shell& s) {
    if (s.kit.error == 0) return 0;
    s.kit.error = 0;
    return 1;
}

// The button state must equal the left button exactly; the topmost test is left to the kit's
// `windowAt`.
bool leftOn(Shell& s, WinHandle button) {
    MouseState ms = s.m.mouse();
    return ms.buttons == kLeftButton && s.kit.windowAt(ms.row, ms.col) == button;
}

// `n` must count the box and its buttons, since each is a kit window of its own.
void closeDialog(Shell& s, int n) {
    s.m.hidePointer();
    while (n-- > 0) s.kit.close();
    s.m.showPointer();
}

WinHandle openRedButton(Shell& s, int left, int right, const char* label) {
    WinHandle h = s.kit.open(boxRect(s, 13, left, 15, right), kBorderDouble, 0x4F, 0x4E);
    s.kit.printCentered(0, 0x4E, label);
    return h;
}

// The boundary is let go while the box waits and taken again before returning.
void messageBox(Shell& s, const std::string& text) {
    s.m.hidePointer();
    int len = static_cast<int>(text.size());
    releaseBoundary(s);
    // A 20-character text gives left 25 and right 50: 24 columns inside the border, two spare on
    // each side.
    int left = (79 - len) / 2 - 4;
    s.kit.open(boxRect(s, 8, left, 16, left + len + 5), kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.printCentered(1, 0x4E, "P R O B L E M");
    s.kit.printCentered(2, 0x4F, text);
    // Opened after the box's texts, because printing goes to the active window.
    WinHandle ok = openRedButton(s, 36, 41, "OK");
    s.m.showPointer();

    waitForAnswer(s, [&](uint16_t key) {
        return isLetterKey(key, 'O') || key == keys::Enter || leftOn(s, ok) ? 1 : -1;
    });
    closeDialog(s, 2);
    takeBoundary(s);
}

// Returns true to retry, false to cancel.
bool criticalErrorHandler(Shell& s) {
    s.m.hidePointer();
    s.kit.open(boxRect(s, 8, 20, 16, 59), kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.printCentered(1, 0xCE, "E R R O R");
    s.kit.printCentered(2, 0x4F, "Check the drive or diskette");
    // A network drive that could not be mounted says why, on the line above the buttons.
    if (!s.dos.notReadyReason().empty()) s.kit.printCentered(3, 0x4F, s.dos.notReadyReason());
    WinHandle cancel = openRedButton(s, 29, 38, "Cancel");
    WinHandle retry = openRedButton(s, 42, 50, "Retry");
    s.m.showPointer();

    // The key decides before the pointer: R over a pointer resting on Cancel retries.
    int again = waitForAnswer(s, [&](uint16_t key) {
        if (isLetterKey(key, 'R') || leftOn(s, retry)) return 1;
        if (isLetterKey(key, 'C') || leftOn(s, cancel)) return 0;
        return -1;
    });
    closeDialog(s, 3);
    return again == 1;
}

} // namespace vd
