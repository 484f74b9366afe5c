// Reading the system's own files only where no other user can have put or changed them,
// in the way an SSH server checks a user's key files.
#include "platform/trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vd {

namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// `dir` is absolute with every link resolved, so each step up is the real parent.
Trust chainTrust(std::string dir) {
    for (;;) {
        struct stat st;
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Trust::Unreadable;
        const bool othersWrite = (st.st_mode & kOthersWrite) != 0 && (st.st_mode & S_ISVTX) == 0;
        if (!trustedOwner(st.st_uid) || othersWrite) return Trust::OpenDirectory;
        if (dir == "/") return Trust::Trusted;
        dir = parentOf(dir);
    }
}

bool resolved(const std::string& path, std::string& real) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return false;
    real = buf;
    return true;
}

bool readAll(int fd, size_t limit, std::string& content) {
    char buf[8192];
    while (content.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// The file behind an open descriptor, then the directories above it.
Trust openFileTrust(int fd, const std::string& real) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Trust::Unreadable;
    if (!trustedOwner(st.st_uid)) return Trust::ForeignOwner;
    if (st.st_mode & kOthersWrite) return Trust::Writable;
    return chainTrust(parentOf(real));
}

} // namespace

bool trustedOwner(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

Trust directoryTrust(const std::string& dir) {
    std::string real;
    return resolved(dir, real) ? chainTrust(real) : Trust::Unreadable;
}

Trust readTrustedFile(const std::string& path, size_t limit, std::string& content) {
    content.clear();
    std::string real;
    struct stat st;
    // Only a regular file is opened at all (a device may act on being opened); the open
    // itself follows no further link and does not wait for a FIFO's writer.
    if (!resolved(path, real) || ::lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Trust::Unreadable;
    const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Trust::Unreadable;
    Trust trust = openFileTrust(fd, real);
    if (trust == Trust::Trusted && !readAll(fd, limit, content)) trust = Trust::Unreadable;
    ::close(fd);
    if (trust != Trust::Trusted) content.clear();
    return trust;
}

} // namespace vd
