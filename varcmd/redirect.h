// The files a command's redirections name, opened through the DOS layer: "<" reads an
// existing file, ">" creates or empties one, ">>" appends; NUL is the null device and
// CON the terminal.
#pragma once
#include <string>

#include "platform/dos.h"

namespace vd::varcmd {

// A descriptor (close-on-exec), or -1 with the message for the user in `error`.
int openRedirectInput(Dos& dos, const std::string& name, std::string& error);
int openRedirectOutput(Dos& dos, const std::string& name, bool append, std::string& error);

} // namespace vd::varcmd
