#include "platform/termreset.h"

namespace vd {

std::string freshLine(int cols) {
    // Writing a line's width of blanks ends on the cursor's line, waiting to wrap, when the
    // cursor stood at its start, and on the next line otherwise; a carriage return then
    // goes to that line's start.
    if (cols <= 0) return "\r\n";
    return std::string(static_cast<size_t>(cols), ' ') + "\r";
}

} // namespace vd
