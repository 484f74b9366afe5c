// Entering a subdirectory or the parent of a directory window.
#include <cstring>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

// The window's directory is gone: say so and show the root of its drive, as Esc does.
void vanished(Shell& s) {
    messageBox(s, "No such directory - About to re-read disk");
    updateActiveWindow(s);
}

} // namespace

void enterDirectory(Shell& s, int index, int entry) {
    DirWindow& w = *s.desk.dirWindows[index];
    PathParts p = splitPath(w.path);
    std::string dir = p.dir;
    if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    // A keyboard cursor goes to the top of the new directory (past "."), or back up
    // onto the directory it came out of.
    const bool cursor = cursorShown(w);
    const bool up = std::strcmp(w.entries[entry].name, "..") == 0;
    const std::string left = dir.substr(dir.find_last_of('\\') + 1);
    if (!s.dos.changeDir(p.drive + dir)) {
        vanished(s);
        return;
    }
    if (!s.dos.changeDir(p.drive + w.entries[entry].name)) {
        vanished(s);
        return;
    }
    std::string current;
    if (p.drive.empty() || !s.dos.getCurrentDir(driveOfLetter(p.drive[0]), current)) shutdownShell(s);
    std::string path = p.drive + "\\" + current;
    if (!current.empty()) path += "\\";
    w.path = path + p.base + p.ext;
    s.m.hidePointer();
    if (!readDirectory(s, w, index) || !cursor) return;
    int to = w.entryCount > 1 && std::strcmp(w.entries[0].name, ".") == 0 ? 1 : 0;
    for (int i = 0; up && i < w.entryCount; ++i)
        if (left == w.entries[i].name) to = i;
    setCursor(s, index, to);
}

void leaveDirectory(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    for (int i = 0; i < 2 && i < w.entryCount; ++i) {
        if (std::string(w.entries[i].name) == "..") {
            enterDirectory(s, index, i);
            return;
        }
    }
}

} // namespace vd
