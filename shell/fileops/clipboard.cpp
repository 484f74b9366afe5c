// The clipboard. What Ctrl-C or Ctrl-X takes is held by its host directory and each
// entry's host name and identity (device and inode of the entry itself): Ctrl-V finds the
// entries again under the DOS names they have by then, and the copy or move checks each
// one as its turn comes, so that an entry renamed, deleted or replaced meanwhile is told
// and never another one taken.
#include "shell/fileops/clipboard.h"

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// Without its trailing backslash unless it is a root: C:\SRC\ gives C:\SRC, C:\ stays.
std::string withoutBackslash(std::string dir) {
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

// The entries Ctrl-C and Ctrl-X take: the selection, else the cursor entry; "." and ".."
// never.
std::vector<int> takenEntries(const DirWindow& w) {
    std::vector<int> taken;
    auto takes = [&](int i) { return !isDotEntry(w.entries[i]); };
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[i].selected && takes(i)) taken.push_back(i);
    if (taken.empty() && cursorShown(w) && takes(w.cursor)) taken.push_back(w.cursor);
    return taken;
}

// The clipboard's entries as sources, under the DOS names their host names have now; an
// entry whose name is gone keeps the name it was taken by, and the copy tells it gone.
// False (after a message) when the directory itself is gone.
bool sourcesNow(Shell& s, CopySources& from) {
    const ClipboardState& clip = s.clip;
    std::string dosDir;
    if (!s.dos.fromHost(clip.hostDir, dosDir)) {
        tellPath(s, withoutBackslash(clip.dosDir), " is no longer there!  Cancelling...");
        return false;
    }
    if (dosDir.back() != '\\') dosDir += '\\';
    from.drive = dosDir.substr(0, 2);
    from.dir = dosDir.substr(2);
    const std::string hostDir = clip.hostDir.back() == '/' ? clip.hostDir : clip.hostDir + "/";
    for (const ClipItem& item : clip.items) {
        SourceItem source{.name = item.name, .isFile = item.isFile, .host = item.host, .id = item.id};
        std::string now;
        if (s.dos.fromHost(hostDir + item.host, now)) source.name = now.substr(now.find_last_of('\\') + 1);
        from.items.push_back(std::move(source));
    }
    return true;
}

int paste(Shell& s, const CopyInto& to) {
    CopySources from;
    if (!sourcesNow(s, from)) return 0;
    const bool move = s.clip.move;
    const int done = copyMoveItems(s, from, to, move);
    // Moved, the entries are no longer where the clipboard knows them.
    if (done && move) s.clip = ClipboardState{};
    return done;
}

} // namespace

int takeToClipboard(Shell& s, int window, bool move) {
    const DirWindow& w = *s.desk.dirWindows[window];
    const std::vector<int> taken = takenEntries(w);
    if (taken.empty()) return 0;
    const PathParts p = splitPath(w.path);
    ClipboardState clip;
    clip.dosDir = p.drive + p.dir;
    clip.move = move;
    TreeDir dir;
    if (!s.dos.openTree(withoutBackslash(clip.dosDir), dir)) {
        messageBox(s, "No such directory - About to re-read disk");
        updateActiveWindow(s);
        return 0;
    }
    clip.hostDir = dir.hostPath();
    for (int i : taken) {
        const FileEntry& e = w.entries[i];
        TreeEntry entry;
        EntryStamp stamp;
        if (!s.dos.findEntry(dir, e.name, entry) || !s.dos.stampEntry(dir, entry.host, stamp)) {
            tellPath(s, clip.dosDir + e.name, " is no longer there!  Skipping...");
            continue;
        }
        clip.items.push_back({.host = entry.host, .name = e.name, .id = stamp.id, .isFile = e.isFile});
    }
    if (clip.items.empty()) return 0;
    s.clip = std::move(clip);
    return 1;
}

bool clipboardHolds(const Shell& s) { return !s.clip.items.empty(); }

int pasteIntoWindow(Shell& s, int window) {
    CopyInto to;
    to.window = s.desk.dirWindows[window].get();
    return paste(s, to);
}

int pasteOnDrive(Shell& s, int icon) {
    CopyInto to;
    to.dir = std::string(1, static_cast<char>(s.desk.driveIcons[icon]->letter)) + ":\\";
    return paste(s, to);
}

} // namespace vd
