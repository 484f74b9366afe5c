// Copy and move of a directory window's selection, or of what the clipboard took, into a
// target directory: files one by one, directory trees through the tree walk. A move on one drive renames; a move to
// another drive copies and then deletes the sources, only when nothing was skipped, and
// of those only what is still as it was copied.
#include <cctype>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// The scratch file in the start directory goes at the start of every copy or move; only
// a regular file of that name is deleted.
void deleteScratchFile(Shell& s) {
    if (!s.block) return;
    std::string path(1, static_cast<char>('A' + s.block->startDrive));
    path += ":";
    path += s.block->startPath;
    path = joinPath(path, "VARTEMP.OUT");
    uint8_t attr = 0;
    if (s.dos.getAttributes(path, attr) && (attr & kAttrArchive) &&
        !(attr & (kAttrDirectory | kAttrSystem | kAttrVolume)))
        s.dos.remove(path);
}

// The drive and directory of a window's path, joined: C:\DOS\*.* gives C:\DOS\.
std::string windowDir(const DirWindow& w) {
    PathParts p = splitPath(w.path);
    return p.drive + p.dir;
}

// Without its trailing backslash unless it is a root: C:\DOS\ gives C:\DOS, C:\ stays.
std::string trimDir(std::string dir) {
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

// The drive of a path that begins with its letter; -1 for an empty path.
int driveOfPath(const std::string& path) {
    return path.empty() ? -1 : driveOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
}

// Is a directory of that name in the target: listed there when the drop went onto a
// subdirectory entry or there is no target window, else among the window's own entries. The tree is made
// under the host name of `source`, which may stand there under another DOS name (the
// aliases of two directories need not agree): that counts too.
bool sameNameDir(Shell& s, const DirWindow* target, bool intoEntry, const std::string& targetDir,
                 const std::string& name, const std::string& source) {
    std::string longName, dirHost, there;
    uint8_t attr = 0;
    if (s.dos.longName(source, longName) && s.dos.toHost(targetDir, dirHost) &&
        s.dos.fromHost(dirHost + (dirHost.back() == '/' ? "" : "/") + longName, there) &&
        s.dos.getAttributes(there, attr) && (attr & kAttrDirectory))
        return true;
    if (intoEntry || !target) {
        for (const Listed& e : listDir(s, targetDir))
            if (e.isDir && e.name == name) return true;
        return false;
    }
    for (int i = 0; i < target->entryCount; ++i)
        if (!target->entries[i].isFile && name == target->entries[i].name) return true;
    return false;
}

// Does the destination name the very file the source names.
bool sameFile(Shell& s, const std::string& source, const std::string& destination) {
    if (destination.rfind(source, 0) == 0) return true;
    FileId a, b;
    return s.dos.fileId(source, a) && s.dos.fileId(destination, b) && a == b;
}

// A file moved onto the existing one of its name in one rename that replaces it: the old
// one goes only as the new one takes its place.
int replaceInPlace(Shell& s, const std::string& sourceDir, const std::string& targetDir, const std::string& name) {
    TreeDir from, to;
    TreeEntry entry, existing;
    return s.dos.openTree(sourceDir, from) && s.dos.findEntry(from, name, entry) && s.dos.openTree(targetDir, to) &&
           s.dos.findEntry(to, name, existing) && s.dos.replaceEntry(from, entry, to, existing);
}

// A file moved by rename on its own drive; an existing destination is asked about.
void moveInPlace(Shell& s, const std::string& sourceDir, const std::string& targetDir, const std::string& name) {
    FileOpsState& ops = s.ops;
    ops.movedInPlace = true;
    ops.keepOriginals = true;
    std::string source = joinPath(sourceDir, name), destination = joinPath(targetDir, name);
    if (sameFile(s, source, destination)) {
        tellPath(s, destination, " cannot be moved onto itself!  Skipping...");
        return;
    }
    // Never by a copy of the DOS layer's own: a move across file systems goes through the
    // copy engine (copyMove decides so beforehand); one that meets a mount made since
    // leaves the file where it is.
    if (s.dos.rename(source, destination, false)) return;
    // The question only when the name is taken; any other failure is told as it is.
    uint8_t attr = 0;
    if (!s.dos.getAttributes(destination, attr)) return cannotMove(s, source);
    if (ops.overwriteAnswer != Overwrite::skipAll && ops.overwriteAnswer != Overwrite::overwriteAll)
        ops.overwriteAnswer = askOverwrite(s, name);
    if (ops.overwriteAnswer != Overwrite::overwrite && ops.overwriteAnswer != Overwrite::overwriteAll) return;
    if (attr & (kAttrReadOnly | kAttrDirectory)) {
        tellPath(s, destination, " is read-only - Skipping");
        return;
    }
    if (!replaceInPlace(s, sourceDir, targetDir, name)) cannotMove(s, source);
}

} // namespace

