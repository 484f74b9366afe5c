// Deleting every listed file of a directory, for a tree being deleted.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

int deleteFilesIn(Shell& s, const TreeDir& dir, const std::vector<TreeEntry>& listed) {
    // The files up to the first one the listing shows read-only go at once; from there
    // one by one, which tells of the first that stays.
    std::vector<const TreeEntry*> files;
    for (const TreeEntry& e : listed) {
        if (!fileInTree(e)) continue;
        if (e.kind != TreeEntry::Kind::link && (e.attr & kAttrReadOnly)) break;
        files.push_back(&e);
    }
    std::vector<char> removed;
    size_t dealt = files.size() > 1 ? s.dos.removeFilesIn(dir, files, removed) : 0;
    size_t seen = 0;  // the listing's files so far; the first `dealt` were dealt with at once
    for (const TreeEntry& e : listed) {
        if (!fileInTree(e)) continue;
        if (seen < dealt && removed[seen++]) continue;
        // A file that has gone meanwhile is as good as deleted.
        if (s.dos.removeEntry(dir, e) || s.dos.lastError() == kErrFileNotFound) continue;
        messageBox(s, "Could not delete " + e.name + ". (Read Only?) CANCELLING...");
        return -1;
    }
    return 0;
}

} // namespace vd
