// The menu bar: menu state refreshed from the active window, pull-downs that open while
// the pointer rests on a title, and their items run as key codes through the keyboard
// dispatch.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/persist/persist.h"

namespace vd {

namespace {

constexpr uint8_t kMarkArrow = 0x1A;

// Menus by their place on the bar.
enum : int { kInfo = 0, kFile = 1, kView = 2, kSort = 3, kOptions = 4 };

// The key code each item stands for; 0 for separators and the Info item.
constexpr uint16_t kItemKeys[5][10] = {
    {0},
    {0x5200, 0x3100, 0, 0x0C2D, 0x5300, 0, 0x3200, 0x2100, 0, 0x2D00},
    {0x2E00, 0x1F00, 0x2000, 0, 0x011B},
    {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0, 0x4400},
    {0x1700, 0x1300, 0x1200, 0, 0x1900, 0x4000, 0x4100},
};
constexpr uint16_t kSelectTemplateKey = 0x4400;
constexpr uint16_t kEscKey = 0x011B;

MenuItem& item(Shell& s, int menu, int k) { return s.menus.menus[menu].items[k]; }

void setEnabled(Shell& s, int menu, int k, bool on) { item(s, menu, k).enabled = on ? 1 : 0; }

void setMark(Shell& s, int menu, int k, bool on) {
    std::string& text = item(s, menu, k).text;
    if (!text.empty()) text[0] = on ? static_cast<char>(kMarkArrow) : ' ';
}

bool anyRelation(const Shell& s) { return s.desk.relationCount >= 1; }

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
int menuAtColumn(int col) {
    if (col >= 3 && col <= 8) return kInfo;
    if (col >= 9 && col <= 14) return kFile;
    if (col >= 15 && col <= 20) return kView;
    if (col >= 21 && col <= 26) return kSort;
    if (col >= 27 && col <= 35) return kOptions;
    return -1;
}

} // namespace

void refreshMenus(Shell& s) {
    int e = findWindow(s, s.kit.active(), lookupMenus);
    const WindowEntry* entry = e >= 0 ? s.desk.windowList[e].get() : nullptr;
    int16_t kind = entry ? entry->kind : 0;

    setEnabled(s, kFile, 1, false);  // Show Info
    if (kind == kindDirWindow) {
        const DirWindow& w = *s.desk.dirWindows[entry->index];
        for (int k = 0; k <= 6; ++k) setEnabled(s, kSort, k, k != 5);
        for (int k = 0; k <= 4; ++k) setMark(s, kSort, k, false);
        if (w.sortOrder >= 0 && w.sortOrder <= 4) setMark(s, kSort, w.sortOrder == 0 ? 4 : w.sortOrder - 1, true);

        item(s, kView, 0).text = w.multiColumn == 0 ? "  Multiple Columns  [Alt] C  "
                                                    : "  Single Columns    [Alt] C  ";
        for (int k = 0; k <= 4; ++k) setEnabled(s, kView, k, k != 3);
        setMark(s, kView, 1, showsSize(w.viewType));
        setMark(s, kView, 2, showsDate(w.viewType));

        bool selectedDir = false;
        for (int i = 0; i < w.entryCount && !selectedDir; ++i)
            selectedDir = w.entries[i].selected && !w.entries[i].isFile;
        setEnabled(s, kFile, 1, !selectedDir);
        for (auto [m, k] : {std::pair{kFile, 3}, {kFile, 4}, {kFile, 6}, {kView, 4}}) setEnabled(s, m, k, true);
        setEnabled(s, kOptions, 1, w.selectedCount == 1);
    } else {
        for (int k = 0; k <= 6; ++k) setEnabled(s, kSort, k, false);
        for (int k = 0; k <= 4; ++k) setMark(s, kSort, k, false);
        for (int k = 0; k <= 4; ++k) setEnabled(s, kView, k, false);
        setMark(s, kView, 1, false);
        setMark(s, kView, 2, false);
        for (auto [m, k] : {std::pair{kFile, 3}, {kFile, 4}, {kFile, 6}, {kView, 4}, {kOptions, 1}})
            setEnabled(s, m, k, false);
    }

    bool driveIcon = kind == kindDriveIcon;
    setEnabled(s, kFile, 0, driveIcon);  // Open
    setEnabled(s, kFile, 7, driveIcon);  // Format a Floppy
    if (driveIcon) setEnabled(s, kFile, 1, true);
    setEnabled(s, kOptions, 0, true);  // Install Desktop Icon...: whatever is active

    setEnabled(s, kOptions, 2, anyRelation(s));
    item(s, kOptions, 4).text = s.block->pauseAfterRun != 0 ? "  Pause after File Runs: Y [Alt] P  "
                                                            : "  Pause after File Runs: N [Alt] P  ";
}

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
        escaped = s.m.takeKey(kEscKey);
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
    int menu = menuAtColumn(s.m.mouse().col);
    if (menu != s.menus.escaped) s.menus.escaped = -1;
    if (menu < 0 || menu == s.menus.escaped) return;
    int k = openMenu(s, menu);
    if (k < 0) return;
    if (menu == kInfo) {
        // The About box holds the reserve as the keyboard dispatch does around its key.
        takeBoundary(s);
        aboutBox(s);
        releaseBoundary(s);
        return;
    }
    uint16_t key = kItemKeys[menu][k];
    if (key == 0) return;
    if (key == kSelectTemplateKey) waitRelease(s);
    keyDispatch(s, key);
}

} // namespace vd