void cannotMove(Shell& s, const std::string& dosPath) {
    tellPath(s, dosPath, " could not be moved!  Skipping...");
}

namespace {

// Whether a move from sourceDir into targetDir can rename: the two directories and every
// directory of the sources lie on one mount. Else it copies and deletes, as to another drive.
// A directory that cannot be opened is left to the move itself to report.
bool oneMount(Shell& s, const CopySources& source, const std::string& sourceDir, const std::string& targetDir) {
    TreeDir from, to;
    if (!s.dos.openTree(trimDir(sourceDir), from) || !s.dos.openTree(targetDir, to)) return true;
    auto same = [&](const TreeDir& d) { return d.id().dev == to.id().dev && d.mount() == to.mount(); };
    if (!same(from)) return false;
    for (const SourceItem& e : source.items) {
        TreeEntry found;
        TreeDir dir;
        if (e.isFile || !s.dos.findEntry(from, e.name, found) ||
            found.kind != TreeEntry::Kind::directory || !s.dos.openSubdir(from, found, dir, true))
            continue;
        if (!same(dir)) return false;
    }
    return true;
}

// Index of a window record in dirWindows, -1 when it is gone (closed meanwhile).
int indexOf(Shell& s, const DirWindow* w) {
    for (size_t i = 0; i < s.desk.dirWindows.size(); ++i)
        if (s.desk.dirWindows[i].get() == w) return static_cast<int>(i);
    return -1;
}

void reread(Shell& s, DirWindow* w) {
    int i = indexOf(s, w);
    if (i < 0) return;
    s.kit.activate(w->handle);
    readDirectory(s, *w, i);
}

// Both windows read again, and every other window that shows one of their directories
// (under any name of it); the active window ends as it was.
void refresh(Shell& s, DirWindow* source, DirWindow* target, const std::string& sourceDir,
             const std::string& targetDir) {
    WinHandle noted = s.kit.active();
    FileId ids[2];
    bool known[2] = {s.dos.fileId(trimDir(sourceDir), ids[0]) == 1,
                     s.dos.fileId(trimDir(targetDir), ids[1]) == 1};
    std::vector<DirWindow*> others;
    for (auto& w : s.desk.dirWindows) {
        if (w.get() == source || w.get() == target) continue;
        std::string dir = trimDir(windowDir(*w));
        FileId id;
        bool shows = dir == trimDir(sourceDir) || dir == trimDir(targetDir);
        if (!shows && s.dos.fileId(dir, id))
            shows = (known[0] && id == ids[0]) || (known[1] && id == ids[1]);
        if (shows) others.push_back(w.get());
    }
    for (DirWindow* w : others) reread(s, w);
    reread(s, target);
    reread(s, source);
    if (s.kit.isOpen(noted)) s.kit.activate(noted);
    s.m.showPointer();
}

} // namespace

void keepOriginals(Shell& s) {
    s.ops.keepOriginals = true;
    s.ops.movedInPlace = false;
}

namespace {

// Is a clipboard item still the entry it took: its DOS name names the same host name and
// the same entry (a link itself, not what it names). Else it is told, and nothing is
// taken in its place.
bool stillTaken(Shell& s, const CopySources& from, const SourceItem& item) {
    if (item.host.empty()) return true;
    const std::string path = from.drive + from.dir + item.name;
    TreeDir dir;
    TreeEntry entry;
    EntryStamp now;
    if (!s.dos.openTree(trimDir(from.drive + from.dir), dir) || !s.dos.findEntry(dir, item.name, entry) ||
        entry.host != item.host || !s.dos.stampEntry(dir, entry.host, now)) {
        tellPath(s, path, " is no longer there!  Skipping...");
        return false;
    }
    if (now.id == item.id) return true;
    tellPath(s, path, " was replaced since it was taken!  Skipping...");
    return false;
}

} // namespace

