// The selected-file box of Show Info: name, size, date and time of the one selected
// file of a directory window, and its rename through the name field.
#include <algorithm>
#include <cstring>
#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

constexpr int kFieldRow = 8, kFieldLeft = 39, kFieldRight = 51;  // screen cells at 80x25
constexpr int kFieldPointerCol = 44;  // where the pointer is put on the field
constexpr int kBoxInteriorTop = 4, kBoxInteriorLeft = 24;         // the box's first interior cell
// The long-name view's field: the row under "Filename:", as wide as the box allows.
constexpr int kHostFieldRow = 9, kHostFieldLeft = 25, kHostFieldRight = 53;

struct FileBox {
    WinHandle box = 0, field = 0, save = 0, cancel = 0;
};

// The date text (up to its blanks) and the time text of formatDateTime, the time with a
// blank in front of a one-digit hour.
void splitDateTime(const FileEntry& e, std::string& date, std::string& time) {
    std::string text;
    formatDateTime(DateText::replace, text, e.date, e.time);
    size_t end = std::min(text.find(' '), text.size());
    date = text.substr(0, end);
    time = end + 2 < text.size() ? text.substr(end + 2, 7) : std::string();
}

// A value at column 15, or at 14 when it starts with a blank, so that its first digit
// stands in column 15.
void printValue(Shell& s, int row, const std::string& text) {
    s.kit.print(row, !text.empty() && text[0] == ' ' ? 14 : 15, color(s.cfg.valueColor), text);
}

FileBox openFileBox(Shell& s, const FileEntry& e, const std::string* hostName) {
    const uint8_t text = color(s.cfg.boxTextColor), border = color(s.cfg.dialogBorderColor);
    FileBox b;
    b.box = s.kit.open(boxRect(s, 3, 23, 20, 55), kBorderSingleHorzDoubleVert, text, text);
    s.kit.printCentered(1, color(s.cfg.titleColor), "  Selected File Information  ");
    s.kit.printCentered(2, color(s.cfg.titleColor), "(click on filename to rename)");
    s.kit.print(4, 4, border, "Filename:");
    s.kit.print(6, 4, border, "Size:");
    s.kit.print(8, 4, border, "Date:");
    s.kit.print(10, 4, border, "Time:");
    s.kit.printFormatted(6, 15, color(s.cfg.valueColor), "%-7lld", static_cast<long long>(e.size));
    std::string date, time;
    splitDateTime(e, date, time);
    printValue(s, 8, date);
    printValue(s, 10, time);

    if (hostName) {
        // The 8.3 name where the 8.3 view has its field; the host name in the row below.
        s.kit.print(kFieldRow - kBoxInteriorTop, kFieldLeft - kBoxInteriorLeft, text, e.name);
        b.field = s.kit.open(boxRect(s, kHostFieldRow, kHostFieldLeft, kHostFieldRow, kHostFieldRight), kBorderNone,
                             text, text);
        showHostNameField(s, *hostName);
    } else {
        b.field = s.kit.open(boxRect(s, kFieldRow, kFieldLeft, kFieldRow, kFieldRight), kBorderNone, text, text);
        s.kit.print(0, 0, text, e.name);
    }
    b.save = s.kit.open(boxRect(s, 16, 31, 18, 36), kBorderDoubleHorzSingleVert, border, text);
    s.kit.print(0, 0, text, "Save");
    b.cancel = s.kit.open(boxRect(s, 16, 40, 18, 47), kBorderDoubleHorzSingleVert, border, text);
    s.kit.print(0, 0, text, "Cancel");
    return b;
}

// The name typed into the field as the rename uses it: blanks become "_", at most 8
// characters of name and a dot with 3 of extension; "" when nothing is left.
std::string fieldName(const std::string& typed) {
    std::string name = typed;
    std::replace(name.begin(), name.end(), ' ', '_');
    // A rename stays in the window's directory: a drive or directory typed in front of
    // the name is dropped, so the field shows the name the file will really get.
    PathParts p = splitPath(name);
    if (p.base.size() > 8) p.base.resize(8);
    if (p.ext.size() > 4) p.ext.resize(4);
    return p.base + p.ext;
}

// The name field pressed: the user edits the name, which comes back as the rename
// would use it (the old name again when the field was cleared).
void editField(Shell& s, const FileBox& b, const FileEntry& e, std::string& editName) {
    waitRelease(s);
    s.m.hidePointer();
    s.kit.activate(b.field);
    s.kit.gotoxy(0, 0);
    s.kit.clearKeyAhead();
    s.kit.showCursor(true);
    s.kit.stuffText(editName);
    std::string typed;
    s.kit.input("!UE! FFFFFFFFFFFF", typed);
    kitErrorTest(s);  // an empty result is what counts
    s.kit.showCursor(false);
    s.kit.clearKeyAhead();
    s.kit.clear();
    editName = fieldName(typed);
    if (editName.empty()) editName = e.name;
    s.kit.print(0, 0, color(s.cfg.boxTextColor), editName);
    const Kit::Rect field = boxRect(s, kFieldRow, kFieldPointerCol, kFieldRow, kFieldPointerCol);
    s.m.setPointer(field.top, field.left);
    s.m.showPointer();
}

