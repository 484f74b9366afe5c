// Deleting every listed file of a directory, for a tree being deleted.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

int deleteFilesHere(Shell& s) {
    TreeDir here;
    std::vector<TreeEntry> listed;
    // One that cannot be listed is put to the user: Abort cancels the delete.
    if (!s.dos.openTree(".", here) || !s.dos.listTree(here, listed)) return unlistableBox(s, here.dosPath()) ? 0 : -1;
    return deleteFilesIn(s, here, listed);
}

int deleteFilesIn(Shell& s, const TreeDir& dir, const std::vector<TreeEntry>& listed) {
    for (const TreeEntry& e : listed) {
        if (!fileInTree(e)) continue;
        // A file that has gone meanwhile is as good as deleted.
        if (s.dos.removeEntry(dir, e) || s.dos.lastError() == kErrFileNotFound) continue;
        messageBox(s, "Could not delete " + e.name + ". (Read Only?) CANCELLING...");
        return -1;
    }
    return 0;
}

} // namespace vd
