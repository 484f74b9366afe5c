// A directory tree copied, or moved in place on its drive, depth first: the new tree is
// made as the walk enters each directory; a copy copies each directory's files once its
// subdirectories are complete, a move renames each file as the listing reaches it and
// removes each old directory once it is empty.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

struct Walk {
    Shell& s;
    int mode;                    // 1 move in place, 2 copy
    std::vector<FileId> seen;    // directories entered or made: a link loop ends
};

// The directory `name` made in `parent` under the host name of `source` (its long name
// kept), or the one already there; `made` receives its DOS path. 0 when it cannot be
// entered afterwards.
int makeTargetDir(Walk& w, const std::string& parent, const std::string& name,
                  const std::string& source, std::string& made) {
    Dos& dos = w.s.dos;
    made = joinPath(parent, name);
    std::string longName, parentHost;
    bool keepName = dos.longName(source, longName) && dos.toHost(parent, parentHost);
    dos.makeDir(made, keepName ? &longName : nullptr);  // an existing directory is used
    if (keepName && !dos.fromHost(parentHost + "/" + longName, made)) return 0;
    if (!dos.changeDir(made)) return 0;
    FileId id;
    if (dos.fileId(made, id)) w.seen.push_back(id);
    return 1;
}

int cannotMake(Shell& s) {
    messageBox(s, "Could not create a new directory name - Cancelling");
    s.ops.keepOriginals = 1;
    s.ops.movedInPlace = 0;
    return 0;
}

// What the walk found in one directory.
struct Contents {
    std::vector<Listed> listed;
    bool subdirs = false;  // it held subdirectories, handled since the listing
};

// The files of `from` copied into `to`, its subdirectories complete. Without any, nothing
// has happened since its listing, which serves again.
int copyFiles(Walk& w, const Contents& c, const std::string& from, const std::string& to) {
    return c.subdirs ? copyDirFiles(w.s, from, to) : copyListedFiles(w.s, c.listed, from, to);
}

// Handles the contents of `from` into `to`; 0 ends the whole walk.
int handleTree(Walk& w, const std::string& from, const std::string& to, Contents& c) {
    Dos& dos = w.s.dos;
    c.listed = listDir(w.s, from);
    for (const Listed& e : c.listed) {
        std::string src = joinPath(from, e.name);
        if (!e.isDir) {
            if (w.mode == 1) dos.rename(src, joinPath(to, e.name));  // a failure leaves it
            continue;
        }
        c.subdirs = true;
        if (w.mode == 1 && e.link) {
            dos.rename(src, joinPath(to, e.name));  // a link moves as itself
            continue;
        }
        FileId id;
        if (dos.fileId(src, id)) {
            if (std::find(w.seen.begin(), w.seen.end(), id) != w.seen.end()) continue;
            w.seen.push_back(id);
        }
        std::string sub;
        if (!makeTargetDir(w, to, e.name, src, sub)) return cannotMake(w.s);
        Contents inner;
        if (!handleTree(w, src, sub, inner)) return 0;
        if (w.mode == 2) {
            if (!copyFiles(w, inner, src, sub)) return 0;
        } else {
            dos.removeDir(src);  // one left with hidden files in it stays
        }
    }
    return 1;
}

} // namespace

int walkTree(Shell& s, const std::string& sourceDrive, const std::string& sourceDir,
             const std::string& target, int sourceWindow, int entryIndex, int mode) {
    const FileEntry& entry = s.desk.dirWindows[sourceWindow]->entries[entryIndex];
    std::string name = entry.name;
    std::string tree = sourceDrive + sourceDir + name;
    auto intoItself = [&] {
        messageBox(s, "Cannot move a directory into itself!  Cancelling...");
        s.ops.keepOriginals = 1;
        return 0;
    };
    if (target == tree || target.rfind(tree + "\\", 0) == 0) return intoItself();
    if (mode == 1 && s.dos.isLink(tree)) {
        s.dos.rename(tree, joinPath(target, name));  // the link itself moves
        return 1;
    }
    // Another name of the same directory: the host's directories tell.
    if (s.dos.within(target, tree) == 1) return intoItself();
    Walk w{s, mode, {}};
    FileId id;
    if (s.dos.fileId(tree, id)) w.seen.push_back(id);
    std::string top;
    if (!makeTargetDir(w, target, name, tree, top)) return cannotMake(s);
    Contents contents;
    if (!handleTree(w, tree, top, contents)) return 0;
    if (mode == 2) return copyFiles(w, contents, tree, top);
    s.dos.removeDir(tree);
    return 1;
}

} // namespace vd
