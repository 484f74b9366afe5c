// Reading VARDECK.CFG into the shell's settings at start-up.
#include "shell/core/core.h"
#include "shell/persist/persist.h"
#include "shell/settings/trust.h"

namespace vd {

void readConfiguration(Shell& s) {
    if (!restoreStartDrive(s)) return;
    std::string host;
    if (!findSystemFile(s, "VARDECK.CFG", host)) {
        messageBox(s, "Could not find VARDECK.CFG in path - Using defaults...");
        return;
    }
    // One character past the limit tells whether the limit cuts a number.
    std::string text;
    const Trust trust = readTrustedFile(host, kConfigReadLimit + 1, text);
    if (trust == Trust::Unreadable) return;
    if (trust != Trust::Trusted) {
        messageBox(s, distrustMessage("VARDECK.CFG", trust, "Using defaults..."));
        return;
    }
    parseConfiguration(text, s.cfg);
}

} // namespace vd
