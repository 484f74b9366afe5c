// The question a move in place asks when a file of the same name is in the way: skip or
// overwrite, this once or for every further clash of the operation. Mouse only.
#include "shell/core/dialog.h"
#include "shell/fileops/fileops.h"

namespace vd {

Overwrite askOverwrite(Shell& s, const std::string& name) {
    releaseBoundary(s);
    s.m.hidePointer();
    s.kit.open(boxRect(s, 7, 14, 17, 64), kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.title("File already exists", kTitleCenter, 0x4E);
    s.kit.printCentered(1, 0x4F, name);
    s.kit.printCentered(3, 0x47, "[ ] Repeat for future occurences");
    WinHandle mark = s.kit.open(boxRect(s, 11, 24, 11, 24), kBorderNone, 0x4F, 0x4F);
    WinHandle skip = openRedButton(s, 29, 34, "Skip");
    WinHandle over = openRedButton(s, 39, 49, "Overwrite");
    s.m.showPointer();

    s.m.forcePointer(true);
    bool marked = false;
    Overwrite answer = Overwrite::unasked;
    while (answer == Overwrite::unasked) {
        MouseState ms = s.m.mouse();
        if (ms.buttons != kLeftButton) {
            s.m.pump(1);
            continue;
        }
        WinHandle at = s.kit.windowAt(ms.row, ms.col);
        if (at != mark && at != skip && at != over) {
            s.m.pump(1);  // a press anywhere else is ignored
            continue;
        }
        waitRelease(s);
        if (at == skip) answer = marked ? Overwrite::skipAll : Overwrite::skip;
        else if (at == over) answer = marked ? Overwrite::overwriteAll : Overwrite::overwrite;
        else {
            marked = !marked;
            s.m.hidePointer();
            s.kit.activate(mark);
            s.kit.putChar(0, 0, marked ? 0x04 : ' ', 0x4F);
            s.m.showPointer();
        }
    }
    s.m.forcePointer(false);
    closeDialog(s, 4);
    takeBoundary(s);
    return answer;
}

} // namespace vd
