// Show Info: the size and free space of a disk with the counts and byte sums of a
// directory window's entries or of a drive's root directory; the selected-file box with
// its rename lives in fileinfo.cpp.
#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

// The box's columns inside its border.
constexpr size_t kInnerWidth = 45;

// What the box shows besides the disk figures.
struct InfoFigures {
    int64_t totalSize = 0, available = 0;
    int dirs = 0, files = 0;       // a drive: the root's entries
    int selected = 0, unselected = 0;
    int64_t selectedSum = 0, unselectedSum = 0;
    int64_t sum = 0;               // a window: both sums; a drive: the root's files
};

// A figure right-aligned in the nine places from column `col`; a wider one ends where
// the field ends, growing to the left, so that a disk of terabytes shows whole.
void printFigure(Shell& s, int row, int col, int64_t value) {
    std::string text = std::to_string(value);
    const int width = static_cast<int>(text.size());
    if (width < 9) text.insert(0, static_cast<size_t>(9 - width), ' ');
    s.kit.print(row, width > 9 ? col + 9 - width : col, color(s.cfg.boxTextColor), text);
}

void printCount(Shell& s, int row, int col, int value) {
    s.kit.printFormatted(row, col, color(s.cfg.boxTextColor), "%3d", value);
}

bool isDirectoryAttr(uint8_t attr) {
    return attr == 0x10 || attr == 0x11 || attr == 0x30 || attr == 0x31;
}

// The counts and sums of a directory window's entries, "." and ".." among the directories.
void countWindow(const DirWindow& w, InfoFigures& f) {
    for (int i = 0; i < w.entryCount; ++i) {
        const FileEntry& e = w.entries[static_cast<size_t>(i)];
        if (!e.isFile) ++f.dirs;
        else if (e.selected) f.selectedSum += e.size;
        else f.unselectedSum += e.size;
    }
    f.selected = w.selectedCount;
    f.unselected = w.entryCount - w.selectedCount;
    f.sum = f.selectedSum + f.unselectedSum;
}

// The root directory of a drive as a search with the directory attribute sees it (so
// hidden and system files are not counted).
void countRoot(Shell& s, char letter, InfoFigures& f) {
    FindData fd;
    if (!s.dos.findFirst(std::string(1, letter) + ":\\*.*", kAttrDirectory, fd)) return;
    do {
        if (isDirectoryAttr(fd.attr)) {
            ++f.dirs;
        } else {
            ++f.files;
            f.sum += static_cast<int64_t>(fd.size);
        }
    } while (s.dos.findNext(fd));
}

void printValues(Shell& s, InfoMode mode, const InfoFigures& f) {
    printFigure(s, 1, 34, f.totalSize);
    printFigure(s, 2, 34, f.available);
    if (mode == InfoMode::window) {
        printCount(s, 5, 40, f.dirs);
        printCount(s, 6, 2, f.selected);
        printFigure(s, 6, 34, f.selectedSum);
        printCount(s, 7, 2, f.unselected);
        printFigure(s, 7, 34, f.unselectedSum);
    } else {
        printCount(s, 6, 40, f.dirs);
        printCount(s, 7, 40, f.files);
    }
    printFigure(s, 9, 34, f.sum);
}

// A network drive's box names the remote the drive stands for on its top line, cut to
// the box's width; a local drive's box leaves that line blank.
void printRemote(Shell& s, int drive) {
    std::string remote;
    for (const DriveMapEntry& e : s.dos.driveMap())
        if (driveOfLetter(e.letter) == drive) remote = e.remote;
    if (remote.empty()) return;
    for (char& c : remote)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    if (remote.size() > kInnerWidth) remote = remote.substr(0, kInnerWidth - 3) + "...";
    s.kit.printCentered(0, color(s.cfg.valueColor), remote);
}

