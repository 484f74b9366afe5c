// The mouse dispatch: activates the window under the pointer, classifies the press and
// acts by the kind of the active window and where in it the pointer is.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/classify.h"
#include "shell/dispatch/dispatch.h"
#include "shell/fileops/fileops.h"
#include "shell/programs/desktopicons.h"
#include "shell/programs/runprogram.h"

namespace vd {

namespace {

// The selection of window `index` copied or moved into window `target` (entry `entry`
// under the pointer, or -1), then cleared. Windows may close meanwhile (a target that
// is gone, a re-read without memory), so the source is found again by its record.
void copyMoveDrop(Shell& s, int index, int target, int entry) {
    const DirWindow* src = s.desk.dirWindows[index].get();
    copyMove(s, index, target, entry);
    for (size_t i = 0; i < s.desk.dirWindows.size(); ++i)
        if (s.desk.dirWindows[i].get() == src) clearSelection(s, static_cast<int>(i));
}

// A selection dragged out of directory window `index` from entry `dragged`, and dropped.
void dragAndDrop(Shell& s, int index, int dragged) {
    DirWindow& src = *s.desk.dirWindows[index];
    FileEntry& e = src.entries[dragged];
    if (isDotEntry(e)) return;
    if (!e.selected) {
        e.selected = true;
        drawEntry(s, index, dragged);
        ++src.selectedCount;
        updateSelection(s, index, dragged);
    }
    dragIndicator(s, index);

    MouseState ms = s.m.mouse();
    WinHandle target = s.kit.windowAt(ms.row, ms.col);
    bool keep = false;
    if (target == s.core.desktopHandle) {
        if (src.selectedCount == 1 && src.entries[dragged].isFile) makeFileIcon(s, index, dragged);
    } else if (target == src.handle) {
        // Copied or moved into a subdirectory of the same window, ".." included.
        int k = entryAt(s, index);
        keep = true;
        if (k >= 0 && k != dragged && !src.entries[k].isFile) copyMoveDrop(s, index, index, k);
    } else if (target != 0) {
        int e2 = findWindow(s, target, lookupDrop);
        int kind = e2 >= 0 ? s.desk.windowList[e2]->kind : 0;
        if (kind == kindDesktopIcon) {
            // One file is handed to the icon's program, by its full path.
            if (src.selectedCount != 1) {
                keep = true;
            } else {
                const int icon = s.desk.windowList[e2]->index;
                s.desk.droppedIcon = static_cast<int16_t>(icon);
                const DesktopIcon& di = *s.desk.desktopIcons[icon];
                const PathParts p = splitPath(src.path);
                runProgram(s, di.iconPath, di.runFile, p.drive + p.dir + src.entries[dragged].name);
            }
        } else if (kind == kindDelIcon) {
            deleteDropped(s, index);
            keep = true;  // cleared there
        } else if (kind == kindDirWindow) {
            int other = s.desk.windowList[e2]->index;
            copyMoveDrop(s, index, other, entryAt(s, other));
            keep = true;  // cleared there
        }
        // A drive icon takes nothing.
    }
    if (!keep) clearSelection(s, index);
}

void dirWindowPress(Shell& s, int index, PressClass press) {
    DirWindow& w = *s.desk.dirWindows[index];
    // Where the button went down decides, wherever the mouse went while it was classified.
    const MouseState& ms = s.core.press;
    int top = w.top, bottom = w.top + w.height + 1, left = w.left, right = w.left + w.width + 1;
    bool click = press != PressClass::Other;
    hideCursor(s, index);  // the mouse takes over from the keys

    if (ms.row == top && ms.col == left) {
        if (click) closeDirWindow(s, w);
    } else if (ms.row == top && ms.col == right) {
        if (click) zoomWindow(s, index);
        else scrollRow(s, index, false);
    } else if (ms.row == top) {
        if (press == PressClass::Hold) moveWindow(s, index);
    } else if (ms.row == bottom && ms.col == right) {
        // Sizing starts from the corner the button went down on, even if the mouse has
        // moved on while the press was classified.
        if (click) {
            s.m.setPointer(ms.row, ms.col);
            sizeWindow(s, index);
        }
        else scrollRow(s, index, true);
    } else if (ms.row == bottom || ms.col == left || ms.col == right) {
        // the rest of the frame does nothing
    } else {
        int entry = entryAtCell(s, index, ms.row, ms.col);
        if (entry < 0) return;
        switch (press) {
        case PressClass::Single:
            pickEntry(s, index, entry);
            break;
        case PressClass::Double:
            waitRelease(s);
            openEntry(s, index, entry);
            break;
        case PressClass::Hold:
            if (s.core.extendFlag) {
                addEntry(s, index, entry);
                // The press ends here: its release must not come back as a second,
                // deselecting click.
                waitRelease(s);
                break;
            }
            [[fallthrough]];
        case PressClass::Other:
            dragAndDrop(s, index, entry);
            break;
        }
    }
}

void desktopIconPress(Shell& s, int entry, PressClass press) {
    int index = s.desk.windowList[entry]->index;
    DesktopIcon& icon = *s.desk.desktopIcons[index];
    if (press == PressClass::Double) {
        waitRelease(s);
        openDesktopIcon(s, index);
        return;
    }
    if (press != PressClass::Hold) return;
    dragIcon(s, entry);
    s.m.hidePointer();
    auto reversed = swapAttr(static_cast<uint8_t>(s.cfg.desktopIconColor));
    s.kit.clear(reversed);
    s.kit.hide();
    MouseState ms = s.m.mouse();
    if (s.kit.windowAt(ms.row, ms.col) == s.desk.delIcon.handle && s.desk.delIcon.handle != 0) {
        removeDesktopIcon(s, entry);
    } else {
        s.kit.unhide(icon.handle);
        s.kit.printCentered(0, reversed, icon.label);
    }
    s.m.showPointer();
}

} // namespace

void mouseDispatch(Shell& s) {
    // The press as the main loop saw it: a quick click may already be released.
    MouseState ms = s.core.press;
    WinHandle w = s.kit.windowAt(ms.row, ms.col);
    if (w == 0 || w == s.core.desktopHandle) return;
    if (w != s.kit.active()) {
        if (ms.buttons != kLeftButton) return;
        s.m.hidePointer();
        setActiveHighlight(s, false);
        s.kit.activate(w);
        setActiveHighlight(s, true);
        int e = findWindow(s, w, lookupActivate);
        if (e >= 0 && s.desk.windowList[e]->kind == kindDirWindow) {
            hideCursor(s, s.desk.windowList[e]->index);  // the mouse takes over from the keys
            waitRelease(s);
            s.m.setPointer(ms.row, ms.col);
            s.m.showPointer();
            return;
        }
        s.m.showPointer();
    }
    PressClass press = classifyPress(s);
    int e = findWindow(s, s.kit.active(), lookupPress);
    if (e < 0) return;
    const WindowEntry& entry = *s.desk.windowList[e];
    switch (entry.kind) {
    case kindDirWindow:
        dirWindowPress(s, entry.index, press);
        break;
    case kindDriveIcon:
        if (press == PressClass::Double)
            openDirWindow(s, s.desk.driveIcons[entry.index]->letter);
        else if (press == PressClass::Hold)
            dragIcon(s, e);
        break;
    case kindDesktopIcon:
        desktopIconPress(s, e, press);
        break;
    case kindDelIcon:
        if (press == PressClass::Hold) dragIcon(s, e);
        break;
    default:
        break;
    }
}

} // namespace vd
