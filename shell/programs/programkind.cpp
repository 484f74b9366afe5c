// Telling programs from documents.
#include "shell/programs/programkind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "shell/dirwin/dirwin.h"

namespace vd {

// Judges by extension first, so a .BAT name counts without the file being touched; other names are
// mapped to a host path and judged by mode and leading bytes.
bool isProgramExtension(const std::string& ext) {
    return ext == ".EXE" || ext == ".COM" || ext == ".BAT";
}

bool isExecutableHostFile(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(hostPath.c_str(), X_OK) != 0)
        return false;
    // O_NONBLOCK keeps open from hanging if a FIFO has replaced the file since the stat.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // The literal is split because "\x7fE" would read E as another hex digit.
    return (n >= 2 && head[0] == '#' && head[1] == '!') ||
           (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0);
}

int isProgramFile(Shell& s, const std::string& dosPath) {
    if (isProgramExtension(splitPath(dosPath).ext)) return 1;
    std::string host;
    return s.dos.toHost(dosPath, host) && isExecutableHostFile(host) ? 1 : 0;
}

} // namespace vd
