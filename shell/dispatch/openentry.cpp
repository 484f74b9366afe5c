// Opening what a double click opens: an entry of a directory window (a directory is
// entered, ".." leaves, a file is run or opened through its relation) or a desktop
// icon's program. The mouse and the keys share these.
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/dispatch.h"
#include "shell/programs/runprogram.h"

namespace vd {

void openEntry(Shell& s, int index, int entry) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    const FileEntry& e = w.entries[static_cast<size_t>(entry)];
    if (!e.isFile) enterDirectory(s, index, entry);
    else runProgram(s, w.path, e.name, " ");
}

void openDesktopIcon(Shell& s, int index) {
    const DesktopIcon& icon = *s.desk.desktopIcons[static_cast<size_t>(index)];
    runProgram(s, icon.iconPath, icon.runFile, "  ");
}

} // namespace vd
