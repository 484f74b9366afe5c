// The desktop's objects: the window registry and one list per kind of window.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace vd {

struct DirListing;  // platform/dos.h

enum WindowKind : int16_t {
    kindDirWindow = 1,
    kindDriveIcon = 2,
    kindDesktopIcon = 3,
    kindDelIcon = 4,
};

struct WindowEntry {
    int16_t handle = 0;
    int16_t kind = 0;
    int16_t index = 0;
};

struct DriveIcon {
    int16_t letter = 'C';
    int16_t left = 0, top = 22, right = 5, bottom = 24;
    int16_t handle = 0;
    bool active = false;
};

struct FileEntry {
    bool isFile = true;
    bool selected = false;
    char name[13] = {};
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t hostAt = 0;    // long-name view: where its host name starts in the window's hostNames
    int64_t size = 0;       // 64-bit on this platform
};
static_assert(sizeof(FileEntry) == 32, "the host name's place fits where the record had room");

// A directory window without a keyboard cursor on one of its entries.
constexpr int32_t kNoCursor = -1;

struct DirWindow {
    std::string path;       // "C:\DOS\*.EXE", at most 80 characters
    int16_t sortOrder = 1;
    int16_t viewType = 0;
    int16_t multiColumn = 1;
    int16_t left = 6, top = 5, height = 12, width = 27;
    int16_t columns = 0, columnWidth = 12;
    int32_t firstShown = 0;
    std::vector<FileEntry> entries;   // capacity tracked in `allocated`
    size_t allocated = 0;             // records the array has room for
    int16_t dirColor = 0x0F, fileColor = 0x01, backColor = 0x30, selectColor = 0x40;
    int32_t entryCount = 0;
    int16_t handle = -1;
    bool active = false;
    int32_t selectedCount = 0;
    int32_t lastPicked = -1;
    int32_t cursor = kNoCursor;       // the keyboard cursor's entry; shown only once a key moved it
    int64_t selectedBytes = 0;        // 64-bit on this platform
    // The long-name view: entries show their host names. Their names are read with the
    // entries, NUL-terminated one after another (FileEntry::hostAt); empty in the 8.3 view.
    bool longNames = false;
    std::string hostNames;
    // The DOS layer's hold on the names `entries` show: while kept, each keeps naming
    // its entry (or nothing), never another one.
    std::shared_ptr<DirListing> listing;
};

// The kit window of a directory window: its interior with the border around it.
inline Kit::Rect frameOf(const DirWindow& w) { return {w.top, w.left, w.top + w.height + 1, w.left + w.width + 1}; }
// The place and interior size of a directory window whose kit window is at `frame`.
inline void setFrame(DirWindow& w, const Kit::Rect& frame) {
    w.top = static_cast<int16_t>(frame.top);
    w.left = static_cast<int16_t>(frame.left);
    w.height = static_cast<int16_t>(frame.bottom - frame.top - 1);
    w.width = static_cast<int16_t>(frame.right - frame.left - 1);
}

struct DesktopIcon {
    std::string label;      // at most 14 characters shown
    std::string runFile;    // at most 40 characters
    int16_t left = 0, top = 0;
    std::string iconPath;   // at most 79 characters
    bool active = false;
    int16_t handle = 0;
    int16_t pause = 0;
};

// A relation binds up to two extensions to a program: a document with one of them runs
// the program with the document's path.
struct Relation {
    std::string extension1;   // ".TXT" (dot and at most three characters), "" or a lone "."
    std::string extension2;
    std::string programName;  // the program's 8.3 name, "EDIT.COM"
    std::string programPath;  // the window path it was chosen in, "C:\EDIT\*.*"
    int16_t pause = 0;        // 1: the pause prompt after a run through this relation
};

struct DelIcon {
    int16_t handle = 0;     // 0 when it could not be opened
    int16_t row = 22, col = 61;
    bool highlight = false;
};

struct ZoomState {
    bool zoomed = false;
    int16_t left = 0, top = 0, width = 0, height = 0;
};

// One per run of the shell. Lists hold separately allocated records; their growth and
// shrinking go through the allocation point one slot at a time.
struct Desktop {
    std::vector<std::unique_ptr<WindowEntry>> windowList;
    std::vector<std::unique_ptr<DirWindow>> dirWindows;
    int16_t dirWindowCount = 0;   // raised before a new window is appended
    std::vector<std::unique_ptr<DriveIcon>> driveIcons;
    int16_t driveIconCount = 0;
    std::vector<std::unique_ptr<DesktopIcon>> desktopIcons;
    int16_t desktopIconCount = 0;
    std::vector<std::unique_ptr<Relation>> relations;  // order matters: the first match wins
    int16_t relationCount = 0;
    int floppyCount = 0;
    DelIcon delIcon;
    ZoomState zoom;
    int16_t activeLeft = -1, activeTop = -1;  // saved position of the active window
    bool desktopLoaded = false;
    int16_t droppedIcon = -1;

    int16_t windowCount() const { return static_cast<int16_t>(windowList.size()); }
};

} // namespace vd
