// The pull-down menus by keys. The keys only move between the menus and their items; a
// pull-down is drawn, tracked and closed by the menu bar's own code, and a chosen item
// runs as a click on it does.
#include "shell/dispatch/keymenu.h"

#include "shell/core/core.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/menubar.h"

namespace vd {

int stepItem(const Menu& menu, int from, int direction) {
    const int count = menu.rows - 1;
    if (count <= 0) return -1;
    // From none, the first step lands on the first (or the last) item.
    const int start = from >= 0 ? from : (direction > 0 ? count - 1 : 0);
    for (int n = 1; n <= count; ++n) {
        const int k = ((start + direction * n) % count + count) % count;
        if (menu.items[k].enabled) return k;
    }
    return -1;
}

MenuKey menuKey(const Menu& menu, int lit, uint16_t key) {
    using Kind = MenuKey::Kind;
    switch (key) {
    case keys::Esc:
        return {Kind::close};
    case keys::Left:
        return {Kind::neighbour, -1};
    case keys::Right:
        return {Kind::neighbour, 1};
    case keys::Up:
    case keys::Down: {
        const int k = stepItem(menu, lit, key == keys::Down ? 1 : -1);
        if (k < 0 || k == lit) return {};
        return {Kind::light, k};
    }
    case keys::Enter:
        if (lit < 0 || !menu.items[lit].enabled) return {};
        return {Kind::choose, lit};
    default:
        return {};
    }
}

void menusByKeys(Shell& s) {
    // As from the bar, the menus are open without the reserve; the chosen item's command
    // takes it again.
    releaseBoundary(s);
    int menu = kInfoMenu;
    for (;;) {
        const MenuExit exit = openMenuForKeys(s, menu);
        if (exit.step != 0) {
            menu = (menu + exit.step + kMenuCount) % kMenuCount;
            continue;
        }
        if (exit.item < 0) return;
        if (const Command* c = commandAt(menu, exit.item)) runMenuItem(s, *c);
        return;
    }
}

} // namespace vd
