// The DOS stand-in on POSIX: drives, path resolution through the alias tables,
// directory search, the file calls and the critical-error protocol.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/dos_dircache.h"
#include "platform/dos_internal.h"
#include "platform/dos_names.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace vd {

using dosdir::DirCache;
using dosdir::NameRec;
using dosinternal::join;
namespace names = dosnames;

namespace {

constexpr size_t kMaxDirLength = 63;  // "\" and the directory: at most 64 characters

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    return static_cast<int>(
        syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

uint8_t attrOf(const struct stat& st) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a = kAttrDirectory;
    else if (S_ISREG(st.st_mode)) a = kAttrArchive;
    else a = kAttrSystem;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    return a;
}

std::string joinDos(const std::vector<std::string>& comps) {
    std::string r;
    for (const std::string& c : comps) {
        if (!r.empty()) r += '\\';
        r += c;
    }
    return r;
}

std::vector<std::string> splitAny(const std::string& s, const char* seps) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (std::strchr(seps, c)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// An absolute host path with ".", ".." and doubled slashes taken out.
std::string normalizeHost(const std::string& path) {
    std::string abs = path;
    if (abs.empty() || abs[0] != '/') {
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf)) return {};
        abs = join(buf, abs);
    }
    std::vector<std::string> comps;
    for (const std::string& c : splitAny(abs, "/")) {
        if (c == ".") continue;
        if (c == "..") {
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        comps.push_back(c);
    }
    std::string r;
    for (const std::string& c : comps) r += "/" + c;
    return r.empty() ? "/" : r;
}

// Is `path` the directory `root` or inside it; rest receives what follows the root.
bool under(const std::string& path, const std::string& root, std::string& rest) {
    if (root == "/") {
        rest = path.substr(1);
        return true;
    }
    if (path == root) {
        rest.clear();
        return true;
    }
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/') {
        rest = path.substr(root.size() + 1);
        return true;
    }
    return false;
}

} // namespace

// A directory search in progress: the entries in directory order as the table named
// them when the search began, and the open directory for the per-entry stat.
struct FindState {
    std::shared_ptr<DirCache> cache;
    DIR* dir = nullptr;
    std::string hostDir;
    std::vector<uint32_t> order;
    size_t pos = 0;
    int dots = 0;  // "." and ".." still to come
    names::Pattern pat{};
    uint8_t mask = 0;
    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (dir) closedir(dir);
    }
};

struct Dos::Impl {
    explicit Impl(Dos& d) : dos(d) { slot.fill(-1); }

    Dos& dos;
    std::array<int, 26> slot{};  // index into the map per letter, -1 none
    int current = 2;
    std::array<std::string, 26> curDir;  // without drive and leading backslash
    std::unordered_map<std::string, std::shared_ptr<DirCache>> caches;
    struct OpenFile {
        int fd = -1;
        std::string host;
    };
    std::vector<OpenFile> files;
    bool critical = false;  // the current attempt met a critical error
    std::string user;

    // A resolved path: the host directory holding the entry and the entry, if any.
    struct Entry {
        int drive = 0;
        std::string dirHost;
        std::vector<std::string> dirDos;  // DOS names of the directories down to it
        std::string name;                 // last component as typed, upper case; "" = root
        const NameRec* rec = nullptr;     // the entry, when it exists
        std::shared_ptr<DirCache> cache;  // the table of dirHost
        bool root() const { return name.empty(); }
        std::string hostPath() const { return rec ? join(dirHost, cache->host(*rec)) : dirHost; }
        std::string dosPath() const {
            std::string p(1, char('A' + drive));
            p += ":\\";
            p += joinDos(dirDos);
            if (!name.empty()) {
                if (!dirDos.empty()) p += '\\';
                if (rec) p += rec->dos();
                else p += name;
            }
            return p;
        }
    };

    // --- errors -------------------------------------------------------------------
    int fail(int code) {
        dos.lastError_ = code;
        return 0;
    }
    // A failed host call; I/O errors, missing media and read-only file systems are
    // critical errors.
    int hostError(int err, int notFound = kErrFileNotFound) {
        switch (err) {
        case EIO: critical = true; return fail(kErrGeneral);
        case ENOMEDIUM: critical = true; return fail(kErrNotReady);
        case EROFS: critical = true; return fail(kErrWriteProtect);
        case ENOENT: return fail(notFound);
        case ENOTDIR: return fail(kErrPathNotFound);
        case EXDEV: return fail(kErrNotSameDevice);
        case EMFILE:
        case ENFILE: return fail(kErrTooManyFiles);
        case EBADF: return fail(kErrBadHandle);
        case ENOSPC:
        case EDQUOT: return fail(kErrDiskFull);
        case ENAMETOOLONG:
        case EINVAL: return fail(kErrBadData);
        default: return fail(kErrAccessDenied);
        }
    }
    bool faulted(const char* op, const std::string& path) {
        if (!dos.faults_) return false;
        int e = dos.faults_(op, path);
        if (e == 0) return false;
        errno = e;
        return true;
    }
    template <class F>
    auto run(F attempt) -> decltype(attempt()) {
        for (;;) {
            critical = false;
            auto r = attempt();
            if (!critical) return r;
            if (!dos.critical_ || !dos.critical_()) {
                dos.lastError_ = kErrFail;
                return r;
            }
        }
    }

