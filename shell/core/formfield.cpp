// One field of a form read through the kit's input: the current value typed ahead, so
// that the user edits it in place.
#include "shell/core/dialog.h"

namespace vd {

std::string readField(Shell& s, int row, int col, const std::string& start, const std::string& format) {
    s.kit.clearKeyAhead();
    s.kit.stuffText(start);
    s.kit.gotoxy(row, col);
    std::string typed;
    s.kit.input(format, typed);
    kitErrorTest(s);
    return typed;
}

} // namespace vd
