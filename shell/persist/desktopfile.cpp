// The desktop file: VARDECK.DSK (saved on request) and VARDECK.TMP (across a restart).
#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

void loadDesktop(Shell& s) {
    if (!restoreStartDrive(s)) return;
    std::string host;
    if (s.block->restarted == 0) {
        if (!findSystemFile(s, "VARDECK.DSK", host)) {
            s.block->restarted = 1;
            return;
        }
    } else if (!findSystemFile(s, "VARDECK.TMP", host)) {
        return;
    }
    // Reading a found desktop file comes with the desktop file format; until then the
    // desktop starts empty and the file is finished as after a load.
    if (s.block->restarted == 0) s.block->restarted = 1;
}

} // namespace vd
