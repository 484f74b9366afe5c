// A drive letter typed into the icon dialog's label, and a drive icon given a new one.
#include <string>

#include "shell/core/core.h"
#include "shell/programs/desktopicons.h"

namespace vd {

int readDriveLetter(Shell& s, int start) {
    s.m.hidePointer();
    s.kit.gotoxy(1, 16);  // over the label text
    s.kit.clearKeyAhead();
    s.kit.showCursor(true);
    if (start != 0) s.kit.stuffKey(keyCodeForChar(static_cast<uint8_t>(start)));
    std::string typed;
    s.kit.input("U", typed);
    kitErrorTest(s);
    s.kit.showCursor(false);
    if (typed.size() != 1 || typed == " ") return 0;

    // A drive that exists has a current directory, ready or not (A: without a diskette).
    std::string dir;
    if (!s.dos.getCurrentDir(driveOfLetter(typed[0]), dir)) {
        s.m.showPointer();
        messageBox(s, "No such drive could be found... CANCELLING");
        s.m.hidePointer();
        return -1;
    }
    return typed[0];
}

int changeDriveIcon(Shell& s, int index) {
    DriveIcon& icon = *s.desk.driveIcons[index];
    int letter = readDriveLetter(s, icon.letter);
    closeWindows(s, 1);  // the dialog: the drive icon is active again
    if (letter > 0) {
        icon.letter = static_cast<int16_t>(letter);
        auto attr = static_cast<uint8_t>(s.cfg.driveIconColor);
        s.kit.clear(attr);
        s.kit.print(0, 1, attr, std::string(1, static_cast<char>(letter)) + ":");
    }
    s.m.showPointer();
    return 1;
}

} // namespace vd
