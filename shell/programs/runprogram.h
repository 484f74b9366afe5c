// Running programs: every program the shell starts goes through the command interpreter
// named by COMSPEC, with "/c" and a command tail, in wait or overlay mode.
#pragma once
#include <string>

#include "shell/core/shell.h"

namespace vd {

// Runs `command` (a file name, possibly followed by parameters) from the drive and
// directory of `location` ("" = the start drive, directory unchanged) with `argument`
// after it. A file that is not a program runs through the program of its relation, or
// not at all. Every outcome is reported to the user; droppedIcon is -1 afterwards.
void runProgram(Shell& s, const std::string& location, const std::string& command,
                const std::string& argument);

// Runs the system's viewer on the file `name` in the directory of `location`, whatever
// its extension, as a run through a relation to the viewer (no pause after it).
void viewDocument(Shell& s, const std::string& location, const std::string& name);

// The command tail the interpreter gets: a blank, "/c" and the words joined by single
// blanks (" /c WP.EXE  " for WP.EXE with the argument " "); an empty argument ends it.
std::string commandTail(const std::string& command, const std::string& argument);

// Without COMSPEC in the environment: the system's own interpreter, varcmd, found
// beside the launcher or along PATH, as a DOS path (a host path when it lies outside
// every drive). Nothing changes when COMSPEC is set or varcmd is not found.
void setDefaultComspec(Shell& s);
// The host file COMSPEC names (a DOS path or a host path); "" when it is not set or
// names nothing reachable.
std::string comspecHostPath(Shell& s);

} // namespace vd
