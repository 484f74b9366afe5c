// varshell: the desktop shell, started (and restarted) by the launcher.
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "shell/dispatch/dispatch.h"
#include "shell/persist/persist.h"

namespace {

int refuse() {
    std::fputs("\n\n\n  Sorry, VARSHELL can only be run by VARDECK.EXE\n\n\n", stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vd;
    // Only the launcher may start the shell: it passes the block's name and its token,
    // and it is the shell's parent. The shell ends with it (a shell without its launcher
    // would hold the terminal and never be asked to stop).
    if (argc < 3 || std::strcmp(argv[2], kLauncherToken) != 0) return refuse();
    const int launcher = launcherPidOf(argv[1]);
    if (!tieToParent(launcher)) return refuse();
    ResidentBlock* block = attachResidentBlock(argv[1]);
    if (!block) return refuse();

    TerminalBackend terminal;
    // The launcher passes the desktop's fixed size, when it was given one.
    const std::string sizePrefix = std::string(kSizeOption) + "=";
    ScreenSize fixed;
    if (argc > 3 && std::strncmp(argv[3], sizePrefix.c_str(), sizePrefix.size()) == 0 &&
        parseScreenSize(argv[3] + sizePrefix.size(), fixed))
        terminal.fixSize(fixed);
    if (!terminal.start()) {
        // Without a terminal the shell cannot run at all; stop the launcher's loop too.
        std::fputs("\nvarshell: standard input and output must be a terminal\n", stdout);
        block->quit = 1;
        return 1;
    }
    Machine machine(terminal);
    Kit kit(machine);
    Dos dos(Dos::defaultDriveMap());
    dos.adoptHostWorkingDirectory();
    Shell shell(machine, kit, dos, block);
    shell.dataDir = defaultDataDir();
    shell.systemDirs = systemSettingsDirs(programDirectory());
    shell.launcherPid = launcher;
    startShell(shell);
    mainLoop(shell);
}
