// The DOS stand-in: hidden names of copies in progress. A name tells the boot, the
// process id namespace, the process id and its start time of the process that made it,
// so that a copy left by a process that is gone is told from one still being written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

using dosdir::kCopyTempPrefix;
constexpr size_t kBootTagLength = 8;
// A process's start time is field 22 of its stat line, 19 fields after its state (3).
constexpr int kFieldsFromState = 19;

// The text of a small file; "" when it cannot be read (errno tells why).
std::string readSmall(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buf[1024];
    ssize_t n;
    do n = ::read(fd, buf, sizeof buf - 1);
    while (n < 0 && errno == EINTR);
    int err = errno;
    ::close(fd);
    if (n <= 0) {
        errno = n == 0 ? EIO : err;
        return "";
    }
    return std::string(buf, static_cast<size_t>(n));
}

// The start time of a process in clock ticks since boot, as its stat line tells; 0 when
// the process does not exist, -1 when that cannot be told.
long long startTime(const char* statPath) {
    std::string line = readSmall(statPath);
    if (line.empty()) return errno == ENOENT || errno == ESRCH ? 0 : -1;
    size_t at = line.rfind(')');
    if (at == std::string::npos) return -1;
    const char* p = line.c_str() + at + 1;  // the blank before the state
    for (int field = 0; field < kFieldsFromState; ++field) {
        p = std::strchr(p + 1, ' ');
        if (!p) return -1;
    }
    long long t = -1;
    std::from_chars(p + 1, line.c_str() + line.size(), t);
    return t;
}

bool allHex(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool number(std::string_view s, long long& out) {
    if (s.empty()) return false;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && end == s.data() + s.size();
}

} // namespace

namespace dosinternal {

bool isCopyTemp(const char* hostName) {
    return std::strncmp(hostName, kCopyTempPrefix, sizeof kCopyTempPrefix - 1) == 0;
}

} // namespace dosinternal

const std::string& Dos::Impl::ownerTag() {
    pid_t pid = ::getpid();
    if (pid == tempPid) return tempOwner;
    tempPid = pid;
    tempOwner.clear();
    std::string boot = readSmall("/proc/sys/kernel/random/boot_id");
    bootTag = boot.size() >= kBootTagLength && allHex(std::string_view(boot).substr(0, kBootTagLength))
                  ? boot.substr(0, kBootTagLength)
                  : "";
    char ns[64] = {};
    ssize_t nsLength = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
    // "pid:[4026531836]": the namespace's inode.
    const char* nsDigits = nsLength > 0 ? std::strchr(ns, '[') : nullptr;
    long long nsId = nsDigits ? std::atoll(nsDigits + 1) : 0;
    long long start = startTime("/proc/self/stat");
    if (!bootTag.empty() && nsId > 0 && start > 0) {
        char tag[96];
        std::snprintf(tag, sizeof tag, "%s-%lld-%d-%lld", bootTag.c_str(), nsId, static_cast<int>(pid), start);
        tempOwner = tag;
    }
    return tempOwner;
}

std::string Dos::Impl::tempName(const std::string& dir) {
    tempSeed = tempSeed * 6364136223846793005ull + 1442695040888963407ull;
    const std::string& owner = ownerTag();
    char name[160];
    // A process that cannot tell who it is makes a name no one takes for stale.
    std::snprintf(name, sizeof name, "%s%s-%08llx", kCopyTempPrefix, owner.empty() ? "x" : owner.c_str(),
                  static_cast<unsigned long long>(tempSeed >> 32));
    return join(dir, name);
}

