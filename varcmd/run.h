// Running command lines: a single command with its redirections (built-in, batch file,
// the interactive interpreter or a host program), or the commands of a pipe, which run
// at the same time joined by real pipes.
#pragma once
#include <string>

#include "varcmd/cmd.h"
#include "varcmd/cmdline.h"

namespace vd::varcmd {

// The exit code of the line's (last) command; 0 for a blank line.
int runLine(Cmd& cmd, const std::string& line, Io io);
int runCommand(Cmd& cmd, const Command& c, Io io);

} // namespace vd::varcmd
