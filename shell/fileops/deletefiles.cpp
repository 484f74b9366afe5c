// Deleting every listed file of a directory, for a tree being deleted.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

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