    // --- drives ---------------------------------------------------------------------
    DriveMapEntry* drive(int d) {
        if (d < 0 || d >= 26 || slot[d] < 0) return nullptr;
        return &dos.map_[slot[d]];
    }
    // 1 when the drive has its medium; else a critical error (or no such drive).
    int ready(int d) {
        DriveMapEntry* e = drive(d);
        if (!e) return fail(kErrBadDrive);
        struct stat st {};
        if (e->followsMedia && (e->hostRoot.empty() || ::stat(e->hostRoot.c_str(), &st) != 0))
            e->hostRoot = Dos::findMedium(user, dosinternal::readMounts());
        if (!e->hostRoot.empty()) {
            if (faulted("stat", e->hostRoot) || ::stat(e->hostRoot.c_str(), &st) != 0) {
                if (errno == EIO) return hostError(EIO);
            } else if (S_ISDIR(st.st_mode)) {
                return 1;
            }
        }
        critical = true;
        return fail(kErrNotReady);
    }

    // --- tables ---------------------------------------------------------------------
    std::shared_ptr<DirCache> cacheFor(const std::string& dirHost) {
        auto& c = caches[dirHost];
        if (!c) c = std::make_shared<DirCache>();
        return c;
    }
    // Read the directory into its table; `keep` receives the open stream.
    int refresh(DirCache& c, const std::string& dirHost, std::vector<uint32_t>* order,
                DIR** keep) {
        DIR* d = nullptr;
        if (!faulted("opendir", dirHost)) d = opendir(dirHost.c_str());
        if (!d) return hostError(errno, kErrPathNotFound);
        int err = c.refresh(d, order);
        if (err != 0) {
            closedir(d);
            return hostError(err, kErrPathNotFound);
        }
        struct stat st {};
        if (fstat(dirfd(d), &st) == 0) c.noteRead(st, nowNs());
        if (keep) *keep = d;
        else closedir(d);
        return 1;
    }
    // The record a DOS name has in a directory, or null when it names nothing there.
    // The table is read again when it may be stale: the name is unknown, or its entry
    // has gone from the host.
    const NameRec* lookup(const std::shared_ptr<DirCache>& c, const std::string& dirHost,
                          const std::string& name) {
        const NameRec* r = c->byDos(name);
        if (r && c->present(*r)) {
            struct stat st {};
            std::string p = join(dirHost, c->host(*r));
            if (!faulted("stat", p) && ::lstat(p.c_str(), &st) == 0) return r;
            if (errno == EIO) {
                hostError(EIO);
                return nullptr;
            }
        } else {
            struct stat st {};
            if (::stat(dirHost.c_str(), &st) == 0 && c->fresh(st)) return nullptr;
        }
        if (!refresh(*c, dirHost, nullptr, nullptr)) return nullptr;
        r = c->byDos(name);
        return r && c->present(*r) ? r : nullptr;
    }

