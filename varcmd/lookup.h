// Finding the file a command word names, as DOS does: with a drive or directory there,
// else in the current directory and then along PATH; a name without extension as .COM,
// .EXE, .BAT and then as it stands; last the host name along the host's PATH.
#pragma once
#include <string>

#include "platform/dos.h"

namespace vd::varcmd {

enum class Found {
    none,        // "Bad command or file name"
    program,     // a host program: executed
    batch,       // a .BAT file that is not a host program: run line by line
    dosProgram,  // a .COM or .EXE file Linux cannot execute
};

struct Location {
    Found kind = Found::none;
    std::string hostPath;
    std::string dosPath;  // empty for a program found along the host's PATH
};

// A regular file with an execute bit whose content begins with "#!" or the ELF
// signature.
bool isHostProgram(const std::string& hostPath);
// The word names this system's COMMAND.COM (COMMAND or COMMAND.COM, in any directory).
bool namesInterpreter(const std::string& word);
Location lookUp(Dos& dos, const std::string& word);

} // namespace vd::varcmd
