// Deleting every listed file of the current directory, for a tree being deleted.
#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

int deleteFilesHere(Shell& s) {
    FindData fd;
    for (int ok = s.dos.findFirst("*.*", kAttrDirectory, fd); ok; ok = s.dos.findNext(fd)) {
        if (isDirectoryAttr(fd.attr)) continue;
        // A file that has gone meanwhile is as good as deleted.
        if (s.dos.removeFound(fd) || s.dos.lastError() == kErrFileNotFound) continue;
        std::string name = fd.name;
        fd.state.reset();  // the search ends here
        messageBox(s, "Could not delete " + name + ". (Read Only?) CANCELLING...");
        return -1;
    }
    return 0;
}

} // namespace vd
