// A directory tree copied, or moved in place on its drive, depth first: the new tree is
// made as the walk enters each directory; a copy copies each directory's files once its
// subdirectories are complete, a move renames each file as the listing reaches it and
// removes each old directory once it is empty.
//
// A copy makes the new tree under a hidden name and gives it its own name once the walk
// of it ends (with what was copied, when the user stopped it): no file under the new
// tree's real path is ever partial. A directory of that name that appears meanwhile
// leaves the copy out.
//
// Both trees are walked by open directories, every entry named relative to the one it
// is in: a symbolic link is copied or moved as a link and never entered, a mount point
// inside the tree is not entered, and a directory that cannot be listed is put to the
// user. A tree that holds the target directory itself (another name of it, a bind
// mount) is refused before anything is written.
#include <memory>
#include <vector>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

struct Walk {
    Shell& s;
    TreeMode mode;
    TreePath from, to;
};

int cannotMake(Shell& s) {
    messageBox(s, "Could not create a new directory name - Cancelling");
    keepOriginals(s);
    return 0;
}

// A directory that cannot be opened or listed: 1 go on without it, 0 stop.
int unlistable(Shell& s, const std::string& dosPath) {
    keepOriginals(s);
    return unlistableBox(s, dosPath);
}

// What the walk found in one directory.
struct Contents {
    std::vector<TreeEntry> listed;
    bool subdirs = false;  // it held subdirectories, handled since the listing
};

// The files of the directory the walk is in copied, its subdirectories complete. Without
// any, nothing has happened since its listing, which serves again.
int copyFiles(Walk& w, Contents& c) {
    if (c.subdirs && !w.s.dos.listTree(w.from.here(), c.listed)) return unlistable(w.s, w.from.here().dosPath());
    return copyTreeFiles(w.s, w.from.here(), c.listed, w.to.here());
}

// Back up one level on both sides; 0 (after a message) when a directory above is no
// longer where it was.
int up(Walk& w) {
    bool back = w.from.up() == 1;
    back = w.to.up() == 1 && back;
    if (back) return 1;
    messageBox(w.s, "The tree changed while it was walked - Cancelling...");
    keepOriginals(w.s);
    return 0;
}

// A directory the walk is in: what it found there, how far it has gone through it, its
// entry in the directory above, and its note in a move's record.
struct Level {
    Contents c;
    size_t next = 0;
    TreeEntry entry;
    std::unique_ptr<NotedDir> noted;
};

// Handles the source directory the walk starts in into the target directory it starts
// in, depth first by a loop over the levels it is in (any depth takes no more stack):
// a copy copies each directory's files once its subdirectories are complete, a move
// removes each old directory once it is empty. 0 ends the whole walk.
int walkLevels(Walk& w) {
    Dos& dos = w.s.dos;
    std::vector<Level> levels(1);
    // The walk has just entered the directory of the last level: its listing, or one
    // that cannot be listed put to the user (skipped, it is handled as empty).
    auto list = [&] {
        return dos.listTree(w.from.here(), levels.back().c.listed) || unlistable(w.s, w.from.here().dosPath());
    };
    // Stopped: back up to the top on both sides, as each level would on its own.
    auto stop = [&] {
        for (; levels.size() > 1; levels.pop_back()) up(w);
        return 0;
    };
    if (!list()) return 0;
    for (;;) {
        Level& l = levels.back();
        if (l.next == l.c.listed.size()) {
            int done = w.mode == TreeMode::copy ? copyFiles(w, l.c) : 1;
            if (levels.size() == 1) return done;
            TreeEntry e = std::move(l.entry);
            levels.pop_back();
            if (!up(w) || !done) return stop();
            if (w.mode == TreeMode::moveInPlace) dos.removeSubdir(w.from.here(), e);
            continue;
        }
        const TreeEntry e = l.c.listed[l.next++];
        if (!directoryInTree(e)) {
            // A failed rename leaves the file where it is, and says so. A FIFO, socket or
            // device is renamed as well: no data of it is read.
            if (w.mode == TreeMode::moveInPlace && (fileInTree(e) || specialInTree(e)) &&
                !dos.moveEntry(w.from.here(), e, w.to.here()))
                cannotMove(w.s, joinPath(w.from.here().dosPath(), e.name));
            continue;
        }
        l.c.subdirs = true;
        if (e.kind == TreeEntry::Kind::link) {
            if (w.mode == TreeMode::moveInPlace) {
                if (!dos.moveEntry(w.from.here(), e, w.to.here()))
                    cannotMove(w.s, joinPath(w.from.here().dosPath(), e.name));
                continue;
            }
            CopyResult result = escAborts(w.s) ? CopyResult::stop : copyLinkItem(w.s, w.from.here(), e, w.to.here());
            if (result != CopyResult::copied) keepOriginals(w.s);
            if (result == CopyResult::stop) return stop();
            continue;
        }
        if (!w.from.down(e)) {
            std::string path = joinPath(w.from.here().dosPath(), e.name);
            if (dos.lastError() != kErrOtherFileSystem) {
                if (!unlistable(w.s, path)) return stop();
                continue;
            }
            tellMountPoint(w.s, path);
            keepOriginals(w.s);
            continue;
        }
        TreeDir made;
        if (!dos.makeSubdir(w.to.here(), e.host, e.name, made, w.from.here().permissions())) {
            w.from.up();
            cannotMake(w.s);
            return stop();
        }
        Level inner;
        inner.entry = e;
        inner.noted = std::make_unique<NotedDir>(w.s, e, w.from.here());
        w.to.down(std::move(made));
        levels.push_back(std::move(inner));
        if (!list()) return stop();
    }
}

