// The pull-down menus by keys: F9 opens the first one, Left and Right go to the
// neighbouring menu, Up and Down to the enabled item above or below, Enter chooses and
// Esc closes.
#pragma once
#include <cstdint>

#include "shell/core/menus.h"
#include "shell/core/shell.h"

namespace vd {

// What a key does in a pull-down opened by F9, with item `lit` lit (-1 none).
struct MenuKey {
    enum class Kind { none, light, choose, neighbour, close };
    Kind kind = Kind::none;
    int value = 0;  // light, choose: the item; neighbour: -1 left, 1 right
};
MenuKey menuKey(const Menu& menu, int lit, uint16_t key);
// The next enabled item after `from` in `direction` (1 down, -1 up), round the ends;
// from -1 the first (or last) enabled one. -1 when no item is enabled.
int stepItem(const Menu& menu, int from, int direction);
// F9: the menus for the keys, from the first; the chosen item runs as a click on it does.
void menusByKeys(Shell& s);

} // namespace vd
