// The commands the interpreter carries out itself: EXIT, CD/CHDIR, a drive change (D:),
// DIR, CLS, ECHO, SET, PATH, PROMPT, TYPE, VER, MD/MKDIR, RD/RMDIR, DEL/ERASE,
// REN/RENAME, COPY, and the batch commands REM, PAUSE, GOTO, SHIFT, CALL and IF.
#pragma once
#include "varcmd/cmd.h"
#include "varcmd/cmdline.h"

namespace vd::varcmd {

// When the command word names a built-in command (also run together with its first
// argument, as in CD\ or ECHO.), carry it out: true, and its result in rc.
bool runBuiltin(Cmd& cmd, const Command& c, Io io, int& rc);

} // namespace vd::varcmd
