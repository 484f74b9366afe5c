// The menu bar's state: five menus of up to ten items each, as the command table built
// them and the last refresh left them.
#pragma once
#include <cstdint>
#include <string>

namespace vd {

// The menus by their place on the bar.
enum MenuId : int8_t { kNoMenu = -1, kInfoMenu, kFileMenu, kViewMenu, kSortMenu, kOptionsMenu, kMenuCount };

constexpr int kMenuItemSlots = 10;

struct MenuItem {
    std::string text;       // a separator is a row of "="
    int16_t enabled = 1;
};

struct Menu {
    std::string title;
    int16_t column = 0, top = 1, right = 0, bottom = 0;
    MenuItem items[kMenuItemSlots];
    int16_t handle = 0;
    int16_t rows = 0;       // bottom - top: items plus one
};

struct MenuState {
    Menu menus[kMenuCount];
    // The menu Esc closed while the pointer rested on its title: it does not open again
    // until the pointer has left that title. -1 for none.
    int16_t escaped = -1;
};

struct Shell;
void printMenuTitles(Shell& s);   // the five titles on row 0 in boxTextColor

} // namespace vd
