// Deleting a directory tree: each directory's files when the walk first enters it,
// then its subdirectories depth first, each removed right after its own contents.
// A symbolic link to a directory is removed as a link and never entered, so the
// delete never reaches outside the tree.
#include <vector>

#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

struct SubDir {
    std::string name;
    bool link = false;
};

std::vector<SubDir> listSubdirs(Shell& s) {
    std::vector<SubDir> out;
    FindData fd;
    for (int ok = s.dos.findFirst("*.*", kAttrDirectory, fd); ok; ok = s.dos.findNext(fd))
        if (isDirectoryAttr(fd.attr) && fd.name[0] != '.') out.push_back({fd.name, fd.link});
    return out;
}

// Empties and removes every subdirectory of the current directory, whose full DOS path
// is `here`. 0 when the delete was cancelled.
int deleteSubdirs(Shell& s, const std::string& here) {
    for (const SubDir& sub : listSubdirs(s)) {
        if (sub.link) {
            s.dos.removeLink(sub.name);
            continue;
        }
        if (!s.dos.changeDir(sub.name)) continue;
        std::string inner = here.back() == '\\' ? here + sub.name : here + "\\" + sub.name;
        if (deleteFilesHere(s) < 0 || !deleteSubdirs(s, inner)) return 0;
        s.dos.changeDir(here);
        // One that still holds hidden or system entries stays, and so do those above it.
        s.dos.removeDir(sub.name);
    }
    return 1;
}

} // namespace

int deleteTree(Shell& s, const std::string& name) {
    if (s.dos.isLink(name)) {
        s.dos.removeLink(name);
        return 1;
    }
    if (!s.dos.changeDir(name)) return 1;
    std::string here;
    int drive = s.dos.currentDrive();
    if (!s.dos.getCurrentDir(drive + 1, here)) return 0;
    here = std::string(1, static_cast<char>('A' + drive)) + ":\\" + here;
    if (deleteFilesHere(s) < 0 || !deleteSubdirs(s, here)) return 0;
    s.dos.changeDir("..");
    s.dos.removeDir(name);  // a failure is not reported: the directory stays
    return 1;
}

} // namespace vd
