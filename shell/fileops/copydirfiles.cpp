// The files of one directory (not its subdirectories) copied into another.
#include "shell/fileops/fileops.h"

namespace vd {

int copyDirFiles(Shell& s, const std::string& sourceDir, const std::string& targetDir) {
    return copyListedFiles(s, listDir(s, sourceDir), sourceDir, targetDir);
}

// Gives 0 once the user stops the copy, else 1, even when files were skipped or none were listed.
int copyListedFiles(Shell& s, const std::vector<Listed>& listed, const std::string& sourceDir,
                    const std::string& targetDir) {
    for (const Listed& e : listed) {
        if (e.isDir) continue;
        int result = escAborts(s) ? 0 : copyFile(s, joinPath(sourceDir, e.name), joinPath(targetDir, e.name));
        if (result == 2) continue;
        // Skipped (1) and stopped (0) both leave a file uncopied, so the flag is set before the
        // return: copyMove then keeps a move's originals.
        s.ops.keepOriginals = 1;
        s.ops.movedInPlace = 0;
        if (result == 0) return 0;
    }
    return 1;
}

} // namespace vd
