// The Esc check of a copy: between files, and between the chunks of a big file.
#include "shell/fileops/fileops.h"

namespace vd {

int escAborts(Shell& s) {
    bool esc = false;
    while (s.kit.keyReady())
        if ((s.kit.readKeyRaw() & 0xFF) == 27) esc = true;
    if (!esc) return 0;
    return choiceBox(s, "ESC key was pressed", " ", "Resume", "Abort");
}

} // namespace vd
