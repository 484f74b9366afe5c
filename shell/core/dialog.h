// What the dialogs share: waiting for an answer and closing their windows.
#pragma once
#include <cstdint>
#include <string>

#include "shell/core/core.h"

namespace vd {

// Is the left button alone down with the pointer over `button` (front-most there).
bool leftOn(Shell& s, WinHandle button);

// A red button on rows 13-15: a double-framed window with its label centred.
WinHandle openRedButton(Shell& s, int left, int right, const char* label);

// Waits, with the pointer shown, until `answer(lastKey)` gives a choice (>= 0; the key
// read last is 0 until one is read), then until the buttons are released.
template <class Answer>
int waitForAnswer(Shell& s, Answer answer) {
    s.m.forcePointer(true);
    uint16_t key = 0;
    int choice;
    for (;;) {
        if (s.kit.keyReady()) key = s.kit.readKeyRaw();
        if ((choice = answer(key)) >= 0) break;
        s.m.pump(1);
    }
    waitRelease(s);
    s.m.forcePointer(false);
    return choice;
}

// A form field read at `row`, `col` of the active window under the kit format `format`,
// starting from `start`: what the user left in it.
std::string readField(Shell& s, int row, int col, const std::string& start, const std::string& format);

// Closes a dialog's n windows (buttons first, the box last).
void closeDialog(Shell& s, int n);

} // namespace vd
