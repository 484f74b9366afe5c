// The five menus of the menu bar: their places, their items from the command table,
// and the items' state refreshed from the active object.
#include <string>

#include "shell/desktop/desktop.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/menubar.h"

namespace vd {

namespace {

constexpr char kMarkArrow = 0x1A;
constexpr char kSeparator = '=';

struct MenuPlace {
    const char* title;
    int16_t column, right, bottom;
};

constexpr MenuPlace kMenuPlaces[kMenuCount] = {
    {" Info ", 3, 28, 3}, {" File ", 9, 38, 12}, {" View ", 15, 45, 7}, {" Sort ", 21, 50, 9}, {" Options ", 27, 64, 9},
};

} // namespace

void buildMenus(Shell& s) {
    for (int m = 0; m < kMenuCount; ++m) {
        Menu& menu = s.menus.menus[m];
        const MenuPlace& place = kMenuPlaces[m];
        menu.top = 1;
        menu.title = place.title;
        menu.column = place.column;
        menu.right = place.right;
        menu.bottom = place.bottom;
        menu.rows = static_cast<int16_t>(menu.bottom - menu.top);
        // Every item is as wide as the pull-down's interior; a slot no command fills is
        // a separator, and never enabled.
        const auto width = static_cast<size_t>(menu.right - menu.column - 1);
        for (int k = 0; k < kMenuItemSlots; ++k) {
            if (k >= menu.rows - 1) menu.items[k] = MenuItem{};
            else if (const Command* c = commandAt(m, k)) menu.items[k] = MenuItem{c->text, c->dimAtStart ? int16_t{0} : int16_t{1}};
            else menu.items[k] = MenuItem{std::string(width, kSeparator), 0};
        }
    }
}

void refreshMenus(Shell& s) {
    const Target t = activeTarget(s, lookupMenus);
    for (const Command& c : commands()) {
        if (c.menu == kNoMenu) continue;
        MenuItem& item = s.menus.menus[c.menu].items[c.item];
        item.enabled = available(s, c, t) ? 1 : 0;
        if (c.textFor)
            if (const char* text = c.textFor(s, t)) item.text = text;
        if (c.marked && !item.text.empty()) item.text[0] = c.marked(t) ? kMarkArrow : ' ';
    }
}

} // namespace vd
