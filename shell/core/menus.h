// The menu bar's state: five menus of up to ten items each.
#pragma once
#include <cstdint>
#include <string>

namespace vd {

struct MenuItem {
    std::string text;       // a separator is a row of "="
    int16_t enabled = 1;
};

struct Menu {
    std::string title;
    int16_t column = 0, top = 1, right = 0, bottom = 0;
    MenuItem items[10];
    int16_t handle = 0;
    int16_t rows = 0;       // bottom - top: items plus one
};

struct MenuState {
    Menu menus[5];
    // The menu Esc closed while the pointer rested on its title: it does not open again
    // until the pointer has left that title. -1 for none.
    int16_t escaped = -1;
};

struct Shell;
void printMenuTitles(Shell& s);   // the five titles on row 0 in boxTextColor

} // namespace vd
