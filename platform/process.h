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

// Replace the current process by hostProgram. Returns only when that failed: -1, with
// the terminal taken back.
int runProgramInPlace(Machine& machine, const std::string& hostProgram,
                      const std::vector<std::string>& argv);

} // namespace vd