int copyMove(Shell& s, int sourceWindow, int targetWindow, int targetEntry) {
    DirWindow* source = s.desk.dirWindows[sourceWindow].get();
    CopySources from;
    PathParts sp = splitPath(source->path);
    from.drive = sp.drive;
    from.dir = sp.dir;
    from.window = source;
    for (int i = 0; i < source->entryCount; ++i) {
        const FileEntry& e = source->entries[i];
        if (!e.selected) continue;
        SourceItem& item = from.items.emplace_back();
        item.name = e.name;
        item.isFile = e.isFile;
    }
    CopyInto to;
    to.window = s.desk.dirWindows[targetWindow].get();
    to.entry = targetEntry;
    return copyMoveItems(s, from, to, s.core.moveFlag);
}

int copyMoveItems(Shell& s, const CopySources& from, const CopyInto& to, bool move) {
    FileOpsState& ops = s.ops;
    ops.keepOriginals = false;
    ops.movedInPlace = false;
    ops.overwriteAnswer = Overwrite::unasked;
    deleteScratchFile(s);
    DirWindow* target = to.window;

    int files = 0, dirs = 0;
    for (const SourceItem& e : from.items) ++(e.isFile ? files : dirs);
    if ((move ? s.cfg.confirmMove : s.cfg.confirmCopy) && !confirmBox(s, move ? "MOVE" : "COPY", files, dirs))
        return 0;

    std::string targetDir = target ? windowDir(*target) : to.dir;
    bool intoEntry = target && to.entry >= 0 && !target->entries[to.entry].isFile;
    if (intoEntry) targetDir += target->entries[to.entry].name;
    else targetDir = trimDir(targetDir);
    std::string sourceDir = from.drive + from.dir;

    if (!s.dos.changeDir(targetDir)) {
        messageBox(s, "Target path not found... CANCELLING");
        if (target) {
            s.kit.activate(target->handle);
            closeDirWindow(s, *target);
        }
        return 0;
    }
    bool sameDrive = driveOfPath(from.drive) == driveOfPath(targetDir);
    bool inPlace = move && sameDrive && oneMount(s, from, sourceDir, targetDir);
    // A move that copies notes what it copied, for the delete after it.
    MoveRecord record;
    if (move && !inPlace) {
        TreeDir dir;
        record.known = s.dos.openTree(trimDir(sourceDir), dir) == 1;
        record.dir = dir.id();
        ops.record = &record;
    }
    struct Unnote {
        FileOpsState& ops;
        ~Unnote() { ops.record = nullptr; }
    } unnote{ops};
    progressBox(s, inPlace ? "MOVING..." : "COPYING...", files, dirs);
    ops.progress = s.kit.active();

    for (const SourceItem& e : from.items) {
        if (!stillTaken(s, from, e)) {
            keepOriginals(s);
            --(e.isFile ? files : dirs);
            updateProgress(s, files, dirs);
            continue;
        }
        if (!e.isFile) {
            if (sameNameDir(s, target, intoEntry, targetDir, e.name, sourceDir + e.name)) {
                messageBox(s, "Directory of same name exists... SKIPPING");
                ops.keepOriginals = true;
            } else {
                if (!walkTree(s, from.drive, from.dir, targetDir, e.name, inPlace ? TreeMode::moveInPlace : TreeMode::copy)) break;
                if (inPlace) ops.movedInPlace = ops.keepOriginals = true;
            }
            updateProgress(s, files, --dirs);
            continue;
        }
        std::string source = sourceDir + e.name;
        std::string destination = joinPath(targetDir, e.name);
        std::string current;
        if (!s.dos.getCurrentDir(driveOfPath(targetDir), current)) {
            s.kit.close();
            ops.progress = 0;
            return 0;
        }
        if (inPlace) {
            moveInPlace(s, trimDir(sourceDir), targetDir, e.name);
        } else {
            CopiedItem copied;
            CopyResult result = escAborts(s) ? CopyResult::stop : copyFile(s, source, destination, ops.record ? &copied : nullptr);
            if (result == CopyResult::copied && ops.record) {
                copied.name = e.name;
                noteCopied(s, std::move(copied));
            }
            if (result != CopyResult::copied) keepOriginals(s);
            if (result == CopyResult::stop) break;
        }
        updateProgress(s, --files, dirs);
    }

    s.kit.close();
    ops.progress = 0;
    if (move) {
        if (!ops.keepOriginals) {
            // A source window closed meanwhile keeps its originals.
            if (!from.window || indexOf(s, from.window) >= 0) deleteMoved(s, from, record);
        } else if (!ops.movedInPlace) {
            messageBox(s, "Item(s) were skipped... NOT DELETING ORIGINALS");
        }
    }
    refresh(s, from.window, target, sourceDir, targetDir);
    return 1;
}

} // namespace vd
