// What counts as a program the shell can bind documents to: a DOS program by its
// extension, or a host program (a script or an executable) whatever its name.
#pragma once
#include <string>

#include "shell/core/shell.h"

namespace vd {

// 1 when `name` (an 8.3 name as a listing gives it, in the directory of the DOS path
// `dir`, which ends with a backslash) has the extension .EXE, .COM or .BAT, or names a
// regular host file with an execute bit whose content begins with "#!" or the ELF
// signature; else 0.
int isProgramFile(Shell& s, const std::string& dir, const std::string& name);

} // namespace vd
