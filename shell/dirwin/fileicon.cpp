// Turning a file dragged out of a directory window onto the empty desktop into a
// desktop icon.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {
constexpr size_t kIconRecordBytes = 150;
}

void makeFileIcon(Shell& s, int index, int entry) {
    Desktop& d = s.desk;
    DirWindow& w = *d.dirWindows[index];
    FileEntry& e = w.entries[entry];

    if (!s.m.alloc.take(kIconRecordBytes)) {
        messageBox(s, "Not enough RAM for file icon slot");
        return;
    }
    auto icon = std::make_unique<DesktopIcon>();

    // The icon's top-left cell is the pointer's, kept on the desktop and on screen.
    MouseState ms = s.m.mouse();
    int row = std::clamp(ms.row, 1, s.m.screen.rows() - 1);
    int col = std::clamp(ms.col, 0, s.m.screen.cols() - kIconWidth);

    s.m.hidePointer();
    auto attr = iconAttr(s, false);
    WinHandle h = s.kit.open(row, col, row, col + kIconWidth - 1, kBorderNone, 0, attr);
    if (h == 0) {
        kitErrorTest(s);
        s.m.showPointer();
        messageBox(s, "Not enough RAM to open file icon window");
        return;
    }
    icon->label = e.name;
    icon->runFile = e.name;
    icon->left = static_cast<int16_t>(col);
    icon->top = static_cast<int16_t>(row);
    icon->iconPath = w.path;
    icon->active = false;
    icon->pause = s.block ? s.block->pauseAfterRun : 0;
    icon->handle = static_cast<int16_t>(h);
    drawIconLabel(s, *icon, false);

    ++d.desktopIconCount;
    if (!listSlotsAvailable(s, static_cast<size_t>(d.desktopIconCount))) {
        --d.desktopIconCount;
        s.m.showPointer();
        messageBox(s, "*** Wow man, no RAM *** - Can't allocate array");
        s.kit.close();  // the icon's window, still the active one
        kitErrorTest(s);
        return;
    }
    d.desktopIcons.push_back(std::move(icon));

    int we = addWindowEntry(s);
    if (we < 0) {
        --d.desktopIconCount;
        d.desktopIcons.pop_back();
        listSlotsAvailable(s, static_cast<size_t>(d.desktopIconCount));  // shrinking back
        s.m.showPointer();
        messageBox(s, "No free memory for file icon");
        s.kit.close();
        kitErrorTest(s);
        return;
    }
    WindowEntry& reg = *d.windowList[we];
    reg.kind = kindDesktopIcon;
    reg.index = static_cast<int16_t>(d.desktopIconCount - 1);
    reg.handle = static_cast<int16_t>(h);

    // Back to the source window: the file now on the desktop is no longer selected.
    s.kit.activate(w.handle);
    kitErrorTest(s);
    if (e.selected) {
        e.selected = false;
        drawEntry(s, index, entry);
        if (w.lastPicked == entry) w.lastPicked = -1;
        --w.selectedCount;
        updateSelection(s, index, entry);
    }
    s.m.showPointer();
}

} // namespace vd
