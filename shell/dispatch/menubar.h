// The menu bar: pull-downs built from the command table, their enabled flags, marks and
// toggled texts refreshed from the active object, opened while the pointer rests on a
// title or by F9 for the keys.
#pragma once
#include "shell/core/shell.h"

namespace vd {

struct Command;  // shell/dispatch/commands.h

// Fills the menus from the command table at start-up.
void buildMenus(Shell& s);
// The enabled flags, marks and toggled texts by the active object.
void refreshMenus(Shell& s);
// The pointer is on row 0: opens the menu under it, if any, and runs the chosen item.
void handleMenuBar(Shell& s);
// The index of the chosen item, or -1 when the menu was left without a choice.
int openMenu(Shell& s, int menu);

// How a pull-down opened for the keys was left: the item chosen (-1 none), and the step
// to the neighbouring menu Left or Right asked for (0 none).
struct MenuExit {
    int item = -1;
    int step = 0;
};
// Opens `menu` for the keys, its first enabled item lit: Up, Down, Left, Right, Enter
// and Esc work in it, and the pointer once it has moved or pressed, as in a menu it
// opened.
MenuExit openMenuForKeys(Shell& s, int menu);
// A chosen item runs as its key does, or at once when it has none.
void runMenuItem(Shell& s, const Command& c);

} // namespace vd
