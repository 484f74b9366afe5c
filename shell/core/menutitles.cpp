// The menu titles on the bar, as the desktop's repaint and the start-up draw them.
#include "shell/core/menus.h"

#include "shell/core/shell.h"

namespace vd {

void printMenuTitles(Shell& s) {
    for (const Menu& menu : s.menus.menus)
        s.kit.printScreen(0, menu.column, static_cast<uint8_t>(s.cfg.boxTextColor), menu.title);
}

} // namespace vd