// The hidden copy `made` of `dest` takes its name; `done` is what the walk gave (0: it
// was stopped) and is given back unless the copy could not be placed.
int place(Shell& s, const TreeDir& dest, TreeDir& made, int done) {
    Dos& dos = s.dos;
    if (dos.placeSubdir(dest, made)) return done;
    bool taken = dos.lastError() == kErrFileExists;
    dos.dropSubdir(dest, made);  // a copy: the originals are all where they were
    if (!taken) return cannotMake(s);
    messageBox(s, "Directory of same name exists... SKIPPING");
    keepOriginals(s);
    return done;
}

} // namespace

int walkTree(Shell& s, const std::string& sourceDrive, const std::string& sourceDir,
             const std::string& target, const std::string& name, TreeMode mode) {
    std::string tree = sourceDrive + sourceDir + name;
    auto intoItself = [&] {
        messageBox(s, "Cannot move a directory into itself!  Cancelling...");
        s.ops.keepOriginals = true;
        return 0;
    };
    if (target == tree || target.rfind(tree + "\\", 0) == 0) return intoItself();
    Dos& dos = s.dos;
    TreeDir parent, dest;
    TreeEntry top;
    if (!dos.openTree(sourceDrive + sourceDir, parent) || !dos.findEntry(parent, name, top)) return unlistable(s, tree);
    if (!dos.openTree(target, dest)) return cannotMake(s);
    if (top.kind == TreeEntry::Kind::link) {
        // The link itself moves, or is copied as a link.
        if (mode == TreeMode::moveInPlace) {
            if (!dos.moveEntry(parent, top, dest)) cannotMove(s, tree);
            return 1;
        }
        CopyResult result = copyLinkItem(s, parent, top, dest);
        if (result != CopyResult::copied) keepOriginals(s);
        return result == CopyResult::stop ? 0 : 1;
    }
    // Another name of the same directory: the host's directories tell.
    if (dos.within(target, tree) == 1) return intoItself();
    TreeDir source;
    if (!dos.openSubdir(parent, top, source, true)) return unlistable(s, tree);
    // The target inside the tree where no path shows it (a bind mount of a directory of
    // the tree): only a tree on the target's device can hold it.
    if (source.id().dev == dest.id().dev && dos.treeHolds(source, dest.id())) return intoItself();
    TreeDir made;
    // Where no hidden directory can be made, the copy goes straight into its place.
    bool hidden = mode == TreeMode::copy && dos.makeHiddenSubdir(dest, top.host, name, made, source.permissions());
    if (!hidden && !dos.makeSubdir(dest, top.host, name, made, source.permissions())) return cannotMake(s);
    NotedDir noted(s, top, source);
    Walk w{s, mode, TreePath(dos), TreePath(dos)};
    w.from.start(std::move(source));
    w.to.start(std::move(made));
    int done = walkLevels(w);
    if (hidden) return place(s, dest, w.to.top(), done);
    if (!done) return 0;
    if (mode == TreeMode::moveInPlace) dos.removeSubdir(parent, top);  // one left with hidden files in it stays
    return 1;
}

} // namespace vd
