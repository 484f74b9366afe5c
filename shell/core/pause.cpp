// The pause prompt after a program run: the user reads the program's output first.
#include "shell/core/core.h"

namespace vd {

void pausePrompt(Shell& s) {
    if (s.block->pauseAfterRun == 0) return;
    // The prompt goes under the program's output, on the screen the program wrote to.
    s.m.showProgramScreen(true);
    s.m.printOnProgramScreen("\nHit a key or mouse button to return to Vardeck");
    while (s.m.mouse().buttons == 0 && !s.m.keyWaiting()) s.m.pump(kWaitForever);
    s.m.flushKeys();
    waitRelease(s);
    s.m.showProgramScreen(false);
}

} // namespace vd
