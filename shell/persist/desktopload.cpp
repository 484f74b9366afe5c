// Loading the desktop file at start-up, item by item in the order it was saved. An item
// that cannot be loaded ends the load there: what came before it stays (a partial
// load). Positions beyond the screen the file was saved on are damage; objects from a
// larger screen are moved inside this one. Whatever the file holds, nothing is placed
// outside the desktop (the rows below the menu bar).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/desktopfile.h"
#include "shell/persist/persist.h"
#include "shell/settings/trust.h"
#include "shell/programs/desktopicons.h"
#include "shell/programs/relations.h"

namespace vd {

namespace {

// A desktop file is a few kilobytes; anything past this is not read.
constexpr size_t kFileLimit = size_t(1) << 20;

// Record sizes the allocation point is asked for.
constexpr size_t kDriveIconBytes = 14, kDesktopIconBytes = 150, kRelationBytes = 109;

// The fewest bytes one item of a kind takes in the file: a count that needs more than
// the rest of the file is damage, not a desktop.
constexpr size_t kMinDriveIcon = 6, kMinDesktopIcon = 8, kMinRelation = 6, kMinDirWindow = 15;

// Numbers and texts as the C library's text-mode reading takes them.
class DesktopReader {
public:
    explicit DesktopReader(const std::string& text) : text_(text) {}

