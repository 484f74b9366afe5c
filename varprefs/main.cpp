// varprefs: the preferences program. It edits the VARDECK.CFG the shell reads (or makes
// one in the data directory) on a form of the 26 settings, with the mouse and keys.
#include <cstdio>

#include "kit/kit.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "shell/settings/places.h"
#include "varprefs/cfgfile.h"
#include "varprefs/form.h"

using namespace vd;
using namespace vd::varprefs;

int main() {
    // The file first: the shell's search from the directory the program was started in.
    Dos dos(Dos::defaultDriveMap());
    dos.adoptHostWorkingDirectory();
    const std::string dataDir = defaultDataDir();
    const ConfigPlace place = locateConfiguration(dos, dataDir, systemSettingsDirs(programDirectory()));

    FormState st;
    Settings read;
    Trust trust = Trust::Trusted;
    int count = place.exists ? loadConfiguration(place.path, read, &trust) : 0;
    std::string changed;
    st.values = normalisedSettings(read, changed);
    if (!place.exists) {
        st.fileLine = "New file: " + place.path;
        showMessage(st, "No VARDECK.CFG was found: these are the built-in defaults.", false);
    } else {
        st.fileLine = (place.savePath == place.path ? "Editing " : "New file: ") + place.savePath;
        if (count < 0 && trust != Trust::Unreadable)
            showMessage(st, distrustMessage("VARDECK.CFG", trust, "Using defaults"), true);
        else if (count < 0) showMessage(st, "The file cannot be read: these are the built-in defaults.", true);
        else if (count < kSettingCount)
            showMessage(st, "Only " + std::to_string(count) + " of the 26 values could be read; the rest are defaults.", true);
        else if (!changed.empty()) showMessage(st, "Brought into range: " + changed, true);
        else if (place.savePath != place.path) showMessage(st, "The system's settings, from " + place.path, false);
    }

    TerminalBackend terminal;
    // The form is laid out for 80x25: a larger terminal shows it at its top-left.
    terminal.fixSize({kMinRows, kMinCols});
    if (!terminal.start()) {
        std::fputs("varprefs: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    Machine machine(terminal);
    Kit kit(machine);
    kit.showCursor(false);
    if (machine.mouseReset()) {
        machine.limitPointer(0, kRows - 1, 0, kCols - 1);
        machine.setPointer(12, 39);
    }
    runForm(kit, st, [&](const Settings& cfg, std::string& why) {
        return writeConfiguration(place.savePath, cfg, why);
    });
    kit.closeAll();
    terminal.shutdown();
    return 0;
}
