// The end of the shell: back to the drive and directory the user started in, a clean
// screen with the hardware cursor, and the launcher told not to start the shell again.
#include "shell/core/core.h"

namespace vd {

void shutdownShell(Shell& s) {
    s.kit.setIdle(nullptr);
    if (s.kit.mouseMode) s.m.hidePointer();
    s.dos.selectDrive(s.block->startDrive);
    if (s.dos.currentDrive() != s.block->startDrive) printStraight(s, "\nError restoring original drive");
    std::string path = std::string(1, static_cast<char>('A' + s.block->startDrive)) + ":" + s.block->startPath;
    if (!s.dos.changeDir(path)) printStraight(s, "\nError restoring original path");
    s.kit.closeAll();
    s.m.screen.clear(static_cast<uint8_t>(s.core.startAttr & 0x7F));
    s.m.screen.cursorRow = s.m.screen.cursorCol = 0;
    s.kit.showCursor(true);
    s.block->quit = 1;
    endProcess(s, 0);
}

} // namespace vd
