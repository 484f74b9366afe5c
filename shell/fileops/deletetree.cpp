// Deleting a directory tree: each directory's files when the walk first enters it,
// then its subdirectories depth first, each removed right after its own contents.
// The walk holds each directory open and enters a subdirectory relative to it: a
// symbolic link is removed as a link and never entered (one swapped in for a directory
// meanwhile too), and a mount point inside the tree is left as it is, so the delete
// never reaches outside the tree. No path is built, so any depth is deleted.
#include <vector>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// A directory the walk is in: its listing, how far the walk has gone through it, and
// its entry in the directory above (removed once it is empty).
struct Level {
    std::vector<TreeEntry> listed;
    size_t next = 0;
    TreeEntry entry;
};

// Empties the directory the walk is in, depth first, by a loop over the levels it is
// in (any depth takes no more stack). 0 when the delete was cancelled.
int deleteContents(Shell& s, TreePath& walk) {
    std::vector<Level> levels;
    // Lists the directory the walk has just entered and deletes its files: 1 go into
    // its subdirectories, 2 skipped (one that cannot be listed stays, and so do those
    // above it), 0 stop.
    auto enter = [&](TreeEntry entry) {
        Level l;
        l.entry = std::move(entry);
        if (!s.dos.listTree(walk.here(), l.listed)) return unlistableBox(s, walk.here().dosPath()) ? 2 : 0;
        if (deleteFilesIn(s, walk.here(), l.listed) < 0) return 0;
        levels.push_back(std::move(l));
        return 1;
    };
    auto changed = [&] {
        messageBox(s, "The tree changed while it was deleted - CANCELLING...");
        return 0;
    };
    if (int first = enter(TreeEntry{}); first != 1) return first == 2;
    while (!levels.empty()) {
        Level& l = levels.back();
        if (l.next == l.listed.size()) {
            // Done: back up, where it is removed. One that still holds hidden or system
            // entries stays, and so do those above it.
            TreeEntry done = std::move(l.entry);
            levels.pop_back();
            if (levels.empty()) return 1;
            if (!walk.up()) return changed();
            s.dos.removeSubdir(walk.here(), done);
            continue;
        }
        const TreeEntry e = l.listed[l.next++];
        if (!directoryInTree(e)) continue;
        if (e.kind == TreeEntry::Kind::link) {
            s.dos.removeEntry(walk.here(), e);
            continue;
        }
        if (!walk.down(e)) {
            // Gone, or no longer a directory (a link swapped in): it is left as it is.
            std::string path = joinPath(walk.here().dosPath(), e.name);
            int err = s.dos.lastError();
            if (err == kErrOtherFileSystem) tellMountPoint(s, path);
            else if (err != kErrPathNotFound && !unlistableBox(s, path)) return 0;
            continue;
        }
        int entered = enter(e);
        if (entered == 1) continue;
        if (!walk.up()) return changed();
        if (entered == 0) return 0;
        s.dos.removeSubdir(walk.here(), e);
    }
    return 1;
}

} // namespace

int deleteTree(Shell& s, const std::string& name) {
    TreeDir here;
    TreeEntry top;
    if (!s.dos.openTree(".", here)) return unlistableBox(s, name);
    if (!s.dos.findEntry(here, name, top)) {
        // One that has gone meanwhile is as good as deleted.
        if (s.dos.lastError() == kErrFileNotFound) return 1;
        return unlistableBox(s, joinPath(here.dosPath(), name));
    }
    if (top.kind == TreeEntry::Kind::link) {
        s.dos.removeEntry(here, top);
        return 1;
    }
    // The selected directory may itself be a mount point (the user chose it); nothing
    // below it is entered on another file system.
    TreeDir dir;
    if (top.kind != TreeEntry::Kind::directory) return 1;
    if (!s.dos.openSubdir(here, top, dir, true))
        return s.dos.lastError() == kErrPathNotFound ? 1 : unlistableBox(s, joinPath(here.dosPath(), name));
    {
        TreePath walk(s.dos);
        walk.start(std::move(dir));
        if (!deleteContents(s, walk)) return 0;
    }
    s.dos.removeSubdir(here, top);  // a failure is not reported: the directory stays
    return 1;
}

} // namespace vd
