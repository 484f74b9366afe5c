// Drive icons (created from the drives present) and the DEL icon, and opening their
// kit windows when the desktop is drawn.
#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

// Builds only the list of icons; openDriveIcons later gives each its kit window. Hard drives are
// counted from C up to the first letter whose current directory can't be read, so a gap in the
// letters ends the scan.
void createDriveIcons(Shell& s) {
    auto& d = s.desk;
    int count = d.floppyCount;
    std::string dir;
    for (int drive = kDriveC; drive <= kDriveZ && s.dos.getCurrentDir(drive, dir); ++drive) ++count;

    auto fatal = [&s] {
        printStraight(s, "\nNot EVEN enoug RAM to open all the drive icons!!\n\n    Hit a key to exit...");
        s.m.readKey();
        s.block->quit = 1;
        endProcess(s, 0);
    };
    if (!listSlotsAvailable(s, static_cast<size_t>(count))) fatal();
    d.driveIcons.clear();
    d.driveIconCount = static_cast<int16_t>(count);
    for (int j = 0; j < count; ++j) {
        if (!s.m.alloc.take(14)) fatal();
        auto icon = std::make_unique<DriveIcon>();
        // Floppies take letters from A, the rest from C whatever the floppy count: with two
        // floppies, j = 1 gives B and j = 2 gives C.
        icon->letter = static_cast<int16_t>(j < d.floppyCount ? 'A' + j : 'C' + (j - d.floppyCount));
        // Columns run 5, 14, 23 and so on up to 50 for j = 5; later icons all start at column 50
        // too, one over another.
        icon->left = static_cast<int16_t>(j < 6 ? j * 9 + 5 : 50);
        icon->right = static_cast<int16_t>(icon->left + 5);
        // On a 25-row screen the icon covers rows 22 to 24.
        icon->top = static_cast<int16_t>(s.m.screen.rows() - kBottomRows);
        icon->bottom = static_cast<int16_t>(s.m.screen.rows() - 1);
        d.driveIcons.push_back(std::move(icon));
    }
}

void createDelIcon(Shell& s) {
    auto& del = s.desk.delIcon;
    auto attr = static_cast<uint8_t>(s.cfg.delIconColor);
    WinHandle h = s.kit.open(del.row, del.col, del.row + 2, del.col + 4, kBorderNone, attr, attr);
    if (h == 0) {
        kitErrorTest(s);
        // Zero marks the icon as having no window; openDriveIcons tests for it before activating.
        del.handle = 0;
        return;
    }
    del.handle = static_cast<int16_t>(h);
    s.kit.print(0, 0, attr, "\xD1\xD1\xD1\xD1\xD1");
    // The literal is split because D and E are hex digits and would otherwise be read as part of
    // the \xB3 escape.
    s.kit.print(1, 0, attr, "\xB3" "DEL" "\xB3");
    s.kit.print(2, 0, attr, "\xC0\xC1\xC1\xC1\xD9");
    int e = addWindowEntry(s);
    if (e < 0) return;
    auto& entry = *s.desk.windowList[e];
    entry.handle = del.handle;
    entry.kind = kindDelIcon;
    entry.index = 0;
}

void openDriveIcons(Shell& s) {
    auto& d = s.desk;
    auto attr = static_cast<uint8_t>(s.cfg.driveIconColor);
    for (size_t i = 0; i < d.driveIcons.size(); ++i) {
        DriveIcon& icon = *d.driveIcons[i];
        WinHandle h = s.kit.open(icon.top, icon.left, icon.bottom, icon.right, kBorderSingle, attr, attr);
        if (h == 0) {
            // No window for this icon: it stays in the list without a handle.
            kitErrorTest(s);
            continue;
        }
        icon.handle = static_cast<int16_t>(h);
        int e = addWindowEntry(s);
        if (e >= 0) {
            auto& entry = *d.windowList[e];
            entry.handle = icon.handle;
            entry.kind = kindDriveIcon;
            // The position in driveIcons, through which setActiveHighlight and dragIcon get from
            // the entry back to the icon.
            entry.index = static_cast<int16_t>(i);
        }
        std::string text(1, static_cast<char>(icon.letter));
        text += ':';
        s.kit.print(0, 1, attr, text);
    }
    WinHandle target = 0;
    // A -1 in either coordinate means no saved position. Then, or when no window lies at that
    // cell, the DEL icon is chosen, so createDelIcon has to run before this for the fallback to
    // work.
    if (d.activeTop != -1 && d.activeLeft != -1) target = s.kit.windowAt(d.activeTop, d.activeLeft);
    if (target == 0) target = d.delIcon.handle;
    if (target != 0) s.kit.activate(target);
    // Must follow the activation, since the highlight goes to whichever window is active.
    setActiveHighlight(s, true);
}

} // namespace vd
