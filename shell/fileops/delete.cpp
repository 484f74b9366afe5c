// Deleting the selection of a directory window: its files, and its directories with
// everything listed below them; then the window is read again.
#include <cctype>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

int enterDeleteDir(Shell& s, const std::string& windowPath, std::string& dir) {
    s.m.hidePointer();
    PathParts p = splitPath(windowPath);
    if (!p.drive.empty()) s.dos.selectDrive(std::toupper(static_cast<unsigned char>(p.drive[0])) - 'A');
    dir = p.drive + p.dir;
    if (p.dir.size() > 1) dir.pop_back();  // C:\DOS, but C:\ for the root
    if (s.dos.changeDir(dir)) return 1;
    messageBox(s, "No such directory - About to re-read disk");
    updateActiveWindow(s);
    s.m.showPointer();
    s.core.moveFlag = false;
    return 0;
}

void deleteSelection(Shell& s, int window) {
    DirWindow& w = *s.desk.dirWindows[window];
    std::string dir;
    if (!enterDeleteDir(s, w.path, dir)) return;

    int files = 0, dirs = 0;
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[i].selected) ++(w.entries[i].isFile ? files : dirs);
    if (s.cfg.confirmDelete && !s.core.moveFlag && !confirmBox(s, "DELETE", files, dirs)) {
        s.m.showPointer();
        return;
    }

    progressBox(s, "DELETING...", files, dirs);
    for (int i = 0; i < w.entryCount; ++i) {
        const FileEntry& e = w.entries[i];
        // "." and ".." are never selected; were one ever, it names no entry to delete.
        if (!e.selected || e.name[0] == '.') continue;
        if (e.isFile) {
            s.dos.remove(e.name);  // a read-only file stays, without a word
            --files;
        } else {
            if (!deleteTree(s, e.name)) {
                s.dos.changeDir(dir);
                break;
            }
            --dirs;
        }
        updateProgress(s, files, dirs);
    }
    s.kit.close();
    readDirectory(s, w, window);
    s.m.showPointer();
    s.core.moveFlag = false;
}

void deleteDropped(Shell& s, int window) {
    const size_t windows = s.desk.dirWindows.size();
    deleteSelection(s, window);
    if (s.desk.dirWindows.size() == windows) clearSelection(s, window);
}

} // namespace vd
