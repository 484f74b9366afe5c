// Installing a drive icon for a letter typed in the icon dialog: a new icon after the
// others on rows 22-24, its left column equal to its index.
#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {
constexpr size_t kDriveIconBytes = 14;
}

int installDriveIcon(Shell& s) {
    Desktop& d = s.desk;
    int letter = readDriveLetter(s, 0);
    closeWindows(s, 1);  // the dialog
    if (letter <= 0) {
        s.m.showPointer();
        return 1;
    }

    int e = addWindowEntry(s);
    if (e < 0) {
        s.m.showPointer();
        messageBox(s, "Maximum number of windows exceeded!");
        return 0;
    }
    takeBoundary(s);
    if (!s.m.alloc.take(kDriveIconBytes)) {
        releaseBoundary(s);
        s.m.showPointer();
        messageBox(s, "Not enough free RAM available for drive icon slot");
        removeWindowEntry(s, e);
        return 0;
    }
    auto icon = std::make_unique<DriveIcon>();
    const int n = d.driveIconCount;
    icon->letter = static_cast<int16_t>(letter);
    icon->left = static_cast<int16_t>(n);
    icon->right = static_cast<int16_t>(n + 5);
    icon->top = static_cast<int16_t>(s.m.screen.rows() - kBottomRows);
    icon->bottom = static_cast<int16_t>(s.m.screen.rows() - 1);

    setActiveHighlight(s, false);
    const auto attr = static_cast<uint8_t>(s.cfg.driveIconColor);
    WinHandle h = s.kit.open(icon->top, icon->left, icon->bottom, icon->right, kBorderSingle, attr, attr);
    if (h == 0) {
        // Out of memory, or past the screen's right edge.
        kitErrorTest(s);
        removeWindowEntry(s, e);
        messageBox(s, "Could not open a drive icon - Not enough RAM");
        setActiveHighlight(s, true);
        s.m.showPointer();
        return 0;
    }
    icon->handle = static_cast<int16_t>(h);

    if (!listSlotsAvailable(s, static_cast<size_t>(n + 1))) {
        removeWindowEntry(s, e);
        s.m.showPointer();
        messageBox(s, "Not enough free RAM available for the drive icon");
        s.kit.close();  // the icon's window, still the active one
        kitErrorTest(s);
        setActiveHighlight(s, true);
        return 0;
    }
    d.driveIcons.push_back(std::move(icon));
    d.driveIconCount = static_cast<int16_t>(n + 1);
    WindowEntry& entry = *d.windowList[e];
    entry.index = static_cast<int16_t>(n);
    entry.kind = kindDriveIcon;
    entry.handle = static_cast<int16_t>(h);
    s.kit.print(0, 1, attr, std::string(1, static_cast<char>(letter)) + ":");
    setActiveHighlight(s, true);
    releaseBoundary(s);
    s.m.showPointer();
    return 1;
}

} // namespace vd