    // --- paths ----------------------------------------------------------------------
    // Drive and absolute DOS components of a path ("." and ".." taken out, names in upper
    // case). The last component may hold wildcards when `wild`.
    int parse(const std::string& path, int& d, std::vector<std::string>& comps, bool wild) {
        size_t i = 0;
        d = current;
        if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
            d = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
            i = 2;
        }
        if (!drive(d)) return fail(kErrBadDrive);
        comps.clear();
        bool absolute = i < path.size() && (path[i] == '\\' || path[i] == '/');
        if (!absolute) comps = splitAny(curDir[d], "\\");
        std::vector<std::string> parts = splitAny(path.substr(i), "\\/");
        for (size_t k = 0; k < parts.size(); ++k) {
            std::string c = names::upper(parts[k]);
            bool lastPart = k + 1 == parts.size();
            if (c == ".") continue;
            if (c == "..") {
                if (comps.empty()) return fail(kErrPathNotFound);
                comps.pop_back();
                continue;
            }
            bool ok = wild && lastPart ? names::legalPattern(c) : isLegal83(c);
            if (!ok) return fail(lastPart ? kErrFileNotFound : kErrPathNotFound);
            comps.push_back(c);
        }
        return 1;
    }
    // Host directory of the first n components (each must be a directory).
    int resolveDir(int d, const std::vector<std::string>& comps, size_t n, std::string& host,
                   std::vector<std::string>& dosComps) {
        host = drive(d)->hostRoot;
        dosComps.clear();
        for (size_t k = 0; k < n; ++k) {
            auto c = cacheFor(host);
            const NameRec* r = lookup(c, host, comps[k]);
            if (!r) return critical ? 0 : fail(kErrPathNotFound);
            std::string child = join(host, c->host(*r));
            struct stat st {};
            if (faulted("stat", child) || ::stat(child.c_str(), &st) != 0)
                return hostError(errno, kErrPathNotFound);
            if (!S_ISDIR(st.st_mode)) return fail(kErrPathNotFound);
            dosComps.emplace_back(r->dos());
            host = std::move(child);
        }
        return 1;
    }
    // Resolve a path to its entry. With mustExist an entry that is not there fails.
    int resolve(const std::string& path, Entry& e, bool mustExist) {
        std::vector<std::string> comps;
        if (!parse(path, e.drive, comps, false)) return 0;
        if (!ready(e.drive)) return 0;
        size_t n = comps.empty() ? 0 : comps.size() - 1;
        if (!resolveDir(e.drive, comps, n, e.dirHost, e.dirDos)) return 0;
        if (comps.empty()) {
            e.name.clear();
            return 1;
        }
        e.name = comps.back();
        e.cache = cacheFor(e.dirHost);
        e.rec = lookup(e.cache, e.dirHost, e.name);
        if (critical) return 0;
        if (!e.rec && mustExist) return fail(kErrFileNotFound);
        return 1;
    }
    // DOS components of a host path below a drive root; 0 when an entry is not there.
    int dosComponents(const std::string& root, const std::string& rest,
                      std::vector<std::string>& out) {
        out.clear();
        std::string dir = root;
        for (const std::string& comp : splitAny(rest, "/")) {
            auto c = cacheFor(dir);
            const NameRec* r = c->byHost(comp);
            if (!r || !c->present(*r)) {
                if (!refresh(*c, dir, nullptr, nullptr)) return 0;
                r = c->byHost(comp);
            }
            if (!r || !c->present(*r)) return 0;
            out.emplace_back(r->dos());
            dir = join(dir, comp);
        }
        return 1;
    }
    // The drive whose root holds the host path (the longest root wins).
    int driveOf(const std::string& hostPath, std::string& rest) {
        std::string path = normalizeHost(hostPath);
        int best = -1;
        size_t bestLen = 0;
        for (int pass = 0; pass < 2 && best < 0; ++pass) {
            std::string p = path;
            if (pass == 1) {
                char buf[PATH_MAX];
                if (!realpath(path.c_str(), buf)) break;
                p = buf;
            }
            for (int d = 0; d < 26; ++d) {
                DriveMapEntry* e = drive(d);
                if (!e || e->hostRoot.empty()) continue;
                std::string root = e->hostRoot;
                if (pass == 1) {
                    char buf[PATH_MAX];
                    if (!realpath(root.c_str(), buf)) continue;
                    root = buf;
                }
                std::string r;
                if (under(p, root, r) && (best < 0 || root.size() > bestLen)) {
                    best = d;
                    bestLen = root.size();
                    rest = r;
                }
            }
        }
        return best;
    }
    // The process's working directory follows the current drive's current directory.
    void followHost() {
        DriveMapEntry* e = drive(current);
        if (!e || e->hostRoot.empty()) return;
        bool saved = critical;
        std::string host;
        std::vector<std::string> dosComps;
        std::vector<std::string> comps = splitAny(curDir[current], "\\");
        int prevError = dos.lastError_;
        if (resolveDir(current, comps, comps.size(), host, dosComps) && !faulted("chdir", host))
            (void)::chdir(host.c_str());
        critical = saved;
        dos.lastError_ = prevError;
    }

    // --- operations -------------------------------------------------------------------
    int changeDir(const std::string& path) {
        int d = 0;
        std::vector<std::string> comps;
        if (!parse(path, d, comps, false)) return 0;
        if (!ready(d)) return 0;
        std::string host;
        std::vector<std::string> dosComps;
        if (!resolveDir(d, comps, comps.size(), host, dosComps)) return 0;
        std::string dir = joinDos(dosComps);
        if (dir.size() > kMaxDirLength) return fail(kErrPathNotFound);
        if (d == current) {
            if (faulted("chdir", host) || ::chdir(host.c_str()) != 0)
                return hostError(errno, kErrPathNotFound);
        }
        curDir[d] = dir;
        return 1;
    }

    int makeDir(const std::string& path) {
        Entry e;
        if (!resolve(path, e, false)) return 0;
        if (e.root() || e.rec) return fail(kErrAccessDenied);
        std::string host;
        if (int err = e.cache->claimTyped(e.name, host)) return fail(err);
        std::string p = join(e.dirHost, host);
        if (faulted("mkdir", p) || ::mkdir(p.c_str(), 0777) != 0) return hostError(errno, kErrPathNotFound);
        e.cache->pinTyped(host, e.name);
        return 1;
    }

    int removeDir(const std::string& path) {
        Entry e;
        if (!resolve(path, e, true)) return 0;
        if (e.root()) return fail(kErrAccessDenied);
        std::string p = e.hostPath();
        struct stat st {};
        if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) return hostError(errno, kErrPathNotFound);
        if (!S_ISDIR(st.st_mode)) return fail(kErrPathNotFound);
        std::vector<std::string> self = e.dirDos;
        self.emplace_back(e.rec->dos());
        if (joinDos(self) == curDir[e.drive]) return fail(kErrCurrentDir);
        if (faulted("rmdir", p) || ::rmdir(p.c_str()) != 0) return hostError(errno, kErrPathNotFound);
        e.cache->gone(e.cache->host(*e.rec));
        return 1;
    }

    int findFirst(const std::string& pattern, uint8_t mask, FindData& out) {
        out.state.reset();
        size_t cut = pattern.find_last_of("\\/:");
        std::string dirPart = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
        std::string namePart = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
        int d = 0;
        std::vector<std::string> comps;
        if (!parse(dirPart, d, comps, false)) return 0;
        if (!ready(d)) return 0;
        std::string host;
        std::vector<std::string> dosComps;
        if (!resolveDir(d, comps, comps.size(), host, dosComps)) return 0;
        std::string pat = names::upper(namePart);
        if (pat.empty() || !(names::legalPattern(pat) || pat == "." || pat == ".."))
            return fail(kErrNoMoreFiles);
        auto st = std::make_shared<FindState>();
        st->cache = cacheFor(host);
        st->hostDir = host;
        st->pat = names::makePattern(pat);
        st->mask = mask;
        st->dots = comps.empty() ? 0 : 2;
        if (!refresh(*st->cache, host, &st->order, &st->dir)) return 0;
        out.state = st;
        return findNext(out);
    }

    int findNext(FindData& out) {
        if (!out.state) return fail(kErrNoMoreFiles);
        FindState& s = *out.state;
        while (s.dots > 0) {
            bool self = s.dots == 2;
            const char* n = self ? "." : "..";
            --s.dots;
            if (!(s.mask & kAttrDirectory) || !names::matches(s.pat, n)) continue;
            struct stat st {};
            std::string p = self ? s.hostDir : join(s.hostDir, "..");
            if (::stat(p.c_str(), &st) != 0) st.st_mtime = 0;
            out.name = n;
            out.attr = kAttrDirectory;
            packDosTime(st.st_mtime, out.date, out.time);
            out.size = 0;
            return 1;
        }
        int fd = dirfd(s.dir);
        while (s.pos < s.order.size()) {
            const NameRec& r = s.cache->at(s.order[s.pos]);
            if (r.tomb() || !names::matches(s.pat, r.dos())) {
                ++s.pos;
                continue;
            }
            const char* host = s.cache->hostC(r);
            bool hidden = host[0] == '.';
            if (hidden && !(s.mask & kAttrHidden)) {
                ++s.pos;
                continue;
            }
            struct stat st {};
            int rc = 0;
            if (dos.faults_ && faulted("stat", join(s.hostDir, host))) rc = -1;
            else rc = fstatat(fd, host, &st, 0);
            uint8_t a = 0;
            if (rc == 0) {
                a = attrOf(st);
            } else {
                int err = errno;
                if (err == EIO) return hostError(EIO);  // a retry stats this entry again
                if ((err == ENOENT || err == ELOOP) &&
                    fstatat(fd, host, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                    a = kAttrSystem;  // a broken link
                } else {
                    ++s.pos;  // gone since the directory was read
                    continue;
                }
            }
            if (hidden) a |= kAttrHidden;
            ++s.pos;
            if (a & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~s.mask) continue;
            out.name.assign(r.dos());
            out.attr = a;
            packDosTime(st.st_mtime, out.date, out.time);
            out.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
            return 1;
        }
        out.state.reset();
        return fail(kErrNoMoreFiles);
    }

    int addFile(int fd, const std::string& host) {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].fd < 0) {
                files[i] = OpenFile{fd, host};
                return static_cast<int>(i) + 5;
            }
        files.push_back(OpenFile{fd, host});
        return static_cast<int>(files.size()) + 4;
    }
    OpenFile* file(int handle) {
        size_t i = static_cast<size_t>(handle - 5);
        if (handle < 5 || i >= files.size() || files[i].fd < 0) return nullptr;
        return &files[i];
    }

    int open(const std::string& path, int mode) {
        Entry e;
        if (!resolve(path, e, true)) return -1;
        if (e.root()) return fail(kErrAccessDenied), -1;
        std::string p = e.hostPath();
        struct stat st {};
        if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) return hostError(errno), -1;
        if (!S_ISREG(st.st_mode)) return fail(kErrAccessDenied), -1;
        bool writing = mode == kWrite || mode == kReadWrite;
        if (writing && !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied), -1;
        int flags = mode == kWrite ? O_WRONLY : mode == kReadWrite ? O_RDWR : O_RDONLY;
        int fd = -1;
        if (!faulted("open", p)) fd = ::open(p.c_str(), flags | O_CLOEXEC);
        if (fd < 0) return hostError(errno), -1;
        return addFile(fd, p);
    }

    int create(const std::string& path, const std::string* hostName) {
        Entry e;
        if (!resolve(path, e, false)) return -1;
        if (e.root()) return fail(kErrAccessDenied), -1;
        std::string host;
        bool typed = false;
        if (hostName) {
            host = *hostName;
            if (host.empty() || host == "." || host == ".." || host.find('/') != std::string::npos)
                return fail(kErrBadData), -1;
        } else if (e.rec) {
            host = e.cache->host(*e.rec);
        } else {
            if (int err = e.cache->claimTyped(e.name, host)) return fail(err), -1;
            typed = true;
        }
        std::string p = join(e.dirHost, host);
        int fd = -1;
        if (!faulted("create", p)) fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (typed) e.cache->pinTyped(host, e.name);
            else e.cache->touched();
            return addFile(fd, p);
        }
        if (errno != EEXIST) return hostError(errno, kErrPathNotFound), -1;
        // An existing file is truncated, unless it is read-only or no file.
        struct stat st {};
        if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) return hostError(errno), -1;
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied), -1;
        if (!faulted("open", p)) fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return hostError(errno), -1;
        if (ftruncate(fd, 0) != 0) {
            int err = errno;
            ::close(fd);
            return hostError(err), -1;
        }
        if (!e.rec) e.cache->touched();
        return addFile(fd, p);
    }

    long read(int handle, void* buf, size_t n) {
        OpenFile* f = file(handle);
        if (!f) return fail(kErrBadHandle), -1;
        for (;;) {
            ssize_t r = -1;
            if (!faulted("read", f->host)) r = ::read(f->fd, buf, n);
            if (r >= 0) return static_cast<long>(r);
            if (errno == EINTR) continue;
            if (errno == EIO) {
                critical = true;
                return fail(kErrReadFault), -1;
            }
            return hostError(errno), -1;
        }
    }

    long write(int handle, const void* buf, size_t n) {
        OpenFile* f = file(handle);
        if (!f) return fail(kErrBadHandle), -1;
        if (n == 0) {
            // A write of nothing sets the file's end at the file pointer, as in DOS.
            off_t at = lseek(f->fd, 0, SEEK_CUR);
            if (at < 0 || ftruncate(f->fd, at) != 0) return hostError(errno), -1;
            return 0;
        }
        const char* p = static_cast<const char*>(buf);
        size_t done = 0;
        while (done < n) {
            ssize_t w = -1;
            if (!faulted("write", f->host)) w = ::write(f->fd, p + done, n - done);
            if (w > 0) {
                done += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            int err = w == 0 ? ENOSPC : errno;
            if (err == ENOSPC || err == EDQUOT || err == EFBIG) return static_cast<long>(done);
            if (err == EIO) {
                critical = true;
                return fail(kErrWriteFault), -1;
            }
            return hostError(err), -1;
        }
        return static_cast<long>(done);
    }

    int remove(const std::string& path) {
        Entry e;
        if (!resolve(path, e, true)) return 0;
        if (e.root()) return fail(kErrAccessDenied);
        std::string p = e.hostPath();
        struct stat st {};
        bool broken = false;
        if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ELOOP) return hostError(errno);
            broken = true;  // a broken link: the link itself goes
        }
        if (!broken && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) return fail(kErrAccessDenied);
        if (faulted("unlink", p) || ::unlink(p.c_str()) != 0) return hostError(errno);
        e.cache->gone(e.cache->host(*e.rec));
        return 1;
    }

    int getAttributes(const std::string& path, uint8_t& attr) {
        Entry e;
        if (!resolve(path, e, true)) return 0;
        if (e.root()) {
            attr = kAttrDirectory;
            return 1;
        }
        std::string p = e.hostPath();
        struct stat st {};
        if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) {
            if (errno == EIO) return hostError(EIO);
            if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return hostError(ENOENT);
            attr = kAttrSystem;
        } else {
            attr = attrOf(st);
        }
        if (e.cache->hostC(*e.rec)[0] == '.') attr |= kAttrHidden;
        return 1;
    }

    // Move a file to another host file system: a copy with its mode and times, then the
    // source is deleted. Any failure removes what was made of the destination.
    int crossMove(const std::string& from, const std::string& to) {
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) return hostError(errno);
        if (S_ISLNK(st.st_mode)) {
            std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
            ssize_t n = readlink(from.c_str(), target.data(), target.size());
            if (n < 0) return hostError(errno);
            target.resize(static_cast<size_t>(n));
            if (faulted("create", to) || symlink(target.c_str(), to.c_str()) != 0) return hostError(errno);
        } else if (S_ISREG(st.st_mode)) {
            if (!copyFile(from, to, st)) return 0;
        } else {
            return fail(kErrNotSameDevice);  // directories and devices stay on their file system
        }
        if (faulted("unlink", from) || ::unlink(from.c_str()) != 0) {
            int err = errno;
            ::unlink(to.c_str());
            return hostError(err);
        }
        return 1;
    }
    int copyFile(const std::string& from, const std::string& to, const struct stat& st) {
        int in = -1;
        if (!faulted("open", from)) in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return hostError(errno);
        int out = -1;
        if (!faulted("create", to))
            out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0) {
            int err = errno;
            ::close(in);
            return err == EEXIST ? fail(kErrAccessDenied) : hostError(err);
        }
        auto abandon = [&](int err) {
            ::close(in);
            ::close(out);
            ::unlink(to.c_str());
            return hostError(err);
        };
        std::vector<char> buf(1 << 18);
        for (;;) {
            ssize_t r = -1;
            if (!faulted("read", from)) r = ::read(in, buf.data(), buf.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                return abandon(errno);
            }
            if (r == 0) break;
            size_t done = 0;
            while (done < static_cast<size_t>(r)) {
                ssize_t w = -1;
                if (!faulted("write", to)) w = ::write(out, buf.data() + done, static_cast<size_t>(r) - done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return abandon(w == 0 ? ENOSPC : errno);
                done += static_cast<size_t>(w);
            }
        }
        timespec times[2] = {st.st_atim, st.st_mtim};
        if (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0) return abandon(errno);
        ::close(in);
        if (::close(out) != 0) {
            int err = errno;
            ::unlink(to.c_str());
            return hostError(err);
        }
        return 1;
    }

    int rename(const std::string& from, const std::string& to) {
        Entry src;
        if (!resolve(from, src, true)) return 0;
        if (src.root()) return fail(kErrAccessDenied);
        Entry dst;
        if (!resolve(to, dst, false)) return 0;
        if (dst.drive != src.drive) return fail(kErrNotSameDevice);
        if (dst.root() || dst.rec) return fail(kErrAccessDenied);
        // Moved under its own DOS name, the entry keeps its host name; a new name typed by
        // the user is made in lower case.
        std::string host;
        bool typed = dst.name != src.rec->dos();
        if (!typed) host = src.cache->host(*src.rec);
        else if (int err = dst.cache->claimTyped(dst.name, host)) return fail(err);
        std::string a = src.hostPath(), b = join(dst.dirHost, host);
        std::string srcHost(src.cache->host(*src.rec));
        int rc = -1;
        if (!faulted("rename", a)) rc = renameNoReplace(a, b);
        if (rc != 0 && (errno == ENOSYS || errno == EINVAL)) {
            // No RENAME_NOREPLACE here: a hard link cannot replace either.
            struct stat st {};
            if (::lstat(a.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                rc = ::link(a.c_str(), b.c_str());
                if (rc == 0 && ::unlink(a.c_str()) != 0) {
                    int err = errno;
                    ::unlink(b.c_str());
                    errno = err;
                    rc = -1;
                }
            } else {
                errno = EACCES;  // a directory moved into itself, or the like
            }
        }
        if (rc != 0) {
            if (errno == EXDEV) {
                if (!crossMove(a, b)) return 0;
            } else if (errno == EEXIST) {
                return fail(kErrAccessDenied);
            } else {
                return hostError(errno, kErrPathNotFound);
            }
        }
        src.cache->gone(srcHost);
        if (typed) dst.cache->pinTyped(host, dst.name);
        else dst.cache->touched();
        return 1;
    }
};

