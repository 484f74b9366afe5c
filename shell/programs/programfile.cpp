// Telling programs from documents: the DOS extensions first, then a look at the host
// file's mode and first bytes.
#include "shell/programs/programfile.h"

#include <sys/stat.h>

namespace vd {

namespace {

bool hasProgramExtension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    return ext == ".EXE" || ext == ".COM" || ext == ".BAT";
}

// A regular file with an execute bit, read through the DOS layer for its signature.
bool isHostProgram(Shell& s, const std::string& dosPath) {
    std::string host;
    struct stat st {};
    if (!s.dos.toHost(dosPath, host) || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !(st.st_mode & 0111))
        return false;
    int h = s.dos.open(dosPath, Dos::kRead);
    if (h < 0) return false;
    unsigned char head[4] = {};
    long n = s.dos.read(h, head, sizeof head);
    s.dos.close(h);
    if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
    return n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

} // namespace

int isProgramFile(Shell& s, const std::string& dir, const std::string& name) {
    return hasProgramExtension(name) || isHostProgram(s, dir + name) ? 1 : 0;
}

} // namespace vd
