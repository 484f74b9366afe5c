// Unmounting network drives: a launcher's session when it ends, and the sessions that
// launchers which are gone (killed, crashed) left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/internal/dos_internal.h"
#include "platform/internal/netdrive_run.h"
#include "platform/netdrive.h"

namespace vd {

namespace {

constexpr int kUnmountTimeoutMs = 5000;
// The mount point is the fifth field of a line of /proc/self/mountinfo.
constexpr int kMountPointField = 5;

std::string readMountInfo() { return dosinternal::readWholeFile("/proc/self/mountinfo"); }

// The empty directories of a session (its mount points), the files of ssh's messages and
// the session itself removed; a directory with anything in it, or still a mount point,
// stays.
void removeSessionDirs(const std::string& session) {
    const int fd = ::open(session.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* e = readdir(dir))
            if (dosinternal::plainHostName(e->d_name)) names.push_back(e->d_name);
        for (const std::string& n : names) {
            struct stat st {};
            if (n.size() == 1) unlinkat(dirfd(dir), n.c_str(), AT_REMOVEDIR);
            else if (n == sshLogName(n[1]) && fstatat(dirfd(dir), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(st.st_mode))
                unlinkat(dirfd(dir), n.c_str(), 0);
        }
        closedir(dir);
    } else {
        ::close(fd);
    }
    ::rmdir(session.c_str());
}

} // namespace

namespace netinternal {

bool unmountPoint(const std::string& point, bool lazy) {
    std::vector<std::string> argv = {"fusermount3", "-u"};
    if (lazy) argv.push_back("-z");
    argv.insert(argv.end(), {"--", point});
    std::string output;
    const int code = runBounded(argv, kUnmountTimeoutMs, output);
    if (code == 0) return true;
    // Without fusermount3 the kernel's own call, which root may make.
    if (code == kNotStarted) return ::umount2(point.c_str(), lazy ? MNT_DETACH : 0) == 0;
    return false;
}

bool parseSessionName(const std::string& name, pid_t& pid) {
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size() || dash > 9) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
    pid = static_cast<pid_t>(std::stol(name.substr(0, dash)));
    return pid > 0;
}

} // namespace netinternal

std::vector<std::string> mountsBelow(const std::string& dir, const std::string& mountInfo) {
    std::vector<std::string> found;
    std::stringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        std::string field;
        for (int i = 0; i < kMountPointField && fields >> field; ++i) {}
        const std::string point = dosinternal::unescapeMount(field);
        if (point == dir || (point.size() > dir.size() && point.starts_with(dir) && point[dir.size()] == '/'))
            found.push_back(point);
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool unmountSession(const std::string& session) {
    if (session.empty() || !netinternal::privateDir(session, false)) return true;
    for (const std::string& point : mountsBelow(session, readMountInfo()))
        if (!netinternal::unmountPoint(point, false)) netinternal::unmountPoint(point, true);
    const bool clear = mountsBelow(session, readMountInfo()).empty();
    removeSessionDirs(session);
    return clear;
}

int sweepStaleSessions() {
    // Where no session was ever made nothing is swept, and nothing is made.
    const std::string base = mountBasePath();
    if (!netinternal::privateDir(base, false)) return 0;
    DIR* dir = opendir(base.c_str());
    if (!dir) return 0;
    std::vector<std::string> stale;
    while (const dirent* e = readdir(dir)) {
        pid_t pid = 0;
        // A session whose process id now names another process (or none) is gone.
        if (netinternal::parseSessionName(e->d_name, pid) && sessionName(pid) != e->d_name)
            stale.push_back(base + "/" + e->d_name);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& session : stale)
        if (unmountSession(session)) ++removed;
    return removed;
}

} // namespace vd
