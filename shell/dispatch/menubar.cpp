// The menu bar: pull-downs that open while the pointer rests on a title or by F9 for
// the keys, and their items run as their commands.
#include "shell/core/core.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/keymenu.h"
#include "shell/dispatch/menubar.h"

namespace vd {

namespace {

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

void closeMenu(Shell& s, Menu& menu) {
    s.m.hidePointer();
    s.kit.activate(menu.handle);
    s.kit.close();
    menu.handle = 0;
    s.kit.printScreen(0, menu.column, color(s.cfg.boxTextColor), menu.title);
    s.m.showPointer();
}

// Reprints item k of the open pull-down (the active kit window) in `attr`.
void printItem(Shell& s, const Menu& menu, int k, uint8_t attr) {
    s.kit.print(k, 0, attr, menu.items[k].text);
}

// The menu whose title covers column `col` of row 0, or -1.
int menuAtColumn(const Shell& s, int col) {
    for (int m = 0; m < kMenuCount; ++m) {
        const Menu& menu = s.menus.menus[m];
        if (col >= menu.column && col < menu.column + static_cast<int>(menu.title.size())) return m;
    }
    return -1;
}

enum class Opener { pointer, keys };

// The pull-down of `menu` drawn as its title opens it: the title lit, the items below,
// dimmed where disabled. False when its window could not be opened.
bool drawMenu(Shell& s, Menu& menu) {
    const uint8_t textAttr = color(s.cfg.boxTextColor);
    const uint8_t lightAttr = color(s.cfg.titleColor);
    refreshMenus(s);
    s.m.hidePointer();
    s.kit.printScreen(0, menu.column, lightAttr, menu.title);

    WinHandle h = s.kit.open(menu.top, menu.column, menu.bottom, menu.right, kBorderSingle,
                             color(s.cfg.boxBorderColor), textAttr);
    if (h == 0) {
        s.kit.printScreen(0, menu.column, textAttr, menu.title);
        s.m.showPointer();
        return false;
    }
    menu.handle = static_cast<int16_t>(h);
    const int itemCount = menu.rows - 1;
    for (int k = 0; k < itemCount; ++k)
        printItem(s, menu, k, menu.items[k].enabled ? textAttr : color(s.cfg.valueColor));
    s.m.showPointer();
    return true;
}

// An open pull-down until it is left. Opened by the pointer, the pointer lights and
// chooses its items and Esc closes it; other keys wait for it to close. Opened for the
// keys, they move the light and choose, and the pointer takes part once it has moved
// (a press at once), as in a menu it opened.
MenuExit trackMenu(Shell& s, int menuIndex, Opener opener) {
    Menu& menu = s.menus.menus[menuIndex];
    const uint8_t textAttr = color(s.cfg.boxTextColor);
    const uint8_t lightAttr = color(s.cfg.titleColor);
    if (!drawMenu(s, menu)) return {};

    const bool byKeys = opener == Opener::keys;
    MouseState ms = s.m.mouse();
    const int startRow = ms.row, startCol = ms.col;
    bool pointing = !byKeys;
    int lit = -1;       // the highlighted item
    bool armed = true;  // whether leaving the items must still clear the highlight
    auto unlight = [&] {
        if (lit >= 0 && menu.items[lit].enabled) printItem(s, menu, lit, textAttr);
    };
    auto light = [&](int k) {
        unlight();
        lit = k;
        armed = true;
        if (k >= 0 && menu.items[k].enabled) printItem(s, menu, k, lightAttr);
    };
    if (byKeys) {
        s.m.hidePointer();
        light(stepItem(menu, -1, 1));
        s.m.showPointer();
    }
    bool escaped = false;
    MenuKey key;
    auto pass = [&] {
        s.m.pump(1);
        ms = s.m.mouse();
        idleRoutine(s);
        if (!byKeys) {
            escaped = s.m.takeKey(keys::Esc);
            return;
        }
        pointing = pointing || ms.row != startRow || ms.col != startCol;
        key = s.kit.keyReady() ? menuKey(menu, lit, s.kit.readKeyRaw()) : MenuKey{};
        escaped = key.kind == MenuKey::Kind::close;
    };
    // Esc closes the menu and is used up. Resting on a title, its menu does not open
    // again until the pointer has left it.
    auto leaveByEsc = [&] {
        closeMenu(s, menu);
        if (ms.row == 0) s.menus.escaped = static_cast<int16_t>(byKeys ? menuAtColumn(s, ms.col) : menuIndex);
        return MenuExit{};
    };
    // The other keys of a menu opened for them; false when the menu stays open.
    MenuExit left;
    auto keyLeaves = [&] {
        switch (key.kind) {
        case MenuKey::Kind::light:
            s.m.hidePointer();
            light(key.value);
            s.m.showPointer();
            break;
        case MenuKey::Kind::choose:
            closeMenu(s, menu);
            left = {key.value, 0};
            return true;
        case MenuKey::Kind::neighbour:
            closeMenu(s, menu);
            left = {-1, key.value};
            return true;
        default:
            break;
        }
        key = {};
        return false;
    };

    for (;;) {
        while (ms.row != 0 || !pointing) {
            if (escaped) return leaveByEsc();
            if (keyLeaves()) return left;
            bool inside = menu.column < ms.col && ms.col < menu.right && menu.top < ms.row && ms.row < menu.bottom;
            if (ms.buttons == kLeftButton) {
                closeMenu(s, menu);
                waitRelease(s);
                if (!inside) return {};
                int k = ms.row - 2;
                return {menu.items[k].enabled ? k : -1, 0};
            }
            if (!pointing) {
                // the pointer has not moved since the keys opened the menu
            } else if (inside) {
                if (int k = ms.row - 2; k != lit) light(k);
            } else if (armed) {
                unlight();
                lit = -1;
                armed = false;
            }
            pass();
        }
        // On the bar: leaving the title's columns along the bar closes the menu. A reading
        // that has already left the bar goes back to tracking the pull-down, so a quick
        // diagonal move from the title into the menu keeps it open.
        pass();
        if (escaped) return leaveByEsc();
        if (keyLeaves()) return left;
        if (ms.row == 0 &&
            (ms.col < menu.column || ms.col >= menu.column + static_cast<int>(menu.title.size()))) {
            closeMenu(s, menu);
            return {};
        }
    }
}

} // namespace

int openMenu(Shell& s, int menuIndex) { return trackMenu(s, menuIndex, Opener::pointer).item; }

MenuExit openMenuForKeys(Shell& s, int menuIndex) { return trackMenu(s, menuIndex, Opener::keys); }

void runMenuItem(Shell& s, const Command& c) {
    // A chosen item runs as its key does, through the keyboard dispatch, which looks at
    // the active object again. An item without a key needs nothing: it runs at once,
    // holding the reserve as a key's command does.
    if (c.key == 0) {
        takeBoundary(s);
        c.run(s, Target{});
        releaseBoundary(s);
        return;
    }
    if (c.afterRelease) waitRelease(s);
    keyDispatch(s, c.key);
}

void handleMenuBar(Shell& s) {
    int menu = menuAtColumn(s, s.m.mouse().col);
    if (menu != s.menus.escaped) s.menus.escaped = -1;
    if (menu < 0 || menu == s.menus.escaped) return;
    int k = openMenu(s, menu);
    if (k < 0) return;
    if (const Command* c = commandAt(menu, k)) runMenuItem(s, *c);
}

} // namespace vd
