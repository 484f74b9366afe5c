// The Esc check of a copy: between files, and between the chunks of a big file.
#include "shell/fileops/fileops.h"

namespace vd {

bool escAborts(Shell& s) {
    bool esc = false;
    while (s.kit.keyReady())
        if ((s.kit.readKeyRaw() & 0xFF) == (keys::Esc & 0xFF)) esc = true;
    if (!esc) return false;
    return choiceBox(s, "ESC key was pressed", " ", "Resume", "Abort") == 1;
}

} // namespace vd
