// The keyboard dispatch: every command that is not a mouse gesture is a key, and runs
// on the active object when its row of the command table is available.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/dispatch.h"

namespace vd {

int keyDispatch(Shell& s, uint16_t key) {
    takeBoundary(s);
    // The key itself, as the keyboard gave it: the pointer makes no keys here.
    if (key == kReadKey) key = s.kit.readKeyRaw();
    Target t = activeTarget(s, lookupKeys);
    t.key = key;
    if (const Command* c = commandForKey(key, t); c && available(s, *c, t)) c->run(s, t);
    // Keys typed while the command ran are dropped.
    while (s.kit.keyReady()) s.kit.readKeyRaw();
    releaseBoundary(s);
    return 1;
}

} // namespace vd
