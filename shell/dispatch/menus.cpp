// The five menus of the menu bar: their texts and places.
#include "shell/dispatch/menubar.h"

namespace vd {

namespace {

struct MenuDef {
    const char* title;
    int16_t column, right, bottom;
    std::initializer_list<const char*> items;
};

const MenuDef kMenuDefs[5] = {
    {" Info ", 3, 28, 3, {"      Talk to me!       "}},
    {" File ", 9, 38, 12,
     {"  Open             [Ins]    ", "  Show Info        [Alt] N  ", "============================",
      "  Close Directory  [-]      ", "  Close Window     [Del]    ", "============================",
      "  Make a Directory [Alt] M  ", "  Format a Floppy  [Alt] F  ", "============================",
      "  Quit the Vardeck [Alt] X  "}},
    {" View ", 15, 45, 7,
     {"  Single Columns    [Alt] C  ", "  Show Size         [Alt] S  ", "  Show Date         [Alt] D  ",
      "=============================", "  Update Window     [ESC]    "}},
    {" Sort ", 21, 50, 9,
     {"  Sort By Name         F1   ", "  Sort by Date         F2   ", "  Sort by Size         F3   ",
      "  Sort by Type         F4   ", "  No Sort              F5   ", "============================",
      "  Select Template      F10  "}},
    {" Options ", 27, 64, 9,
     {"  Install Desktop Icon...  [Alt] I  ", "  Establish Relation...    [Alt] R  ",
      "  Edit Relations...        [Alt] E  ", "====================================",
      "  Pause after File Runs    [Alt] P  ", "  Set Preferences...       F6       ",
      "  Save Desktop             F7       "}},
};

} // namespace

void buildMenus(Shell& s) {
    for (int m = 0; m < 5; ++m) {
        Menu& menu = s.menus.menus[m];
        const MenuDef& def = kMenuDefs[m];
        menu.top = 1;
        menu.title = def.title;
        menu.column = def.column;
        menu.right = def.right;
        menu.bottom = def.bottom;
        menu.rows = static_cast<int16_t>(menu.bottom - menu.top);
        int k = 0;
        for (const char* text : def.items) menu.items[k++] = MenuItem{text, 1};
        for (; k < 10; ++k) menu.items[k] = MenuItem{};
    }
    // Separators and "Establish Relation..." start disabled.
    for (auto [m, k] : {std::pair{1, 2}, {1, 5}, {1, 8}, {2, 3}, {3, 5}, {4, 3}, {4, 1}})
        s.menus.menus[m].items[k].enabled = 0;
}

} // namespace vd
