// The top of the shell: start-up, the main loop, and the dispatch of presses, wheel
// turns and keys to the desktop's objects and commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/shell.h"

namespace vd {

// Builds the screen and the desktop in their fixed order (the start check is done).
void startShell(Shell& s);
// One pass of the main loop; the loop itself never returns.
void mainLoopPass(Shell& s);
[[noreturn]] void mainLoop(Shell& s);

// Passed to keyDispatch for the key waiting on the keyboard: it reads the key itself.
constexpr uint16_t kReadKey = 0x7D00;
// Runs the command of `key` on the active object when it is available; keys typed
// while it ran are dropped. Always 1.
int keyDispatch(Shell& s, uint16_t key);
// What a double click does on entry `entry` of directory window `index`: enter the
// directory (".." leaves it), or run the file (a document through its relation).
void openEntry(Shell& s, int index, int entry);
// What a double click does on desktop icon `index`: runs its program.
void openDesktopIcon(Shell& s, int index);
// Alt-H: every key with what it does, from the command table; any key closes it.
void keyHelpBox(Shell& s);
// The key-help box's lines, "key  what it does", in table order.
std::vector<std::string> keyHelpLines();

// The press the main loop saw (core.press) on the window under the pointer.
void mouseDispatch(Shell& s);
// Wheel notches turned with the pointer at `ms` (down positive): the directory window
// under it scrolls; anywhere else nothing happens.
void wheelScroll(Shell& s, const MouseState& ms, int notches);

} // namespace vd
