// The command interpreter: COMSPEC's default and the host file it names.
#include "platform/process.h"
#include "shell/programs/runprogram.h"

namespace vd {

// Builds the interpreter's " /c " arguments, with "DIR" and "A:" giving " /c DIR A:", and keeps
// COMSPEC usable both as a DOS path and as a host path.
std::string commandTail(const std::string& command, const std::string& argument) {
    std::string tail = " /c " + command;
    if (!argument.empty()) tail += " " + argument;
    return tail;
}

void setDefaultComspec(Shell& s) {
    if (!s.dos.getEnv("COMSPEC").empty()) return;
    std::string host = findSystemProgram("varcmd");
    if (host.empty()) return;
    std::string dosPath;
    // A host path with no DOS form is stored unchanged; comspecHostPath returns it untranslated if
    // it starts with '/'.
    s.dos.setEnv("COMSPEC", s.dos.fromHost(host, dosPath) ? dosPath : host);
}

std::string comspecHostPath(Shell& s) {
    std::string comspec = s.dos.getEnv("COMSPEC");
    if (comspec.empty()) return {};
    if (comspec[0] == '/') return comspec;
    std::string host;
    return s.dos.toHost(comspec, host) ? host : std::string();
}

} // namespace vd
