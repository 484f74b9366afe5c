// The menu bar: pull-downs built from the command table, their enabled flags, marks and
// toggled texts refreshed from the active object, opened while the pointer rests on a
// title.
#pragma once
#include "shell/core/shell.h"

namespace vd {

// Fills the menus from the command table at start-up.
void buildMenus(Shell& s);
// The enabled flags, marks and toggled texts by the active object.
void refreshMenus(Shell& s);
// The pointer is on row 0: opens the menu under it, if any, and runs the chosen item.
void handleMenuBar(Shell& s);
// The index of the chosen item, or -1 when the menu was left without a choice.
int openMenu(Shell& s, int menu);

} // namespace vd
