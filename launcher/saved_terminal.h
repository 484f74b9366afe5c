// The terminal as the launcher found it. A shell that ends without giving the terminal
// back (killed outright, say) leaves it raw, on the alternate screen, with the mouse
// reporting; the launcher puts it back before it starts the next shell or prints.
#pragma once
#include <termios.h>

namespace vd {

struct SavedTerminal {
    bool saved = false;   // standard input is a terminal and its settings were read
    termios settings{};
};

// Reads the settings of the terminal on standard input; false when there is none.
bool saveTerminal(SavedTerminal& tty);
// True when the terminal's settings now differ from the saved ones.
bool terminalChanged(const SavedTerminal& tty);
// Puts the saved settings back when they changed; with resetModes also switches off
// what a shell turns on: mouse reporting, the alternate screen, the hidden cursor,
// application keys and colours.
void restoreTerminal(const SavedTerminal& tty, bool resetModes);
// Puts back the modes a program may have left changed (insert, wrap, character sets and
// the like), keeping what the screen shows: after a program ran in the shell's place.
void resetProgramModes(const SavedTerminal& tty);
// The launcher's end: those modes put back, the cursor at the start of a line of its own
// (a program's last line or the pause prompt may have been left unfinished), and the
// saved settings back.
void finishTerminal(const SavedTerminal& tty);

} // namespace vd