    // An optionally signed decimal after white space; false for anything else and for
    // a value outside 16 bits.
    bool number(int16_t& value) {
        size_t p = pos_;
        while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
        const size_t digits = p;
        long v = 0;
        for (; p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p])); ++p) {
            v = v * 10 + (text_[p] - '0');
            if (v > 32768) return false;
        }
        if (p == digits) return false;
        if (negative) v = -v;
        if (v > 32767) return false;
        value = static_cast<int16_t>(v);
        pos_ = p;
        return true;
    }

    // The rest of the line as a buffer of `bufferSize` characters takes it: up to the
    // line end or bufferSize - 1 characters, whichever comes first, then without its last
    // character. A longer line leaves its rest for the next read. False at the end.
    bool text(size_t bufferSize, std::string& value) {
        size_t end = pos_;
        while (end < text_.size() && end - pos_ < bufferSize - 1)
            if (text_[end++] == '\n') break;
        if (end == pos_) return false;
        value.assign(text_, pos_, end - pos_ - 1);
        pos_ = end;
        value.resize(std::min(value.find('\0'), value.size()));  // a C text ends at a NUL
        return true;
    }

    // One character (the blank before a text line); false at the end.
    bool skip() {
        if (pos_ >= text_.size()) return false;
        ++pos_;
        return true;
    }

    // Whether `count` items of at least `minBytes` each can still follow.
    bool countFits(int16_t count, size_t minBytes) const {
        return count >= 0 && static_cast<size_t>(count) * minBytes <= text_.size() - pos_ + 1;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

bool onDesktopOf(const Kit::Rect& r, ScreenSize size) {
    return r.top >= kDesktopTop && r.left >= 0 && r.bottom <= size.rows - 1 && r.right <= size.cols - 1 &&
           r.top <= r.bottom && r.left <= r.right;
}

// The screen the file was saved on, and this one: an object inside the first is placed
// inside the second, and where it moved is noted for the active position.
struct Fit {
    ScreenSize saved, screen;
    struct Move { int top, left, newTop, newLeft; };
    std::vector<Move> moves;

    bool fits(const Kit::Rect& r) const { return onDesktopOf(r, saved); }
    Kit::Rect icon(const Kit::Rect& r) { return note(r, fitIcon(r, saved, screen)); }
    Kit::Rect window(const Kit::Rect& r) { return note(r, fitOnDesktop(r, screen)); }
    Kit::Rect note(const Kit::Rect& from, const Kit::Rect& to) {
        if (from.top != to.top || from.left != to.left) moves.push_back({from.top, from.left, to.top, to.left});
        return to;
    }
};

// The size the screen note gives, when it is the file's last line; 80x25 without one
// (or with one that names no screen this system could have).
ScreenSize savedScreen(const std::string& text) {
    const size_t at = text.rfind(kScreenNote);
    if (at == std::string::npos || text.empty() || text.back() != '\n') return {};
    const size_t from = at + std::strlen(kScreenNote);
    ScreenSize size;
    if (!parseScreenSize(text.substr(from, text.size() - 1 - from), size)) return {};
    if (size.cols > kLargestScreenSide || size.rows > kLargestScreenSide) return {};
    return size;
}

void closeWindow(Shell& s, WinHandle h) {
    s.kit.activate(h);
    s.kit.close();
    kitErrorTest(s);
}

bool loadDriveIcons(Shell& s, DesktopReader& in, int count, Fit& fit) {
    Desktop& d = s.desk;
    auto fatal = [&s] {
        messageBox(s, "Not EVEN enough RAM to open all the drive icons!! About to exit...");
        s.block->quit = 1;
        endProcess(s, 0);
    };
    if (!listSlotsAvailable(s, static_cast<size_t>(count))) fatal();
    for (int i = 0; i < count; ++i) {
        if (!s.m.alloc.take(kDriveIconBytes)) fatal();
        int16_t left = 0, top = 0, letter = 0;
        if (!in.number(left) || !in.number(top) || !in.number(letter)) return false;
        if (letter < 'A' || letter > 'Z' || !fit.fits({top, left, top + 2, left + 5})) return false;
        const Kit::Rect at = fit.icon({top, left, top + 2, left + 5});
        auto icon = std::make_unique<DriveIcon>();
        icon->letter = letter;
        icon->left = static_cast<int16_t>(at.left);
        icon->right = static_cast<int16_t>(at.right);
        icon->top = static_cast<int16_t>(at.top);
        icon->bottom = static_cast<int16_t>(at.bottom);
        d.driveIcons.push_back(std::move(icon));
        d.driveIconCount = static_cast<int16_t>(i + 1);
    }
    return true;
}

bool loadDesktopIcon(Shell& s, DesktopReader& in, int i, Fit& fit) {
    Desktop& d = s.desk;
    const char* noRoom = "Not enough RAM to load icon info - Saved desktop partially loaded";
    if (!s.m.alloc.take(kDesktopIconBytes)) {
        messageBox(s, noRoom);
        return false;
    }
    auto icon = std::make_unique<DesktopIcon>();
    s.m.hidePointer();
    int16_t left = 0, top = 0, pause = 0;
    if (!in.number(left) || !in.number(top) || !in.skip() || !in.text(kLabelBuffer, icon->label) ||
        !in.text(kRunFileBuffer, icon->runFile) || !in.text(kPathBuffer, icon->iconPath) ||
        !in.number(pause) || !fit.fits({top, left, top, left + kIconWidth - 1})) {
        s.m.showPointer();
        return false;
    }
    const Kit::Rect at = fit.icon({top, left, top, left + kIconWidth - 1});
    left = static_cast<int16_t>(at.left);
    top = static_cast<int16_t>(at.top);
    icon->left = left;
    icon->top = top;
    icon->pause = pause != 0 ? 1 : 0;
    icon->active = false;

    const uint8_t attr = iconAttr(s, false);
    WinHandle h = s.kit.open(top, left, top, left + kIconWidth - 1, kBorderNone, attr, attr);
    if (h == 0) {
        kitErrorTest(s);
        s.m.showPointer();
        messageBox(s, noRoom);
        return false;
    }
    icon->handle = static_cast<int16_t>(h);
    drawIconLabel(s, *icon, false);

    if (!listSlotsAvailable(s, static_cast<size_t>(i + 1))) {
        s.m.showPointer();
        messageBox(s, noRoom);
        closeWindow(s, h);
        return false;
    }
    d.desktopIcons.push_back(std::move(icon));
    d.desktopIconCount = static_cast<int16_t>(i + 1);
    int e = addWindowEntry(s);
    if (e < 0) {
        d.desktopIcons.pop_back();
        d.desktopIconCount = static_cast<int16_t>(i);
        listSlotsAvailable(s, static_cast<size_t>(i));  // shrinking back
        s.m.showPointer();
        messageBox(s, noRoom);
        closeWindow(s, h);
        return false;
    }
    WindowEntry& entry = *d.windowList[static_cast<size_t>(e)];
    entry.kind = kindDesktopIcon;
    entry.index = static_cast<int16_t>(i);
    entry.handle = static_cast<int16_t>(h);
    s.m.showPointer();
    return true;
}

bool loadRelation(Shell& s, DesktopReader& in, int i) {
    Desktop& d = s.desk;
    if (!s.m.alloc.take(kRelationBytes)) {
        messageBox(s, "Not enough RAM to load relation info - Saved desktop partially loaded");
        return false;
    }
    auto r = std::make_unique<Relation>();
    int16_t pause = 0;
    if (!in.skip() || !in.text(kExtensionBuffer, r->extension1) || !in.text(kExtensionBuffer, r->extension2) ||
        !in.text(kProgramNameBuffer, r->programName) || !in.text(kPathBuffer, r->programPath) ||
        !in.number(pause))
        return false;
    r->pause = pause != 0 ? 1 : 0;
    if (!listSlotsAvailable(s, static_cast<size_t>(i + 1))) {
        messageBox(s, "Not enough RAM to load all relations - Saved desktop partially loaded");
        return false;
    }
    d.relations.push_back(std::move(r));
    d.relationCount = static_cast<int16_t>(i + 1);
    return true;
}

// The values a window's layout and sorting know.
bool knownView(int viewType) {
    return viewType == viewNames || viewType == viewDate || viewType == viewSize || viewType == viewSizeDate;
}
bool knownSort(int sortOrder) { return sortOrder >= sortNone && sortOrder <= sortType; }

bool loadDirWindow(Shell& s, DesktopReader& in, int i, Fit& fit) {
    Desktop& d = s.desk;
    if (!s.m.alloc.take(sizeof(DirWindow))) {
        messageBox(s, "No available RAM, man!  Buy RAM or buy SPAM.");
        return false;
    }
    auto record = std::make_unique<DirWindow>();
    DirWindow& w = *record;
    int16_t multiColumn = 0;
    if (!in.number(w.left) || !in.number(w.top) || !in.number(w.height) || !in.number(w.width) ||
        !in.number(multiColumn) || !in.number(w.sortOrder) || !in.number(w.viewType) || !in.skip() ||
        !in.text(kPathBuffer, w.path))
        return false;
    if (w.height < 1 || w.width < 1 || !fit.fits(frameOf(w)) ||
        !knownSort(w.sortOrder) || !knownView(w.viewType))
        return false;
    setFrame(w, fit.window(frameOf(w)));
    w.multiColumn = multiColumn != 0 ? 1 : 0;
    if (multiColumn == kLongNamesSingle || multiColumn == kLongNamesMulti) {
        w.longNames = true;
        w.multiColumn = static_cast<int16_t>(multiColumn - kLongNamesSingle);
    }
    // The file carries no colours; the rest of a new record is as a fresh window's.
    w.dirColor = s.cfg.defaultDirColor;
    w.fileColor = s.cfg.defaultFileColor;
    w.backColor = s.cfg.defaultBackColor;
    w.selectColor = s.cfg.defaultSelectColor;

    WinHandle h = s.kit.open(w.top, w.left, w.top + w.height + 1, w.left + w.width + 1, kBorderSingle,
                             static_cast<uint8_t>(w.dirColor | w.backColor),
                             static_cast<uint8_t>(w.fileColor | w.backColor));
    if (h == 0) {
        kitErrorTest(s);
        messageBox(s, "No available RAM, man! <---> !nam ,MAR elbaliava oN");
        return false;
    }
    w.handle = static_cast<int16_t>(h);
    s.kit.title("Reading files in...", kTitleCenter, static_cast<uint8_t>(w.fileColor | 0x80 | w.selectColor));

    // The directory: drive and directory without the trailing backslash, the root kept.
    const bool located = w.path.size() >= 3 && std::isalpha(static_cast<unsigned char>(w.path[0])) &&
                         w.path[1] == ':' && w.path[2] == '\\';
    PathParts p = splitPath(w.path);
    std::string dir = p.drive + p.dir;
    if (p.dir.size() > 1) dir.pop_back();

    int e = addWindowEntry(s);
    if (e < 0) {
        closeWindow(s, h);
        messageBox(s, "Not enough RAM to load file window - Saved desktop partially loaded");
        return false;
    }
    if (!located || !s.dos.changeDir(dir)) {
        closeWindow(s, h);
        removeWindowEntry(s, e);
        messageBox(s, "Could not locate requested drive");
        return false;
    }

    // From here the record belongs to readDirectory: appended to slot i, or freed.
    d.dirWindowCount = static_cast<int16_t>(i + 1);
    DirWindow* window = record.release();
    if (!readDirectory(s, *window, -1)) {
        removeWindowEntry(s, e);
        return false;
    }
    WindowEntry& entry = *d.windowList[static_cast<size_t>(e)];
    entry.handle = window->handle;
    entry.index = static_cast<int16_t>(i);
    entry.kind = kindDirWindow;
    window->active = false;
    return true;
}

bool within(int row, int col, const Kit::Rect& r) {
    return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

// Whether a desktop cell lies on one of the loaded objects (the DEL icon at its place).
bool namesObject(const Desktop& d, ScreenSize screen, int row, int col) {
    if (!onDesktopOf({row, col, row, col}, screen)) return false;
    if (within(row, col, {d.delIcon.row, d.delIcon.col, d.delIcon.row + 2, d.delIcon.col + 4})) return true;
    for (const auto& icon : d.driveIcons)
        if (within(row, col, {icon->top, icon->left, icon->bottom, icon->right})) return true;
    for (const auto& icon : d.desktopIcons)
        if (within(row, col, {icon->top, icon->left, icon->top, icon->left + kIconWidth - 1})) return true;
    for (const auto& w : d.dirWindows)
        if (within(row, col, frameOf(*w))) return true;
    return false;
}

// Text mode: a line end written as CR LF reads as LF.
std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    return out;
}

void loadItems(Shell& s, DesktopReader& in, Fit& fit) {
    Desktop& d = s.desk;
    int16_t col = 0, row = 0, count = 0;
    // A file whose head cannot be read supplied no drive icons: start-up makes the
    // default ones.
    if (!in.number(col) || !in.number(row) || !fit.fits({row, col, row + 2, col + 4}) || !in.number(count) ||
        !in.countFits(count, kMinDriveIcon)) {
        d.desktopLoaded = false;
        return;
    }
    const Kit::Rect del = fit.icon({row, col, row + 2, col + 4});
    d.delIcon.col = static_cast<int16_t>(del.left);
    d.delIcon.row = static_cast<int16_t>(del.top);
    if (!loadDriveIcons(s, in, count, fit)) return;

    if (!in.number(count) || !in.countFits(count, kMinDesktopIcon)) return;
    for (int i = 0; i < count; ++i)
        if (!loadDesktopIcon(s, in, i, fit)) return;

    if (!in.number(count) || !in.countFits(count, kMinRelation)) return;
    for (int i = 0; i < count; ++i)
        if (!loadRelation(s, in, i)) return;

    if (!in.number(count) || !in.countFits(count, kMinDirWindow)) return;
    in.skip();
    for (int i = 0; i < count; ++i)
        if (!loadDirWindow(s, in, i, fit)) return;

    int16_t left = 0, top = 0, pause = 0;
    if (!in.number(left) || !in.number(top) || !in.number(pause)) return;
    const bool none = left == -1 && top == -1;
    // The active object's corner, where that object moved.
    for (const Fit::Move& m : fit.moves)
        if (m.top == top && m.left == left) {
            top = static_cast<int16_t>(m.newTop);
            left = static_cast<int16_t>(m.newLeft);
            break;
        }
    // A position on no object leaves the first object, the DEL icon, to be active.
    if (none || namesObject(d, fit.screen, top, left)) {
        d.activeLeft = left;
        d.activeTop = top;
    }
    s.block->pauseAfterRun = pause != 0 ? 1 : 0;
}

} // namespace