// ---------------------------------------------------------------------------------------

Dos::Dos(std::vector<DriveMapEntry> map) : impl_(std::make_unique<Impl>(*this)) {
    for (DriveMapEntry& e : map) {
        if (e.letter >= 'a' && e.letter <= 'z') e.letter = static_cast<char>(e.letter - 'a' + 'A');
        if (e.letter < 'A' || e.letter > 'Z') continue;
        e.hostRoot = dosinternal::trimRoot(e.hostRoot);
        int d = e.letter - 'A';
        if (impl_->slot[d] >= 0) {
            map_[impl_->slot[d]] = e;
        } else {
            impl_->slot[d] = static_cast<int>(map_.size());
            map_.push_back(e);
        }
    }
    impl_->current = impl_->slot[2] >= 0 ? 2 : (map_.empty() ? 2 : map_.front().letter - 'A');
    for (const DriveMapEntry& e : map_)
        if (e.followsMedia) impl_->user = dosinternal::userName();
}

Dos::~Dos() {
    for (auto& f : impl_->files)
        if (f.fd >= 0) ::close(f.fd);
}

void Dos::adoptHostWorkingDirectory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return;
    std::string rest;
    int d = impl_->driveOf(buf, rest);
    if (d < 0) return;
    std::vector<std::string> comps;
    std::string root = impl_->drive(d)->hostRoot;
    std::vector<std::string> hostComps = splitAny(rest, "/");
    // Down to the deepest directory that can be named and entered.
    while (!hostComps.empty()) {
        std::string r;
        for (const std::string& c : hostComps) r += (r.empty() ? "" : "/") + c;
        if (impl_->dosComponents(root, r, comps) && joinDos(comps).size() <= kMaxDirLength) break;
        hostComps.pop_back();
        comps.clear();
    }
    impl_->current = d;
    impl_->curDir[d] = joinDos(comps);
    impl_->followHost();
}

