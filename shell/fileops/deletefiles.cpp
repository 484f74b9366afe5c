// Deleting every listed file of the current directory, for a tree being deleted.
#include <vector>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

int deleteFilesHere(Shell& s) {
    // The names are taken first, so the deletes do not run inside the search.
    std::vector<std::string> files;
    FindData fd;
    for (int ok = s.dos.findFirst("*.*", kAttrDirectory, fd); ok; ok = s.dos.findNext(fd))
        if (!isDirectoryAttr(fd.attr)) files.push_back(fd.name);
    for (const std::string& name : files) {
        // A file that has gone meanwhile is as good as deleted.
        if (s.dos.remove(name) || s.dos.lastError() == kErrFileNotFound) continue;
        messageBox(s, "Could not delete " + name + ". (Read Only?) CANCELLING...");
        return -1;
    }
    return 0;
}

} // namespace vd