// Save: 1 when the file has its new name.
int renameEntry(Shell& s, DirWindow& w, FileEntry& e, const std::string& editName) {
    if (editName == e.name) return 0;
    PathParts p = splitPath(w.path);
    const std::string dir = p.drive + p.dir;
    if (!s.dos.rename(dir + e.name, dir + editName)) {
        messageBox(s, "The new file name already exists");
        return 0;
    }
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, editName.data(), std::min(editName.size(), sizeof e.name - 1));
    return 1;
}

// Save in the long-name view: 1 when the file has its new host name. It may be any name
// a Linux file may have; it never replaces another entry.
int renameHostEntry(Shell& s, DirWindow& w, const FileEntry& e, const std::string& newHost) {
    if (newHost == hostNameOf(w, e)) return 0;
    if (newHost.find('/') != std::string::npos || newHost.find('\0') != std::string::npos) {
        messageBox(s, "A file name cannot hold \"/\"");
        return 0;
    }
    PathParts p = splitPath(w.path);
    if (s.dos.renameHost(p.drive + p.dir + e.name, newHost)) return 1;
    messageBox(s, s.dos.lastError() == kErrFileExists ? "The new file name already exists"
                                                      : "The file could not be renamed");
    return 0;
}

// The long-name view after a rename: read again (the table gives the new DOS name), the
// renamed entry the only one selected.
void showRenamedHost(Shell& s, int index, const std::string& newHost) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    if (!readDirectory(s, w, index)) return;
    for (int i = 0; i < w.entryCount; ++i) {
        FileEntry& e = w.entries[static_cast<size_t>(i)];
        if (!e.isFile || hostNameOf(w, e) != newHost) continue;
        e.selected = true;
        w.selectedCount = 1;
        w.selectedBytes = e.size;
        w.lastPicked = i;
        s.m.hidePointer();
        drawEntry(s, index, i);
        showSelection(s, index);
        return;
    }
}

// The window in its sort order again, with the renamed entry the only one selected. The
// disk is not read again.
void showRenamed(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    sortEntries(w.entries, w.entryCount, w.sortOrder);
    int picked = 0;
    while (picked < w.entryCount && !w.entries[static_cast<size_t>(picked)].selected) ++picked;
    layoutWindow(s, index);
    if (picked >= w.entryCount) return;
    FileEntry& e = w.entries[static_cast<size_t>(picked)];
    e.selected = true;
    w.selectedCount = 1;
    w.selectedBytes = e.size;
    drawEntry(s, index, picked);
}

} // namespace

int showFileInfo(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    int k = 0;
    while (k < w.entryCount && !w.entries[static_cast<size_t>(k)].selected) ++k;
    if (k >= w.entryCount) {  // the caller guarantees one; nothing to show without it
        s.m.showPointer();
        takeBoundary(s);
        return 0;
    }
    FileEntry& e = w.entries[static_cast<size_t>(k)];

    // The long-name view shows and edits the host name.
    const bool longNames = w.longNames;
    std::string hostName(hostNameOf(w, e));
    FileBox b = openFileBox(s, e, longNames ? &hostName : nullptr);
    std::string editName = e.name;
    s.m.showPointer();

    uint16_t key = 0;  // the key read last stays until another is read
    bool save = false;
    for (;;) {
        if (s.kit.keyReady()) key = s.kit.readKeyRaw();
        MouseState ms = s.m.mouse();
        WinHandle under = ms.buttons & kLeftButton ? s.kit.windowAt(ms.row, ms.col) : 0;
        const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
        if (under != 0 && under == b.field) {
            if (longNames) editHostName(s, b.field, hostName);
            else editField(s, b, e, editName);
        } else if ((under != 0 && under == b.save) || ch == 'S' || ch == 's') {
            save = true;
            break;
        } else if ((under != 0 && under == b.cancel) || isLetterKey(key, 'C')) {
            break;
        }
        s.m.pump(1);
    }

    int renamed = 0;
    if (save) renamed = longNames ? renameHostEntry(s, w, e, hostName) : renameEntry(s, w, e, editName);
    waitRelease(s);
    s.m.hidePointer();
    for (WinHandle h : {b.cancel, b.save, b.field, b.box}) {
        s.kit.activate(h);
        s.kit.close();
    }
    if (renamed && longNames) showRenamedHost(s, index, hostName);
    else if (renamed) showRenamed(s, index);
    takeBoundary(s);
    s.m.showPointer();
    return 1;
}

} // namespace vd
