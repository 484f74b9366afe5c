#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/core/shell.h"

namespace vd {

void endProcess(Shell& s, int code) {
    if (s.exitProcess) s.exitProcess(code);
    // Give the terminal back and leave without running destructors: the shell's records
    // die with the process, as they would on DOS.
    s.m.pump(0);
    s.m.shutdownTerminal();
    std::fflush(stdout);
    _exit(code);
}

} // namespace vd
