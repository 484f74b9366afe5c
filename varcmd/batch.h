// Batch files, run line by line: "@" hides a line, ":label" lines are jump targets,
// %0-%9 are the parameters, %NAME% the environment and %% a percent sign. A batch file
// named in another without CALL takes its place; with CALL it runs and returns.
#pragma once
#include <string>
#include <vector>

#include "varcmd/cmd.h"

namespace vd::varcmd {

// params[0] is the batch file's name as typed. The result is the level of the last
// program it ran.
int runBatch(Cmd& cmd, std::string dosPath, std::vector<std::string> params, Io io);
// The lines of a batch file's text: up to an end of file mark (Ctrl+Z), split at line
// ends (LF or CR LF).
std::vector<std::string> batchLines(const std::string& text);
// What one line of a batch file runs: parameters and environment substituted, without
// its "@" (then `quiet`) and leading blanks; empty for a label or a blank line.
std::string batchCommand(const Dos& dos, const std::string& raw, const std::vector<std::string>& params,
                         bool& quiet);
std::string substituteParams(const Dos& dos, const std::string& line,
                             const std::vector<std::string>& params);
// The index of the line holding `:label` (compared without case), or -1.
long findLabel(const std::vector<std::string>& lines, const std::string& label);

} // namespace vd::varcmd