int Dos::currentDrive() const { return impl_->current; }

int Dos::selectDrive(int drive) {
    if (!impl_->drive(drive)) return impl_->fail(kErrBadDrive);
    impl_->current = drive;
    impl_->followHost();
    return 1;
}

int Dos::getCurrentDir(int drive, std::string& dir) {
    // As DOS keeps it: the drive's current directory is known without reading its medium,
    // so asking for it never raises a critical error (the drive scan at start-up asks
    // every drive, ready or not).
    int d = drive == 0 ? impl_->current : drive - 1;
    if (!impl_->drive(d)) {
        lastError_ = kErrBadDrive;
        return 0;
    }
    dir = impl_->curDir[d];
    return 1;
}

bool Dos::driveExists(int drive) const {
    return drive >= 0 && drive < 26 && impl_->slot[drive] >= 0;
}

int Dos::floppyCount() const {
    int n = 0;
    for (const DriveMapEntry& e : map_)
        if (e.letter == 'A' || e.letter == 'B') ++n;
    return n;
}

uint16_t Dos::equipmentList() const {
    int n = floppyCount();
    if (n == 0) return 0;
    return static_cast<uint16_t>(1 | ((n - 1) << 6));
}

int Dos::freeSpace(int drive, DiskFree& out) {
    int d = drive == 0 ? impl_->current : drive - 1;
    return impl_->run([&] {
        if (!impl_->ready(d)) return 0;
        const std::string& root = impl_->drive(d)->hostRoot;
        struct statvfs vfs {};
        if (impl_->faulted("statvfs", root) || statvfs(root.c_str(), &vfs) != 0)
            return impl_->hostError(errno);
        uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        if (unit >= 512 && unit % 512 == 0 && unit / 512 <= UINT32_MAX) {
            out.bytesPerSector = 512;
            out.sectorsPerCluster = static_cast<uint32_t>(unit / 512);
        } else {
            out.bytesPerSector = static_cast<uint32_t>(unit);
            out.sectorsPerCluster = 1;
        }
        out.totalClusters = vfs.f_blocks;
        out.freeClusters = vfs.f_bavail;
        return 1;
    });
}