CopyTempOwner Dos::Impl::copyTempOwner(std::string_view hostName) {
    if (hostName.substr(0, sizeof kCopyTempPrefix - 1) != kCopyTempPrefix) return CopyTempOwner::unknown;
    // BOOT-NS-PID-START-RANDOM
    std::string_view rest = hostName.substr(sizeof kCopyTempPrefix - 1);
    std::string_view part[5];
    for (int k = 0; k < 5; ++k) {
        size_t cut = k < 4 ? rest.find('-') : rest.size();
        if (cut == std::string_view::npos) return CopyTempOwner::unknown;
        part[k] = rest.substr(0, cut);
        rest = k < 4 ? rest.substr(cut + 1) : std::string_view();
    }
    long long ns = 0, pid = 0, start = 0;
    if (!allHex(part[0]) || !number(part[1], ns) || !number(part[2], pid) || !number(part[3], start) ||
        !allHex(part[4]) || pid <= 0)
        return CopyTempOwner::unknown;
    const std::string& own = ownerTag();
    if (own.empty() || part[0] != bootTag) return CopyTempOwner::unknown;
    // The same boot: the owner's namespace must be this process's for its id to tell.
    std::string_view ownNs = std::string_view(own).substr(kBootTagLength + 1);
    ownNs = ownNs.substr(0, ownNs.find('-'));
    if (part[1] != ownNs) return CopyTempOwner::unknown;
    std::string_view ownerPart = hostName.substr(sizeof kCopyTempPrefix - 1, own.size());
    if (ownerPart == own && hostName.size() > sizeof kCopyTempPrefix - 1 + own.size() &&
        hostName[sizeof kCopyTempPrefix - 1 + own.size()] == '-')
        return CopyTempOwner::self;
    char statPath[48];
    std::snprintf(statPath, sizeof statPath, "/proc/%lld/stat", pid);
    long long now = startTime(statPath);
    if (now < 0) return CopyTempOwner::unknown;
    return now == start ? CopyTempOwner::live : CopyTempOwner::gone;
}

bool Dos::Impl::hiddenCopyTemp(int dirFd, const std::string& dirHost, const char* hostName) {
    CopyTempOwner owner = copyTempOwner(hostName);
    if (owner != CopyTempOwner::self && owner != CopyTempOwner::gone) return false;
    struct stat st {};
    int rc = dirFd >= 0 ? ::fstatat(dirFd, hostName, &st, AT_SYMLINK_NOFOLLOW)
                        : ::lstat(join(dirHost, hostName).c_str(), &st);
    // A directory: a tree copy not yet in place.
    return rc == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == ::geteuid();
}

void Dos::Impl::sweepCopyTemps(const std::string& dirHost, int dirFd) {
    auto it = caches.find(dirHost);
    if (it == caches.end() || it->second->copyTemps().empty()) return;
    DirCache& table = *it->second;
    std::vector<std::string>& names = table.copyTemps();
    size_t kept = 0;
    int opened = -1;  // the directory, for a tree to remove where it is known by path
    for (std::string& name : names) {
        std::string p = join(dirHost, name);
        const char* at = dirFd == AT_FDCWD ? p.c_str() : name.c_str();
        struct stat st {};
        if (::fstatat(dirFd, at, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone already
        // Only a plain file or a directory of this user's own process that is gone: what
        // another user could have put there, or what a running copy writes, stays.
        bool stale = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == ::geteuid() &&
                     copyTempOwner(name) == CopyTempOwner::gone;
        bool removed = false;
        if (stale && !faulted("unlink", p)) {
            if (S_ISREG(st.st_mode)) {
                removed = ::unlinkat(dirFd, at, 0) == 0;
            } else {
                // A tree copy that never took its name: removed by descriptors.
                if (dirFd == AT_FDCWD && opened < 0)
                    opened = ::open(dirHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                int in = dirFd == AT_FDCWD ? opened : dirFd;
                removed = in >= 0 && removeTreeAt(in, name.c_str());
                if (removed) forgetTables(p);
            }
        }
        if (removed) {
            table.gone(name);
            continue;
        }
        names[kept++] = std::move(name);
    }
    names.resize(kept);
    if (opened >= 0) ::close(opened);
}

} // namespace vd