void loadDesktop(Shell& s) {
    if (!restoreStartDrive(s)) return;
    const bool temporary = s.block->restarted != 0;
    const std::string path = desktopFilePath(s, temporary ? DesktopFile::temporary : DesktopFile::saved);
    struct stat st;
    if (s.dataDir.empty() || ::stat(path.c_str(), &st) != 0) {
        // A first start: the desktop starts empty but for the relations to the viewer.
        if (!temporary) {
            s.block->restarted = 1;
            if (s.firstStartRelations) addViewerRelations(s);
        }
        return;
    }
    // The whole file is read at once and finished before anything is built from it: a
    // temporary desktop is read once (so that no start can trip over it twice), the saved
    // one stays for the next launcher start.
    std::string text;
    const Trust trust = readTrustedFile(path, kFileLimit, text);
    // A file that someone else may have placed is not the user's to delete.
    if (temporary && trust != Trust::ForeignOwner && trust != Trust::OpenDirectory) ::unlink(path.c_str());
    if (!temporary) s.block->restarted = 1;
    if (trust == Trust::Unreadable) {
        messageBox(s, "Found but could not open saved desktop - Suggest re-saving desktop");
        return;
    }
    if (trust != Trust::Trusted) {
        messageBox(s, distrustMessage(temporary ? "VARDECK.TMP" : "VARDECK.DSK", trust, "Not loaded"));
        return;
    }
    s.desk.desktopLoaded = true;
    text = withoutCarriageReturns(text);
    DesktopReader in(text);
    Fit fit{savedScreen(text), s.m.screen.size(), {}};
    loadItems(s, in, fit);
}

} // namespace vd
