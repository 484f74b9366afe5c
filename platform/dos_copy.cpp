// The DOS stand-in: copying a file's data into a new file that takes the destination's
// place only once it is complete, and the identities of files for same-file checks.
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/internal/dos_impl.h"
#include "platform/dos_tree.h"

namespace vd {

using namespace dosinternal;

namespace {

// The hidden names of copies in progress; listings pass over them.
constexpr const char kTempPrefix[] = ".vdcopy-";
// The kernel moves data without the caller's buffer, in chunks of whole pages: 1 MiB
// goes about as fast as one call for the whole file, 64 KiB far slower. A chunk grows
// from 64 KiB while it takes less than 10 ms and shrinks when it takes more than 50 ms,
// so that the caller hears back often enough on a slow disk.
constexpr size_t kPage = 4096;
constexpr size_t kFirstChunk = size_t(64) << 10, kMaxChunk = size_t(1) << 20;
constexpr int64_t kFastNs = 10'000'000, kSlowNs = 50'000'000;
// A file of one first chunk or less goes faster by one read and one write than through
// the kernel's copy, whose set-up costs more than the data.
constexpr off_t kKernelFrom = off_t(kFirstChunk);
// A new file up to this size is written by one write (the copy buffer is 65400 bytes).
constexpr off_t kDirectUpTo = 65400;

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string parentOf(const std::string& hostPath) {
    size_t cut = hostPath.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : hostPath.substr(0, cut);
}

bool diskFull(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// copy_file_range cannot serve this pair of files (or this kernel) at all.
bool noKernelCopy(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

} // namespace

namespace dosinternal {

bool isCopyTemp(const char* hostName) {
    return std::strncmp(hostName, kTempPrefix, sizeof kTempPrefix - 1) == 0;
}

} // namespace dosinternal

int Dos::Impl::createCopy(const std::string& destination, int source, bool keepName) {
    struct stat src {};
    off_t sourcePos = 0;
    if (!copySource(source, src, sourcePos)) return -1;
    OpenFile* in = file(source);
    auto c = std::make_unique<CopyTarget>();
    // A small new file goes in one write: it is made exclusively under its own name,
    // removed again if the copy fails, and never seen unfinished for longer than that
    // write. Where a file stands already, what stands there decides.
    const bool small = src.st_size <= kDirectUpTo && S_ISREG(src.st_mode);
    Entry e;
    std::vector<std::string> comps;
    bool unchecked = false;  // the directory taken as resolved lately, without a look
    if (keepName) {
        // Under the source's host name only the directory needs resolving: an entry the
        // DOS name may name there is left alone. Into a directory resolved lately a small
        // copy is made at once: its creation tells whether the directory is still there.
        if (!parse(destination, e.drive, comps, false)) return -1;
        if (comps.empty()) return fail(kErrAccessDenied), -1;
        size_t n = comps.size() - 1;
        unchecked = small && n > 0 && reuseResolved(e.drive, comps, n, e.dirHost, e.dirDos, false) &&
                    ready(e.drive, true);
        if (!unchecked && !resolveDirOf(e.drive, comps, n, e.dirHost, e.dirDos)) return -1;
        c->hostName = in->host.substr(in->host.find_last_of('/') + 1);
    } else {
        if (!resolve(destination, e, false)) return -1;
        if (e.root()) return fail(kErrAccessDenied), -1;
        if (!fileHostName(e, nullptr, c->hostName, c->typed)) return -1;
        c->dosName = e.name;
    }
    c->dirHost = e.dirHost;
    c->place = join(e.dirHost, c->hostName);
    sourceOf(*c, src, sourcePos);
    // A small copy into a directory taken without a look: resolved afresh when it is no
    // longer where it was.
    auto again = [&] {
        if (!unchecked) return 0;
        if (!resolveDirOf(e.drive, comps, comps.size() - 1, e.dirHost, e.dirDos)) return -1;
        c->dirHost = e.dirHost;
        c->place = join(e.dirHost, c->hostName);
        return 1;
    };
    return openCopy(c, src, small, again);
}

int Dos::Impl::createCopyIn(int dirFd, const std::string& dirHost, const std::string& hostName, int source) {
    if (!plainHostName(hostName)) return fail(kErrBadData), -1;
    struct stat src {};
    off_t sourcePos = 0;
    if (!copySource(source, src, sourcePos)) return -1;
    auto c = std::make_unique<CopyTarget>();
    c->dirFd = dirFd;
    c->dirHost = dirHost;
    c->hostName = hostName;
    c->place = hostName;
    sourceOf(*c, src, sourcePos);
    return openCopy(c, src, src.st_size <= kDirectUpTo && S_ISREG(src.st_mode), [] { return 0; });
}

int Dos::Impl::copySource(int source, struct stat& src, off_t& pos) {
    OpenFile* in = file(source);
    if (!in) return fail(kErrBadHandle);
    // A source just opened is as its open found it, its pointer at the start.
    src = in->opened;
    pos = 0;
    if (in->untouched) return 1;
    if (fstat(in->fd, &src) != 0) return fail(kErrBadHandle);
    pos = lseek(in->fd, 0, SEEK_CUR);
    return pos < 0 ? fail(kErrBadHandle) : 1;
}

void Dos::Impl::sourceOf(CopyTarget& c, const struct stat& src, off_t sourcePos) {
    c.kernelCopy = S_ISREG(src.st_mode) && src.st_size > kKernelFrom;
    c.kernelChunk = kFirstChunk;
    c.sourceSize = src.st_size;
    c.mtime = src.st_mtim;
    c.mode = 0666 | (src.st_mode & 0111);
    c.sourcePos = sourcePos;
}

// The new file of copy c, made where c says; `again` resolves c's directory afresh: 1
// done, 0 not wanted, -1 failed.
int Dos::Impl::openCopy(std::unique_ptr<CopyTarget>& c, const struct stat& src, bool small,
                        const std::function<int()>& again) {
    const int at = c->dirFd;
    if (faulted("create", c->shown(c->place))) return hostError(errno, kErrPathNotFound), -1;
    int fd = -1;
    if (small) {
        fd = ::openat(at, c->place.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c->mode);
        if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            int afresh = again();
            if (afresh < 0) return -1;
            if (afresh > 0) fd = ::openat(at, c->place.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c->mode);
        }
        if (fd >= 0) c->direct = true;
        else if (errno != EEXIST) return hostError(errno, kErrPathNotFound), -1;
    }
    // What the copy will replace: nothing, or a writable file that is not the source.
    bool exists = false;
    if (fd < 0) {
        struct stat st {};
        if (faulted("stat", c->shown(c->place)) || ::fstatat(at, c->place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return hostError(errno, kErrPathNotFound), -1;
        } else {
            exists = true;
            if (S_ISLNK(st.st_mode) && at != AT_FDCWD) {
                exists = false;  // in a tree a link is replaced as a link, never followed
            } else if (S_ISLNK(st.st_mode)) {
                char real[PATH_MAX];
                if (::stat(c->place.c_str(), &st) != 0) exists = false;  // a broken link is replaced
                else if (S_ISREG(st.st_mode) && ::realpath(c->place.c_str(), real)) c->place = real;
            }
        }
        if (exists) {
            if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied), -1;
            if (src.st_dev == st.st_dev && src.st_ino == st.st_ino) return fail(kErrSameFile), -1;
        }
    }
    std::string dir = parentOf(c->place);

    // Else made with its final mode (the umask applies). A new file where the host can
    // make one without a name is named only when it is complete (and leaves nothing
    // behind if the shell dies meanwhile); else it gets a hidden name no one else has.
    if (procFds < 0) procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (fd < 0 && !exists && procFds) fd = ::openat(at, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, c->mode);
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        c->temp = tempName(dir);
        fd = ::openat(at, c->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c->mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return hostError(errno, kErrPathNotFound), -1;
    if (copiesOpen++ == 0) {
        // Without a file-size limit no write raises the signal. The shell sets no limit:
        // the one it was started with holds (read at the first copy).
        if (sizeLimited < 0) {
            rlimit limit {};
            sizeLimited = getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
        }
        xfszIgnored = sizeLimited == 1;
        if (xfszIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGXFSZ, &ignore, &savedXfsz);
        }
    }
    int handle = addFile(fd, c->shown(c->place));
    file(handle)->copy = std::move(c);
    return handle;
}

long Dos::Impl::copyData(int source, int copy, void* buf, size_t n, CopyFault& fault) {
    fault = CopyFault::none;
    OpenFile* in = file(source);
    OpenFile* out = file(copy);
    if (!in || !out || !out->copy) {
        fault = in ? CopyFault::destination : CopyFault::source;
        return fail(kErrBadHandle), -1;
    }
    CopyTarget& c = *out->copy;
    // With a fault hook each side is asked once per chunk: -1 not asked, else the errno.
    int readErr = -1, writeErr = -1;
    if (dos.faults_) {
        readErr = faulted("read", in->host) ? errno : 0;
        writeErr = readErr == 0 && faulted("write", c.shown(c.place)) ? errno : 0;
    }
    auto done = [&](size_t moved) {
        c.sourcePos += static_cast<off_t>(moved);
        c.written += static_cast<int64_t>(moved);
        return static_cast<long>(moved);
    };

    // The source's size as the copy began is its end (a file that reports no size, as
    // some virtual files do, is read until a read gives nothing).
    if (c.sourceSize > 0 && c.sourcePos >= c.sourceSize) return 0;
    if (c.kernelCopy && readErr <= 0 && writeErr <= 0) {
        loff_t from = c.sourcePos, to = c.written;
        int64_t t0 = monotonicNs();
        ssize_t r = copy_file_range(in->fd, &from, out->fd, &to, c.kernelChunk, 0);
        if (r > 0) {
            int64_t took = monotonicNs() - t0;
            if (took < kFastNs && c.kernelChunk < kMaxChunk) c.kernelChunk *= 2;
            else if (took > kSlowNs && c.kernelChunk > kPage) c.kernelChunk = std::max(kPage, c.kernelChunk / 2 / kPage * kPage);
            return done(static_cast<size_t>(r));
        }
        // Nothing moved before the end: the file system moves no data this way (read
        // tells). A failure is repeated with read and write, one buffer at a time from
        // where the chunk began, so that the side that fails is told.
        if (r == 0 || noKernelCopy(errno)) c.kernelCopy = false;
    }

    ssize_t r = -1;
    if (readErr > 0) errno = readErr;
    else
        do r = pread(in->fd, buf, n, c.sourcePos);
        while (r < 0 && errno == EINTR);
    if (r < 0) {
        fault = CopyFault::source;
        if (errno == EIO || errno == ENOMEDIUM) critical = true;
        return fail(kErrReadFault), -1;
    }
    const char* p = static_cast<const char*>(buf);
    size_t put = 0;
    while (put < static_cast<size_t>(r)) {
        ssize_t w = -1;
        if (writeErr > 0) errno = writeErr;
        else w = pwrite(out->fd, p + put, static_cast<size_t>(r) - put, c.written + static_cast<off_t>(put));
        if (w > 0) {
            put += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        int err = w == 0 ? ENOSPC : errno;
        if (diskFull(err)) {
            fault = CopyFault::diskFull;
            return fail(kErrDiskFull), -1;
        }
        fault = CopyFault::destination;
        if (err == EIO || err == EROFS || err == ENOMEDIUM) critical = true;
        return fail(kErrWriteFault), -1;
    }
    return done(put);
}

int Dos::Impl::commitCopy(int copy) {
    OpenFile* f = file(copy);
    if (!f || !f->copy) return fail(kErrBadHandle);
    CopyTarget& c = *f->copy;
    if (!c.closed) {
        // The source's time to the nanosecond. A umask that took the owner's read or
        // write bit away is overruled: the copy is never read-only. Failures here are
        // not the copy's: its data is whole.
        if (umaskBits < 0) {
            umaskBits = static_cast<int>(::umask(0));
            ::umask(static_cast<mode_t>(umaskBits));
        }
        mode_t mode = c.mode & ~static_cast<mode_t>(umaskBits);
        if ((mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) (void)fchmod(f->fd, mode | S_IRUSR | S_IWUSR);
        timespec times[2] = {{0, UTIME_OMIT}, c.mtime};
        if (!faulted("utime", c.shown(c.place))) (void)futimens(f->fd, times);
        // A copy without a name gets the destination's name while it is still open.
        bool linked = c.direct;
        if (c.direct && faulted("commit", c.shown(c.place))) return hostError(errno, kErrPathNotFound);
        if (c.temp.empty() && !c.direct) {
            if (faulted("commit", c.shown(c.place)) || !linkUnnamed(f->fd, c)) return hostError(errno, kErrPathNotFound);
            linked = c.temp.empty();
        }
        int rc = ::close(f->fd);
        int err = errno;
        f->fd = -1;
        c.closed = true;
        if (rc != 0 && err != EINTR) {
            // The data did not all reach the disk: what was named goes again.
            if (linked) removeOwn(c, -1);
            return fail(diskFull(err) ? kErrDiskFull : kErrWriteFault);
        }
        if (linked) return committed(*f);
    }
    // Onto a directory that came to stand at the place meanwhile, the rename fails.
    if (faulted("commit", c.shown(c.place)) || ::renameat(c.dirFd, c.temp.c_str(), c.dirFd, c.place.c_str()) != 0)
        return hostError(errno, kErrPathNotFound);
    return committed(*f);
}

// The copy stands at its place: the tables learn of it.
int Dos::Impl::committed(OpenFile& f) {
    CopyTarget& c = *f.copy;
    auto table = cacheFor(c.dirHost);
    if (c.typed) table->pinTyped(c.hostName, c.dosName);
    else table->touched();
    if (c.dirFd == AT_FDCWD && parentOf(c.place) != c.dirHost) {
        auto it = caches.find(parentOf(c.place));
        if (it != caches.end()) it->second->touched();
    }
    c.temp.clear();  // nothing left to remove
    c.direct = false;
    dropCopy(f);
    return 1;
}

// Links an open copy without a name at its place. When a file came to stand there
// meanwhile, the copy is linked under a hidden name instead (c.temp), to be renamed onto
// it as an existing destination is.
bool Dos::Impl::linkUnnamed(int fd, CopyTarget& c) {
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, c.dirFd, c.place.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    std::string dir = parentOf(c.place);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = tempName(dir);
        if (::linkat(AT_FDCWD, proc, c.dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            c.temp = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Removes an unfinished direct copy from its place, unless another file stands there now:
// the copy is known by its open descriptor, or once closed by its length and time.
void Dos::Impl::removeOwn(CopyTarget& c, int fd) {
    c.direct = false;
    struct stat own {}, st {};
    if (::fstatat(c.dirFd, c.place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    bool ours = fd >= 0 ? fstat(fd, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino
                        : S_ISREG(st.st_mode) && st.st_size == c.written && st.st_mtim.tv_sec == c.mtime.tv_sec &&
                              st.st_mtim.tv_nsec == c.mtime.tv_nsec;
    if (ours) ::unlinkat(c.dirFd, c.place.c_str(), 0);
}

std::string Dos::Impl::tempName(const std::string& dir) {
    tempSeed = tempSeed * 6364136223846793005ull + 1442695040888963407ull;
    char name[32];
    std::snprintf(name, sizeof name, "%s%012llx", kTempPrefix,
                  static_cast<unsigned long long>(tempSeed >> 16) & 0xFFFFFFFFFFFFull);
    return join(dir, name);
}

void Dos::Impl::dropCopy(OpenFile& f) {
    if (f.copy && f.copy->direct) removeOwn(*f.copy, f.fd);
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    f.host.clear();
    if (!f.copy) return;
    if (!f.copy->temp.empty()) ::unlinkat(f.copy->dirFd, f.copy->temp.c_str(), 0);
    f.copy.reset();
    if (--copiesOpen == 0 && xfszIgnored) sigaction(SIGXFSZ, &savedXfsz, nullptr);
}

int Dos::Impl::fileId(const std::string& path, FileId& id) {
    Entry e;
    if (!resolve(path, e, true)) return 0;
    std::string p = e.hostPath();
    struct stat st {};
    if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) return hostError(errno);
    id.dev = static_cast<uint64_t>(st.st_dev);
    id.ino = static_cast<uint64_t>(st.st_ino);
    return 1;
}

int Dos::Impl::within(const std::string& path, const std::string& dir) {
    FileId top;
    if (!fileId(dir, top)) return 0;
    Entry e;
    if (!resolve(path, e, true)) return 0;
    char real[PATH_MAX];
    if (!::realpath(e.hostPath().c_str(), real)) return hostError(errno);
    // Up from where the path really leads, to the host's root.
    for (std::string p = real;; p = parentOf(p)) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == top.dev &&
            static_cast<uint64_t>(st.st_ino) == top.ino)
            return 1;
        if (p == "/") return 0;
    }
}

int Dos::createCopy(const std::string& destination, int source, bool keepName) {
    return impl_->run([&] { return impl_->createCopy(destination, source, keepName); });
}
int Dos::createCopyIn(const TreeDir& dir, const std::string& hostName, int source) {
    return impl_->run([&] { return impl_->createCopyIn(dir.fd_, dir.host_, hostName, source); });
}
long Dos::copyData(int source, int copy, void* buf, size_t n, CopyFault& fault) {
    return impl_->run([&] { return impl_->copyData(source, copy, buf, n, fault); });
}
int64_t Dos::copyLength(int copy) {
    Impl::OpenFile* f = impl_->file(copy);
    if (!f || !f->copy) return impl_->fail(kErrBadHandle), -1;
    const CopyTarget& c = *f->copy;
    return std::max<int64_t>(0, int64_t(c.sourceSize) - (int64_t(c.sourcePos) - c.written));
}
int Dos::commitCopy(int copy) {
    int ok = impl_->run([&] { return impl_->commitCopy(copy); });
    if (!ok)
        if (Impl::OpenFile* f = impl_->file(copy); f && f->copy) impl_->dropCopy(*f);
    return ok;
}
int Dos::fileId(const std::string& path, FileId& id) {
    return impl_->run([&] { return impl_->fileId(path, id); });
}
int Dos::within(const std::string& path, const std::string& dir) {
    return impl_->run([&] { return impl_->within(path, dir); });
}

} // namespace vd
