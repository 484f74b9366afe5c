// The listing the copy and move work from: a directory's files and subdirectories as
// the search for "*.*" with the directory attribute returns them, "." and ".." passed over.
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

std::vector<Listed> listDir(Shell& s, const std::string& dir) {
    std::vector<Listed> out;
    FindData f;
    for (int ok = s.dos.findFirst(joinPath(dir, "*.*"), kAttrDirectory, f); ok; ok = s.dos.findNext(f)) {
        if (f.name == "." || f.name == "..") continue;
        out.push_back(Listed{f.name, isDirectoryAttr(f.attr), f.link});
    }
    return out;
}

} // namespace vd
