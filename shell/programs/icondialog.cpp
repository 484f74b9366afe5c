// The icon dialog (Alt-I): works on the active window. A desktop icon offers its
// properties form and Delete, a drive icon a new letter and Delete; any other window
// installs a new drive icon.
#include <string>

#include "shell/core/dialog.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {

enum Choice { kChoiceCancel, kChoiceEdit, kChoiceDelete };

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

// A button of the dialog: rows 5-7, double top and bottom lines, its text at `col`.
WinHandle openButton(Shell& s, int left, int right, int col, const char* text) {
    WinHandle h = s.kit.open(boxRect(s, 5, left, 7, right), kBorderDoubleHorzSingleVert, color(s.cfg.dialogBorderColor),
                             color(s.cfg.boxTextColor));
    s.kit.print(0, col, color(s.cfg.boxTextColor), text);
    return h;
}

// Waits for a button under the left button or its letter (the key read last decides
// first); `del` is 0 when there is no Delete button, whose letter still ends the wait.
Choice waitForChoice(Shell& s, WinHandle cancel, WinHandle edit, WinHandle del) {
    s.m.forcePointer(true);
    uint16_t key = 0;
    Choice choice;
    for (;;) {
        if (s.kit.keyReady()) key = s.kit.readKeyRaw();
        if (key == keyCodeForChar('C') || key == keyCodeForChar('c')) { choice = kChoiceCancel; break; }
        if (key == keyCodeForChar('E') || key == keyCodeForChar('e')) { choice = kChoiceEdit; break; }
        if (key == keyCodeForChar('D') || key == keyCodeForChar('d')) { choice = kChoiceDelete; break; }
        MouseState ms = s.m.mouse();
        if (ms.buttons & kLeftButton) {
            WinHandle under = s.kit.windowAt(ms.row, ms.col);
            if (under == cancel) { choice = kChoiceCancel; break; }
            if (under == edit) { choice = kChoiceEdit; break; }
            if (del != 0 && under == del) { choice = kChoiceDelete; break; }
        }
        s.m.pump(1);
    }
    s.m.forcePointer(false);
    return choice;
}

} // namespace

int iconDialog(Shell& s) {
    s.kit.escEnabled = false;
    const int entry = findWindow(s, s.kit.active(), lookupIconDialog);
    const WindowEntry* we = entry >= 0 ? s.desk.windowList[entry].get() : nullptr;
    const int kind = we ? we->kind : 0;
    const int index = we ? we->index : -1;

    bool editMode = true;
    std::string label, type = "DRIVE";
    if (kind == kindDriveIcon) {
        label = std::string(1, static_cast<char>(s.desk.driveIcons[index]->letter));
    } else if (kind == kindDesktopIcon) {
        label = s.desk.desktopIcons[index]->label;
        type = "FILE ICON";
    } else {
        editMode = false;
        label = " ";
    }

    releaseBoundary(s);
    s.m.hidePointer();
    s.kit.open(boxRect(s, 0, 22, 8, 61), kBorderSingleHorzDoubleVert, color(s.cfg.dialogBorderColor), color(s.cfg.boxTextColor));
    s.kit.print(1, 8, color(s.cfg.titleColor), "Label:");
    s.kit.print(1, 16, color(s.cfg.boxTextColor), label);
    s.kit.print(2, 8, color(s.cfg.titleColor), "Type:");
    s.kit.print(2, 16, color(s.cfg.boxTextColor), type);
    s.kit.title(editMode ? "Edit Icon" : "Install Icon", kTitleCenter, color(s.cfg.boxTextColor));
    WinHandle del = editMode ? openButton(s, 49, 56, 0, "Delete") : 0;
    WinHandle cancel = openButton(s, 27, 34, 0, "Cancel");
    WinHandle edit = openButton(s, 38, 45, 1, "Edit");
    s.m.showPointer();

    Choice choice = waitForChoice(s, cancel, edit, del);
    closeWindows(s, editMode ? 3 : 2);  // the buttons; the dialog's window stays

    if (choice == kChoiceEdit) {
        waitRelease(s);
        if (kind == kindDesktopIcon) editIcon(s, index, "FILE ICON");
        else if (kind == kindDriveIcon) changeDriveIcon(s, index);
        else installDriveIcon(s);
    } else if (choice == kChoiceDelete && editMode) {
        deleteIcon(s, entry);
    } else {
        // Cancel, and D in Install mode, where there is nothing to delete.
        closeWindows(s, 1);
    }

    waitRelease(s);
    takeBoundary(s);
    s.kit.escEnabled = true;
    return 1;
}

} // namespace vd