int Dos::changeDir(const std::string& path) {
    return impl_->run([&] { return impl_->changeDir(path); });
}
int Dos::makeDir(const std::string& path) {
    return impl_->run([&] { return impl_->makeDir(path); });
}
int Dos::removeDir(const std::string& path) {
    return impl_->run([&] { return impl_->removeDir(path); });
}
int Dos::findFirst(const std::string& pattern, uint8_t attrMask, FindData& out) {
    return impl_->run([&] { return impl_->findFirst(pattern, attrMask, out); });
}
int Dos::findNext(FindData& out) {
    return impl_->run([&] { return impl_->findNext(out); });
}
int Dos::open(const std::string& path, int mode) {
    return impl_->run([&] { return impl_->open(path, mode); });
}
int Dos::create(const std::string& path, const std::string* hostName) {
    return impl_->run([&] { return impl_->create(path, hostName); });
}
long Dos::read(int handle, void* buf, size_t n) {
    return impl_->run([&] { return impl_->read(handle, buf, n); });
}
long Dos::write(int handle, const void* buf, size_t n) {
    return impl_->run([&] { return impl_->write(handle, buf, n); });
}

int Dos::close(int handle) {
    Impl::OpenFile* f = impl_->file(handle);
    if (!f) return impl_->fail(kErrBadHandle);
    int rc = ::close(f->fd);
    f->fd = -1;
    f->host.clear();
    return rc == 0 ? 1 : impl_->hostError(errno);
}

