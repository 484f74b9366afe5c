// The menu bar: pull-downs that open while the pointer rests on a title, and their
// items run as their commands.
#include "shell/core/core.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/dispatch.h"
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

// A chosen item runs as its key does, through the keyboard dispatch, which looks at the
// active object again. An item without a key needs nothing: it runs at once, holding
// the reserve as a key's command does.
void runMenuItem(Shell& s, const Command& c) {
    if (c.key == 0) {
        takeBoundary(s);
        c.run(s, Target{});
        releaseBoundary(s);
        return;
    }
    if (c.afterRelease) waitRelease(s);
    keyDispatch(s, c.key);
}

} // namespace

int openMenu(Shell& s, int menuIndex) {
    Menu& menu = s.menus.menus[menuIndex];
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
        return -1;
    }
    menu.handle = static_cast<int16_t>(h);
    const int itemCount = menu.rows - 1;
    for (int k = 0; k < itemCount; ++k)
        printItem(s, menu, k, menu.items[k].enabled ? textAttr : color(s.cfg.valueColor));

    s.m.showPointer();
    MouseState ms = s.m.mouse();
    int lit = -1;       // the highlighted item
    bool armed = true;  // whether leaving the items must still clear the highlight
    auto unlight = [&] {
        if (lit >= 0 && menu.items[lit].enabled) printItem(s, menu, lit, textAttr);
    };
    // Esc closes the menu and is used up; other keys wait for the menu to close.
    bool escaped = false;
    auto pass = [&] {
        s.m.pump(1);
        ms = s.m.mouse();
        idleRoutine(s);
        escaped = s.m.takeKey(keys::Esc);
    };
    auto leaveByEsc = [&] {
        closeMenu(s, menu);
        if (ms.row == 0) s.menus.escaped = static_cast<int16_t>(menuIndex);
        return -1;
    };

    for (;;) {
        while (ms.row != 0) {
            if (escaped) return leaveByEsc();
            bool inside = menu.column < ms.col && ms.col < menu.right && menu.top < ms.row && ms.row < menu.bottom;
            if (ms.buttons == kLeftButton) {
                closeMenu(s, menu);
                waitRelease(s);
                if (!inside) return -1;
                int k = ms.row - 2;
                return menu.items[k].enabled ? k : -1;
            }
            if (inside) {
                int k = ms.row - 2;
                if (k != lit) {
                    unlight();
                    lit = k;
                    armed = true;
                    if (menu.items[k].enabled) printItem(s, menu, k, lightAttr);
                }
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
        if (ms.row == 0 &&
            (ms.col < menu.column || ms.col >= menu.column + static_cast<int>(menu.title.size()))) {
            closeMenu(s, menu);
            return -1;
        }
    }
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