void printLabels(Shell& s, InfoMode mode) {
    const uint8_t label = color(s.cfg.titleColor);
    s.kit.print(1, 2, label, "Total Disk Size");
    s.kit.print(2, 2, label, "Total Available");
    s.kit.print(3, 0, color(s.cfg.valueColor), std::string(45, '='));
    if (mode == InfoMode::window) {
        s.kit.print(5, 2, label, "Number of Directories");
        s.kit.print(6, 6, label, "Items Selected");
        s.kit.print(7, 6, label, "Unselected Items");
        s.kit.print(9, 2, label, "Total Size of This Directory");
    } else {
        s.kit.printCentered(4, color(s.cfg.boxTextColor), "Root Directory Information");
        s.kit.print(6, 2, label, "Number of Directories");
        s.kit.print(7, 2, label, "Number of Files");
        s.kit.print(9, 2, label, "Total Size of Root Directory");
    }
}

// A failure: the message over the calculating box, then the box goes.
int infoFailed(Shell& s, const char* message) {
    s.m.showPointer();
    messageBox(s, message);
    s.m.hidePointer();
    s.kit.close();
    s.m.showPointer();  // as the pointer was before the command
    return 0;
}

// The Show Info box of a window's or a drive's disk, until Continue.
int showDiskInfo(Shell& s, InfoMode mode, int index) {
    const uint8_t text = color(s.cfg.boxTextColor);
    s.kit.open(boxRect(s, 4, 16, 18, 62), kBorderSingleHorzDoubleVert, color(s.cfg.dialogBorderColor), text);
    s.kit.title("Show Info", kTitleCenter, text);
    const uint8_t calculating = static_cast<uint8_t>(color(s.cfg.titleColor) | (mode == InfoMode::window ? 0x80 : 0));
    s.kit.printCentered(5, calculating, "C A L C U L A T I N G . . .");

    char letter = mode == InfoMode::window ? s.desk.dirWindows[static_cast<size_t>(index)]->path[0]
                            : static_cast<char>(s.desk.driveIcons[static_cast<size_t>(index)]->letter);
    const int drive = driveOfLetter(letter);
    DiskFree df;
    if (!s.dos.freeSpace(drive, df)) return infoFailed(s, "Could not get disk information");
    const auto cluster = static_cast<int64_t>(df.bytesPerSector) * df.sectorsPerCluster;
    InfoFigures f;
    f.totalSize = cluster * static_cast<int64_t>(df.totalClusters);
    f.available = cluster * static_cast<int64_t>(df.freeClusters);

    if (mode == InfoMode::window) {
        countWindow(*s.desk.dirWindows[static_cast<size_t>(index)], f);
    } else {
        std::string dir;
        if (!s.dos.getCurrentDir(drive, dir)) return infoFailed(s, "Unformatted disk possibly?");
        countRoot(s, letter, f);
    }

    s.kit.clear(text);
    printValues(s, mode, f);
    printLabels(s, mode);
    printRemote(s, drive);

    WinHandle button = s.kit.open(boxRect(s, 15, 34, 17, 45), kBorderDoubleHorzSingleVert,
                                  color(s.cfg.dialogBorderColor), text);
    s.kit.printCentered(0, text, "Continue");
    s.m.showPointer();
    for (;;) {
        uint16_t key = 0;
        if (s.kit.keyReady()) key = s.kit.readKeyRaw();
        if (isLetterKey(key, 'C') || key == keys::Enter) break;
        MouseState ms = s.m.mouse();
        if (ms.buttons == kLeftButton && s.kit.windowAt(ms.row, ms.col) == button) break;
        s.m.pump(1);
    }
    s.m.hidePointer();
    s.kit.close();  // the button
    s.kit.close();  // the box
    s.m.showPointer();
    waitRelease(s);
    takeBoundary(s);
    return 1;
}

} // namespace

int showInfo(Shell& s, InfoMode mode, int index) {
    s.m.hidePointer();
    releaseBoundary(s);
    if (mode == InfoMode::file) return showFileInfo(s, index);
    return showDiskInfo(s, mode, index);
}

} // namespace vd
