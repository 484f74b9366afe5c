// The terminal modes a program may leave changed when it ends or dies, and the bytes that
// put them back. Pure: the caller writes the bytes.
#pragma once
#include <string>

namespace vd {

// Puts back what programs commonly change, keeping the screen's contents and the cursor's
// place (no reset of the whole terminal, no clearing): attributes off, replace mode (not
// insert), auto-wrap on, ASCII designated to G0 and G1 with G0 shifted in, normal cursor
// keys and numeric keypad, bracketed paste, focus reports and the UTF-8 and urxvt mouse
// encodings off, the cursor shown, normal (not reverse) video.
inline constexpr char kProgramModesReset[] =
    "\x1b[0m"                 // attributes
    "\x1b[4l"                 // insert mode off
    "\x1b[?7h"                // auto-wrap on
    "\x1b(B\x1b)B\x0f"        // ASCII in G0 and G1, G0 in use
    "\x1b[?1l\x1b>"           // normal cursor keys, numeric keypad
    "\x1b[?2004l"             // bracketed paste
    "\x1b[?1004l"             // focus reports
    "\x1b[?1005l\x1b[?1015l"  // UTF-8 and urxvt mouse encodings
    "\x1b[?25h"               // the cursor shown
    "\x1b[?5l";               // normal video

// Origin mode off and the scrolling region the whole screen, so that absolute positions
// count from the screen's corner again. Both move the cursor to the top left corner.
inline constexpr char kScreenRegionReset[] = "\x1b[?6l\x1b[r";

// Takes the cursor, wherever it stands, to the start of a line of its own on a terminal
// `cols` wide with auto-wrap on: at the start of a line it stays on that line, otherwise
// it goes to the start of the next one. Blanks the cells it passes over: the rest of the
// cursor's line and, on the next line, as many cells as the cursor's column.
std::string freshLine(int cols);

} // namespace vd
