// The interactive interpreter: the prompt, a line, the line run, until EXIT or the end
// of the input. COMMAND and COMMAND.COM name it, wherever a file of that name lies.
#pragma once
#include "varcmd/cmd.h"
#include "varcmd/cmdline.h"

namespace vd::varcmd {

// 0 once the user has left it.
int runPromptLoop(Cmd& cmd, Io io);
// COMMAND as a command: a new interpreter in a process of its own (what it changes in
// the environment and the directories stays with it). /C runs the rest of the line and
// ends, /K runs it and then shows the prompt; otherwise the prompt.
int runInterpreter(Cmd& cmd, const Command& c, Io io);

} // namespace vd::varcmd
