// Where the system's own files live: found beside the user's current directory, in the
// data directory, or along PATH; the desktop files only in the data directory. Host file
// reading and replacing for the data directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/vardeck";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/vardeck";
}

int restoreStartDrive(Shell& s) {
    s.dos.selectDrive(s.block->startDrive);
    if (s.dos.currentDrive() != s.block->startDrive) {
        messageBox(s, "Could not restore original drive");
        return 0;
    }
    return 1;
}

static bool isRegularFile(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int findSystemFile(Shell& s, const std::string& name, std::string& hostPath) {
    return findSystemFileIn(s.dos, s.dataDir, name, hostPath);
}

int findSystemFileIn(Dos& dos, const std::string& dataDir, const std::string& name,
                     std::string& hostPath) {
    // The current directory of the current drive, through the DOS view (8.3 names match
    // host names in any case).
    if (dos.toHost(name, hostPath) && isRegularFile(hostPath)) return 1;
    // The data directory, where the system writes its files.
    if (!dataDir.empty()) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& candidate : {name, lower}) {
            hostPath = dataDir + "/" + candidate;
            if (isRegularFile(hostPath)) return 1;
        }
    }
    for (const std::string& dir : dos.pathDirs()) {
        std::string dosPath = dir;
        if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
        dosPath += name;
        if (dos.toHost(dosPath, hostPath) && isRegularFile(hostPath)) return 1;
    }
    hostPath.clear();
    return 0;
}

std::string desktopFilePath(const Shell& s, int target) {
    return s.dataDir + (target == 1 ? "/VARDECK.DSK" : "/VARDECK.TMP");
}

int makeDataDir(const std::string& dir) {
    if (dir.empty()) return 0;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    // Each missing component from the top down.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return 0;
        if (slash == std::string::npos) break;
    }
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int replaceFile(const std::string& path, const std::string& content) {
    std::string fresh = path + ".XXXXXX";
    int fd = ::mkstemp(fresh.data());  // mode 0600
    if (fd < 0) return 0;
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // On disk before it takes the old file's name, so that a crash leaves one or the other.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(fresh.c_str());
    return ok ? 1 : 0;
}

int readSmallFile(const std::string& path, size_t limit, std::string& content) {
    content.clear();
    // Non-blocking, so that a FIFO of that name cannot hold up the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[8192];
    while (ok && content.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok ? 1 : 0;
}

} // namespace vd
