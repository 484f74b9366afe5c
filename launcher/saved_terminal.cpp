/*
 * Keeps one copy of standard input's settings and measures later changes against it, while escape
 * sequences go to standard output. saveTerminal has to run first: until it succeeds,
 * terminalChanged reports false and the restoring calls do nothing.
 */
#include "launcher/saved_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/termreset.h"

namespace vd {

namespace {

// Mouse reporting (X10, button and any motion, SGR coordinates) off, colours reset,
// cursor shown, cursor keys and keypad in normal mode, then the normal screen.
constexpr const char kModeResets[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l";

// Compares these five fields only; a difference elsewhere in termios, such as in separate speed
// fields, does not count as a change.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

int terminalWidth() {
    winsize ws{};
    return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

// A short write continues with the rest, for example 10 of 30 bytes written leaves 20, and an
// interrupting signal only causes a retry. Other errors drop the remainder silently, so ending
// cannot hang on a lost terminal.
void writeAll(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

} // namespace

bool saveTerminal(SavedTerminal& tty) {
    tty.saved = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &tty.settings) == 0;
    return tty.saved;
}

bool terminalChanged(const SavedTerminal& tty) {
    termios now{};
    return tty.saved && ::tcgetattr(STDIN_FILENO, &now) == 0 && !sameSettings(now, tty.settings);
}

void restoreTerminal(const SavedTerminal& tty, bool resetModes) {
    if (!tty.saved) return;
    if (resetModes && ::isatty(STDOUT_FILENO)) writeAll(kModeResets, sizeof kModeResets - 1);
    // TCSANOW applies the settings without waiting for output to drain or discarding typed input.
    if (terminalChanged(tty)) ::tcsetattr(STDIN_FILENO, TCSANOW, &tty.settings);
}

void resetProgramModes(const SavedTerminal& tty) {
    if (tty.saved && ::isatty(STDOUT_FILENO)) writeAll(kProgramModesReset, sizeof kProgramModesReset - 1);
}

void finishTerminal(const SavedTerminal& tty) {
    if (tty.saved && ::isatty(STDOUT_FILENO)) {
        std::string tail = kProgramModesReset + freshLine(terminalWidth());
        writeAll(tail.data(), tail.size());
    }
    restoreTerminal(tty, false);
}

} // namespace vd
