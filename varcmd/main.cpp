// varcmd: this system's command interpreter. "varcmd /c LINE" runs one command line and
// ends with its exit code; "varcmd /k LINE" runs it and then shows the prompt; without
// arguments it shows the prompt.
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/dos.h"
#include "varcmd/cmd.h"
#include "varcmd/cmdline.h"
#include "varcmd/interactive.h"
#include "varcmd/run.h"

using namespace vd;
using namespace vd::varcmd;

int main(int argc, char** argv) {
    Dos dos(Dos::defaultDriveMap());
    dos.adoptHostWorkingDirectory();
    // Outside every drive the host directory follows the DOS one, so that the names a
    // program gets mean what they meant to the user.
    char cwd[PATH_MAX];
    std::string here;
    if (!getcwd(cwd, sizeof cwd) || !dos.fromHost(cwd, here)) dos.selectDrive(dos.currentDrive());
    setUpSignals();
    Cmd cmd(dos);
    if (argc < 2) return runPromptLoop(cmd, Io{});
    // The command tail: the arguments joined by blanks (it may also come as one argument,
    // blank first), then the switch and the command line after it.
    std::string tail;
    for (int i = 1; i < argc; ++i) tail += std::string(i > 1 ? " " : "") + argv[i];
    tail = textAfterWords(tail, 0);
    std::string sw = upper(tail.substr(0, 2));
    if (sw != "/C" && sw != "/K") {
        complain(Io{}, "Usage: varcmd [/c|/k command line]");
        return 2;
    }
    std::string line = tail.substr(2);
    int rc = runLine(cmd, line, Io{});
    if (sw == "/K" && !cmd.exitRequested) rc = runPromptLoop(cmd, Io{});
    return rc & 0xFF;
}