int64_t Dos::seek(int handle, int64_t offset, int whence) {
    Impl::OpenFile* f = impl_->file(handle);
    if (!f) return impl_->fail(kErrBadHandle), -1;
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t r = lseek(f->fd, static_cast<off_t>(offset), w);
    if (r < 0) return impl_->hostError(errno), -1;
    return static_cast<int64_t>(r);
}

int Dos::getFileTime(int handle, uint16_t& date, uint16_t& time) {
    Impl::OpenFile* f = impl_->file(handle);
    if (!f) return impl_->fail(kErrBadHandle);
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return impl_->hostError(errno);
    packDosTime(st.st_mtime, date, time);
    return 1;
}

int Dos::setFileTime(int handle, uint16_t date, uint16_t time) {
    return impl_->run([&] {
        Impl::OpenFile* f = impl_->file(handle);
        if (!f) return impl_->fail(kErrBadHandle);
        int64_t t = unpackDosTime(date, time);
        if (t < 0) return impl_->fail(kErrBadData);
        timespec times[2] = {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(t);
        if (impl_->faulted("utime", f->host) || futimens(f->fd, times) != 0)
            return impl_->hostError(errno);
        return 1;
    });
}

int Dos::getAttributes(const std::string& path, uint8_t& attr) {
    return impl_->run([&] { return impl_->getAttributes(path, attr); });
}
int Dos::remove(const std::string& path) {
    return impl_->run([&] { return impl_->remove(path); });
}
int Dos::rename(const std::string& from, const std::string& to) {
    return impl_->run([&] { return impl_->rename(from, to); });
}

int Dos::toHost(const std::string& dosPath, std::string& hostPath) {
    return impl_->run([&] {
        Impl::Entry e;
        if (!impl_->resolve(dosPath, e, false)) return 0;
        hostPath = e.rec || e.root() ? e.hostPath() : join(e.dirHost, dosnames::lower(e.name));
        return 1;
    });
}

int Dos::longName(const std::string& dosPath, std::string& hostName) {
    return impl_->run([&] {
        Impl::Entry e;
        if (!impl_->resolve(dosPath, e, true)) return 0;
        if (e.root()) return impl_->fail(kErrFileNotFound);
        hostName = e.cache->host(*e.rec);
        return 1;
    });
}

int Dos::fromHost(const std::string& hostPath, std::string& dosPath) {
    std::string rest;
    int d = impl_->driveOf(hostPath, rest);
    if (d < 0) return impl_->fail(kErrPathNotFound);
    std::vector<std::string> comps;
    bool saved = impl_->critical;
    int ok = impl_->dosComponents(impl_->drive(d)->hostRoot, rest, comps);
    impl_->critical = saved;
    if (!ok) return impl_->fail(kErrPathNotFound);
    dosPath = std::string(1, char('A' + d)) + ":\\" + joinDos(comps);
    return 1;
}

std::string Dos::getEnv(const std::string& name) const {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

void Dos::setEnv(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos) return;
    if (value.empty()) ::unsetenv(name.c_str());  // as "SET NAME=" removes it
    else ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> Dos::pathDirs() {
    std::vector<std::string> out;
    for (const std::string& dir : splitAny(getEnv("PATH"), ":")) {
        if (dir[0] != '/') continue;  // relative entries name no fixed directory
        std::string dosPath;
        if (fromHost(dir, dosPath)) out.push_back(dosPath);
    }
    return out;
}

int Dos::searchPath(const std::string& name, std::string& found) {
    std::vector<std::string> candidates;
    if (name.find_first_of("\\/:") != std::string::npos) {
        candidates.push_back(name);
    } else {
        candidates.push_back(name);  // the current directory of the current drive
        for (const std::string& dir : pathDirs())
            candidates.push_back(dir.back() == '\\' ? dir + name : dir + "\\" + name);
    }
    for (const std::string& c : candidates) {
        int hit = impl_->run([&] {
            Impl::Entry e;
            if (!impl_->resolve(c, e, true) || e.root()) return 0;
            struct stat st {};
            std::string p = e.hostPath();
            if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return impl_->fail(kErrFileNotFound);
            found = e.dosPath();
            return 1;
        });
        if (hit) return 1;
    }
    return impl_->fail(kErrFileNotFound);
}

} // namespace vd
