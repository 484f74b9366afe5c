// What the terminal named by TERM can do: its terminfo entry (xterm-256color's where
// it has none installed), the way attributes are shown on it and whether it reports
// the mouse.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/termout.h"

namespace vd {

// The entry used when TERM names a terminal this machine has no entry for: every
// terminal that sets such a name (kitty, alacritty, foot, wezterm) understands it.
constexpr const char* kFallbackTerm = "xterm-256color";

// What the backend takes from terminfo, with xterm's sequences where it says nothing.
struct TermCaps {
    std::string entry;  // the entry read, empty when none could be
    int colors = -1;    // terminfo colors: 0 when the entry names none, -1 without an entry
    std::string smcup = "\x1b[?1049h", rmcup = "\x1b[?1049l";
    std::string civis = "\x1b[?25l", cnorm = "\x1b[?25h";
    std::string smkx, rmkx;
    std::vector<std::pair<std::string, uint16_t>> keys;
    bool rep = false;    // rep in xterm's form: CSI n b repeats the last character
    bool mouse = false;  // the entry says the terminal reports the mouse (kmous or XM)
};

// Reads the entry of `term`, or kFallbackTerm's when `term` has none. False when
// neither can be read (`caps` keeps its defaults then).
bool loadTermCaps(const char* term, TermCaps& caps);

// TERM names a terminal of the xterm family: xterm*, tmux*, screen*, rxvt*, kitty*,
// alacritty*, foot*, wezterm*, vte*, konsole*, gnome*. All of them report the mouse
// and take the bright colour codes, whatever their entry says.
bool xtermFamily(std::string_view term);

// How attributes are shown: fewer than 8 colours in the entry is monochrome; the
// xterm family and entries of 16 colours or more take the bright codes; the rest has
// 8 colours and shows intensity as bold. Without any entry, 16 colours are assumed.
ColorMode colorModeFor(std::string_view term, const TermCaps& caps);

// The mouse reports on a terminal of the xterm family or whose entry says so; never
// with TERM unset or "dumb".
bool mouseFor(std::string_view term, const TermCaps& caps);

// TERM unset (passed as empty) or "dumb": a terminal without any capabilities.
bool dumbTerm(std::string_view term);

// The terminal TERM in the environment names ("" when unset) and its entry (none read
// for a dumb terminal).
struct EnvTerm {
    std::string term;
    TermCaps caps;
};
EnvTerm envTermCaps();

}  // namespace vd
