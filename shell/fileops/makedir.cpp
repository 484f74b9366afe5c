// Make directory: the name of a new directory typed into a field pre-filled with the
// window's directory, made on the window's drive, then the window read again.
#include <string>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd {

int makeDirectory(Shell& s, int window) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(window)];
    s.m.hidePointer();
    PathParts p = splitPath(w.path);
    releaseBoundary(s);

    s.kit.open(boxRect(s, 5, 0, 7, 77), kBorderDouble, static_cast<uint8_t>(s.cfg.dialogBorderColor),
               static_cast<uint8_t>(s.cfg.boxTextColor));
    s.kit.title("Enter Directory Name", kTitleCenter, static_cast<uint8_t>(s.cfg.titleColor));
    s.kit.escEnabled = true;
    s.kit.clearKeyAhead();
    s.kit.stuffText(p.dir);
    s.kit.showCursor(true);
    s.kit.gotoxy(0, 0);
    std::string typed;
    s.kit.input("!U!" + std::string(77, '*'), typed);
    kitErrorTest(s);  // Esc leaves the text empty: the drive alone, which cannot be made
    s.kit.showCursor(false);
    s.kit.close();

    // The drive followed by the text: "NEW" alone is made in the drive's current
    // directory. An empty text (Esc) makes nothing, even where the drive alone would name
    // a current directory that has gone meanwhile.
    if (typed.empty() || !s.dos.makeDir(p.drive + typed)) {
        s.m.showPointer();
        messageBox(s, "Unable to create directory");
        return 0;
    }
    takeBoundary(s);
    readDirectory(s, w, window);
    return 1;
}

} // namespace vd
