// Starting programs: wait for a child program, or replace the current process by it.
// The terminal is handed over in its normal modes first and taken back afterwards.
#pragma once
#include <string>
#include <vector>

namespace vd {

class Machine;

// Run hostProgram (a host path; no PATH search) with argv (argv[0] included; an empty
// argv passes hostProgram as argv[0]) in the current working directory and environment,
// and wait for it. Returns its exit code (128 + the signal number when a signal ended
// it), or -1 when it could not be started.
int runProgramWait(Machine& machine, const std::string& hostProgram,
                   const std::vector<std::string>& argv);

// A program of the system itself (varshell, varcmd, varprefs): the file of that name
// beside the running program's own file, else the first in an absolute directory of
// PATH. Never the current directory, which empty and relative entries of PATH name.
// "" when there is none.
std::string findSystemProgram(const std::string& name);
// The directory of the running program's file; "" when it cannot be known.
std::string programDirectory();
// The look-up itself: besideDir first (unless empty), then the absolute entries of the
// colon-separated pathList.
std::string findProgramIn(const std::string& name, const std::string& besideDir,
                          const std::string& pathList);

// Ends this process with its parent: from now on the parent's end sends SIGHUP (also to
// a program that replaces the process; not to children). False when `parent` is not the
// parent any more (it ended before the tie was made).
bool tieToParent(int parent);
// True while `parent` is still this process's parent.
bool parentIs(int parent);

// Replace the current process by hostProgram. Returns only when that failed: -1, with
// the terminal taken back.
int runProgramInPlace(Machine& machine, const std::string& hostProgram,
                      const std::vector<std::string>& argv);

} // namespace vd
