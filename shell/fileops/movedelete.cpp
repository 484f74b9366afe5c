// The delete that ends a move to another drive. It removes what the copy noted, not
// what the directory holds by then: each entry only while its device, inode, size and
// times are still those it had when its copy was committed, each directory only when the
// same one (by device and inode) is found where it was and is empty afterwards. Every
// entry is named relative to its directory held open, so a directory renamed or swapped
// for a link since the copy is never entered. What was appended, replaced or added since
// the copy stays, and the user is told.
#include <unordered_map>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

void noteCopied(Shell& s, CopiedItem item) {
    MoveRecord* r = s.ops.record;
    if (!r) return;
    (r->walk.empty() ? r->items : r->walk.back()->inside).push_back(std::move(item));
}

NotedDir::NotedDir(Shell& s, const TreeEntry& entry, const TreeDir& opened) : record_(s.ops.record) {
    if (!record_) return;
    CopiedItem dir;
    dir.name = entry.name;
    dir.host = entry.host;
    dir.dir = true;
    dir.stamp.id = opened.id();
    std::vector<CopiedItem>& into = record_->walk.empty() ? record_->items : record_->walk.back()->inside;
    into.push_back(std::move(dir));
    record_->walk.push_back(&into.back());
}

NotedDir::~NotedDir() {
    if (record_) record_->walk.pop_back();
}

namespace {

struct MoveDelete {
    Shell& s;
    bool kept = false;  // something copied was found changed, or something new is there
};

// A file or link the copy noted; 0 when the delete is cancelled. A read-only one of the
// window itself stays without a word; one inside a tree cancels the delete.
int deleteNoted(MoveDelete& d, const TreeDir& dir, const CopiedItem& item, bool inTree) {
    if (d.s.dos.removeIfUnchanged(dir, item.host, item.stamp)) return 1;
    int err = d.s.dos.lastError();
    if (err == kErrFileNotFound || err == kErrPathNotFound) return 1;  // gone: nothing of it is lost
    if (err == kErrAccessDenied) {
        if (!inTree) return 1;
        messageBox(d.s, "Could not delete " + item.name + ". (Read Only?) CANCELLING...");
        return 0;
    }
    d.kept = true;
    return 1;
}

// Whether a directory holds anything a listing shows.
bool showsEntries(Shell& s, const TreeDir& dir) {
    std::vector<TreeEntry> listed;
    if (!s.dos.listTree(dir, listed)) return true;
    for (const TreeEntry& e : listed)
        if (listedInTree(e) || fileInTree(e)) return true;
    return false;
}

// Opens a directory the copy noted, below `parent`, only while it is the same one. One
// that has gone is as good as deleted; one that is another directory, or no directory,
// now stays and is told.
bool openNoted(MoveDelete& d, const TreeDir& parent, const CopiedItem& item, TreeDir& dir) {
    if (d.s.dos.reopenSubdir(parent, item.host, item.name, item.stamp.id, dir)) return true;
    int err = d.s.dos.lastError();
    if (err != kErrFileNotFound && err != kErrPathNotFound) d.kept = true;
    TreeEntry now;
    if (err == kErrPathNotFound && d.s.dos.findEntry(parent, item.name, now)) d.kept = true;
    return false;
}

// Removes a directory the copy noted from `parent` once what it noted inside is gone.
// Hidden and system entries were not copied and keep it, without a word.
void removeNotedDir(MoveDelete& d, const TreeDir& parent, const CopiedItem& item) {
    TreeEntry e;
    e.name = item.name;
    e.host = item.host;
    e.kind = TreeEntry::Kind::directory;
    if (d.s.dos.removeSubdir(parent, e)) return;
    TreeDir left;
    if (!d.s.dos.reopenSubdir(parent, item.host, item.name, item.stamp.id, left) || showsEntries(d.s, left))
        d.kept = true;
}

// A directory the copy noted, with what it noted inside, at any depth: a loop over the
// levels, the directories above the deepest ones closed and opened again as the walk
// returns (the tree walk's own path). 0 when the delete is cancelled.
int deleteNotedTree(MoveDelete& d, const TreeDir& parent, const CopiedItem& top) {
    TreeDir first;
    if (!openNoted(d, parent, top, first)) return 1;
    TreePath path(d.s.dos);
    path.start(std::move(first));
    struct Level {
        const CopiedItem* item;
        size_t next = 0;  // the next of its noted items to delete
    };
    std::vector<Level> levels{{&top}};
    while (levels.size() > 1 || levels.back().next < top.inside.size()) {
        Level& level = levels.back();
        if (level.next < level.item->inside.size()) {
            const CopiedItem& inner = level.item->inside[level.next++];
            if (!inner.dir) {
                if (!deleteNoted(d, path.here(), inner, true)) return 0;
                continue;
            }
            TreeDir sub;
            if (!openNoted(d, path.here(), inner, sub)) continue;
            path.down(std::move(sub));
            levels.push_back({&inner});
            continue;
        }
        // This directory is done: back in its parent, it goes.
        const CopiedItem& done = *level.item;
        levels.pop_back();
        if (!path.up()) {
            // The directory above is no longer the one the walk came from: nothing more
            // is deleted in it.
            d.kept = true;
            return 1;
        }
        removeNotedDir(d, path.here(), done);
    }
    removeNotedDir(d, parent, top);
    return 1;
}

} // namespace

void deleteMoved(Shell& s, const CopySources& from, const MoveRecord& record) {
    std::string dir;
    if (!enterDeleteDir(s, from.drive + from.dir, dir)) {
        s.ops.keepOriginals = true;
        return;
    }

    int files = 0, dirs = 0;
    for (const SourceItem& e : from.items) ++(e.isFile ? files : dirs);
    progressBox(s, "DELETING...", files, dirs);
    MoveDelete d{s};
    TreeDir here;
    // The directory the items were copied from, or nothing at all.
    bool same = record.known && s.dos.openTree(dir, here) && here.id() == record.dir;
    // The items the copy noted by their names, which the sources do not repeat.
    std::unordered_map<std::string, const CopiedItem*> copied;
    for (const CopiedItem& c : record.items) copied[c.name] = &c;
    for (const SourceItem& e : from.items) {
        if (e.name.empty() || e.name[0] == '.') continue;
        auto noted = copied.find(e.name);
        const CopiedItem* item = noted == copied.end() ? nullptr : noted->second;
        if (!same || !item) {
            d.kept = true;
        } else if (item->dir) {
            if (!deleteNotedTree(d, here, *item)) {
                s.dos.changeDir(dir);
                break;
            }
        } else {
            deleteNoted(d, here, *item, false);
        }
        --(e.isFile ? files : dirs);
        updateProgress(s, files, dirs);
    }
    s.kit.close();
    if (d.kept) {
        s.ops.keepOriginals = true;
        messageBox(s, "Item(s) changed since they were copied... NOT DELETING THEM");
    }
    for (size_t i = 0; i < s.desk.dirWindows.size(); ++i)
        if (s.desk.dirWindows[i].get() == from.window) readDirectory(s, *from.window, static_cast<int>(i));
    s.m.showPointer();
    s.core.moveFlag = false;
}

} // namespace vd
