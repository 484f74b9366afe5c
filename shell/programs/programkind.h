// What counts as a program: a DOS name with a program's extension, or a host file that
// the system can execute directly whatever its name (a script or a Linux executable).
#pragma once
#include <string>

#include "shell/core/shell.h"

namespace vd {

// ".EXE", ".COM" or ".BAT", compared as DOS names are spelt: in upper case.
bool isProgramExtension(const std::string& ext);

// A regular host file with execute permission whose content begins with "#!" or the
// ELF signature.
bool isExecutableHostFile(const std::string& hostPath);

// Is the file a DOS path names a program: by its extension, or as an executable host
// file. 1 or 0.
int isProgramFile(Shell& s, const std::string& dosPath);

} // namespace vd
