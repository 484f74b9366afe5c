// The listings the copy, move and delete work from: a directory's files and subdirectories
// as the search for "*.*" with the directory attribute returns them, "." and ".." passed
// over, and what the tree walks say of a directory they do not enter.
#include "shell/core/core.h"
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

bool listedInTree(const TreeEntry& e) { return !(e.attr & (kAttrHidden | kAttrSystem)); }

bool directoryInTree(const TreeEntry& e) { return listedInTree(e) && isDirectoryAttr(e.attr); }

bool fileInTree(const TreeEntry& e) {
    if (e.kind == TreeEntry::Kind::link) return !(e.attr & kAttrHidden) && !isDirectoryAttr(e.attr);
    return listedInTree(e) && !isDirectoryAttr(e.attr);
}

bool specialInTree(const TreeEntry& e) {
    return e.kind == TreeEntry::Kind::other && !(e.attr & kAttrHidden);
}

void tellMountPoint(Shell& s, const std::string& dosPath) {
    tellPath(s, dosPath, " is a mount point - Skipping...");
}

bool unlistableBox(Shell& s, const std::string& dosPath) {
    return skipOrAbort(s, "Error reading directory! (no permission?)", dosPath) == CopyResult::skipped;
}

} // namespace vd
