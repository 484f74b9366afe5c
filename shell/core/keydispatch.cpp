// The keyboard dispatch: every command that is not a mouse gesture is a key.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

int keyDispatch(Shell& s, uint16_t key) {
    takeBoundary(s);
    if (key == kReadKey) key = s.kit.readKeyRaw();
    findWindow(s, s.kit.active(), 2);
    refreshMenus(s);
    switch (key) {
    case 0x2D00:  // Alt-X
        releaseBoundary(s);
        shutdownShell(s);
    default:
        break;
    }
    while (s.kit.keyReady()) s.kit.readKeyRaw();
    releaseBoundary(s);
    return 1;
}

} // namespace vd
