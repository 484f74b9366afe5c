// The programs' screen: the terminal's normal screen, shown in place of the desktop for
// the pause after a program run, with text written straight onto it.
#include <string>

#include "platform/cp437.h"
#include "platform/internal/terminal_impl.h"

namespace vd {

void TerminalBackend::showProgramScreen(bool on) {
    Impl& d = *impl_;
    if (!d.started || d.suspended || on == d.programScreen) return;
    d.programScreen = on;
    if (on) {
        // The normal screen with what programs left on it; raw input and the mouse stay.
        d.out("\x1b[0m" + d.rmcup);
        d.programText = false;
    } else {
        // The text written there was a prompt, answered now: its line is emptied, so that
        // what stays on the normal screen is the programs' output.
        if (d.programText) d.out("\r\x1b[2K");
        d.out(d.smcup);
        d.renderer.invalidate();
    }
}

void TerminalBackend::writeProgramText(const std::string& text) {
    Impl& d = *impl_;
    if (!d.started || d.suspended || !d.programScreen) return;
    std::string utf8;
    for (unsigned char ch : text) {
        if (ch == '\n')
            utf8 += "\r\n";
        else if (ch < 0x20 && ch != '\r')
            continue;
        else
            appendCp437(utf8, ch);
    }
    d.out(utf8);
    d.programText = true;
}

}  // namespace vd
