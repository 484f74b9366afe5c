// The DOS stand-in: copying a file's data into a new file that takes the destination's
// place only once it is complete (holes kept, a source that changed meanwhile told),
// and the identities of files for same-file checks.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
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
// st_blocks counts in these, whatever the file system's block.
constexpr off_t kBlockUnit = 512;
constexpr mode_t kPermissionBits = 0777;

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

void removeIfOpenFile(int dir, const char* name, int fd) {
    struct stat own {}, st {};
    if (::fstat(fd, &own) == 0 && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && own.st_dev == st.st_dev &&
        own.st_ino == st.st_ino)
        ::unlinkat(dir, name, 0);
}

void removeIfCopy(int dir, const char* name, off_t size, const timespec& mtime) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_size == size &&
        st.st_mtim.tv_sec == mtime.tv_sec && st.st_mtim.tv_nsec == mtime.tv_nsec)
        ::unlinkat(dir, name, 0);
}

} // namespace dosinternal

int Dos::Impl::openSource(const std::string& path) { return open(path, kRead, true); }

int Dos::Impl::createCopy(const std::string& destination, int source, bool keepName) {
    struct stat src {};
    off_t sourcePos = 0;
    if (!copySource(source, src, sourcePos)) return -1;
    OpenFile* in = file(source);
    auto c = std::make_unique<CopyTarget>();
    Entry e;
    std::vector<std::string> comps;
    bool unchecked = false;  // the directory taken as resolved lately, without a look
    if (keepName) {
        // Under the source's host name only the directory needs resolving: an entry the
        // DOS name may name there is left alone. A directory resolved lately is taken
        // as it was: making the copy there tells whether it is still there.
        if (!parse(destination, e.drive, comps, false)) return -1;
        if (comps.empty()) return fail(kErrAccessDenied), -1;
        size_t n = comps.size() - 1;
        unchecked = n > 0 && reuseResolved(e.drive, comps, n, e.dirHost, e.dirDos, false) && ready(e.drive, true);
        if (!unchecked && !resolveDirOf(e.drive, comps, n, e.dirHost, e.dirDos)) return -1;
        c->hostName = in->host.substr(in->host.find_last_of('/') + 1);
    } else {
        if (!resolve(destination, e, false)) return -1;
        if (e.root()) return fail(kErrAccessDenied), -1;
        if (!fileHostName(e, nullptr, c->hostName, c->typed)) return -1;
        c->dosName = e.name;
    }
    // Every name of the copy is taken relative to the directory, opened once as the copy
    // is made: nothing renamed or linked into the path later leads the copy elsewhere.
    c->dirHost = e.dirHost;
    c->place = c->hostName;
    c->ownsDir = true;
    c->dirFd = -1;
    sourceOf(*c, src, sourcePos);
    // A copy into a directory taken without a look: resolved afresh when it is no longer
    // where it was.
    auto again = [&] {
        if (!unchecked) return 0;
        if (!resolveDirOf(e.drive, comps, comps.size() - 1, e.dirHost, e.dirDos)) return -1;
        c->closeDir();
        c->ownsDir = true;
        c->dirFd = -1;
        c->dirHost = e.dirHost;
        return 1;
    };
    return openCopy(c, again);
}

int Dos::Impl::createCopyIn(const TreeDir& dir, const std::string& hostName, int source) {
    if (!plainHostName(hostName)) return fail(kErrBadData), -1;
    struct stat src {};
    off_t sourcePos = 0;
    if (!copySource(source, src, sourcePos)) return -1;
    auto c = std::make_unique<CopyTarget>();
    c->dirFd = dir.fd_;
    c->table = tableOf(dir);
    // Its path for the drive's tables near the top and for the fault hook only.
    if (dir.place_->level < kSharedLevels || dos.faults_) c->dirHost = dir.hostPath();
    c->hostName = hostName;
    c->place = hostName;
    c->fresh = dir.fresh_ || dir.staged_;
    c->staged = dir.staged_;
    sourceOf(*c, src, sourcePos);
    return openCopy(c, [] { return 0; });
}

int Dos::Impl::copySource(int source, struct stat& src, off_t& pos) {
    OpenFile* in = file(source);
    if (!in) return fail(kErrBadHandle);
    // A source just opened is as its open found it, its pointer at the start.
    src = in->opened;
    pos = 0;
    if (!in->untouched) {
        if (fstat(in->fd, &src) != 0) return fail(kErrBadHandle);
        pos = lseek(in->fd, 0, SEEK_CUR);
        if (pos < 0) return fail(kErrBadHandle);
    }
    return S_ISREG(src.st_mode) ? 1 : fail(kErrNotRegular);
}

void Dos::Impl::sourceOf(CopyTarget& c, const struct stat& src, off_t sourcePos) {
    c.kernelCopy = src.st_size > kKernelFrom;
    c.kernelChunk = kFirstChunk;
    // A file with fewer blocks than its size holds holes (as cp tells).
    c.sparse = src.st_size > 0 && src.st_blocks * kBlockUnit < src.st_size;
    c.sourceSize = src.st_size;
    c.source = src;
    c.mode = src.st_mode & kPermissionBits;
    c.sourcePos = sourcePos;
}

int Dos::Impl::openCopy(std::unique_ptr<CopyTarget>& c, const std::function<int()>& again) {
    if (faultedAt("create", *c)) return hostError(errno, kErrPathNotFound), -1;
    // The new file's descriptor, once it is known whether it replaces one; -1 with the
    // errno of the failure in `err`, which is ENOENT or ENOTDIR when the directory is
    // not there.
    auto make = [&](int& err) -> int {
        c->replaces = false;
        if (c->ownsDir && c->dirFd < 0) {
            c->dirFd = ::open(c->dirHost.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (c->dirFd < 0) {
                c->ownsDir = false;
                c->dirFd = AT_FDCWD;
                return err = errno, hostError(errno, kErrPathNotFound), -1;
            }
        }
        const int at = c->dirFd;
        struct stat st {};
        if (c->staged) {
            // In a tree no one else can reach yet, under its own name at once: a file
            // that stands there all the same (planted by root) is not touched, and the
            // copy then goes the usual way.
            int fd = ::openat(at, c->place.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c->mode);
            if (fd >= 0) return fd;
            if (errno != EEXIST) return err = errno, hostError(errno, kErrPathNotFound), -1;
            c->staged = c->fresh = false;
        }
        // In a directory just made nothing stands at the place (what comes to stand there
        // meanwhile is found as the copy is named).
        if (!c->fresh) {
            if (faultedAt("stat", *c) || ::fstatat(at, c->place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) return err = errno, hostError(errno, kErrPathNotFound), -1;
            } else if (!replaceable(*c, st)) {
                return err = 0, -1;
            } else {
                c->replaces = true;
            }
        }
        std::string dir = parentOf(c->place);
        int fd = -1;
        // A new file is made without a name where the host can, and named when it is
        // complete: nothing is left if the shell dies meanwhile. Else, and for a file
        // that replaces one, a hidden name no one else has.
        if (procFds < 0) procFds = ::access("/proc/self/fd", X_OK) == 0;
        if (!c->replaces && (procFds || linkByFd == 1) && !faulted("tmpfile", at == AT_FDCWD ? dir : c->dirHost)) {
            fd = ::openat(at, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, c->mode);
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return err = errno, hostError(errno, kErrPathNotFound), -1;
        }
        // Private until it takes the replaced file's mode (or its own) at the commit.
        for (int attempt = 0; fd < 0 && attempt < kHiddenNameAttempts; ++attempt) {
            c->temp = tempName(dir);
            fd = ::openat(at, c->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            c->temp.clear();
            return err = errno, hostError(errno, kErrPathNotFound), -1;
        }
        return fd;
    };
    int err = 0;
    int fd = make(err);
    if (fd < 0 && (err == ENOENT || err == ENOTDIR)) {
        int afresh = again();
        if (afresh < 0) return -1;
        if (afresh > 0) fd = make(err);
    }
    if (fd < 0) return -1;
    // Written here: copies left by processes that are gone go (a new directory has none).
    if (!c->fresh) sweepCopyTemps(c->dirHost, c->dirFd, c->table.get());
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

int Dos::Impl::replaceable(CopyTarget& c, struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        // A link is replaced as a name (as mv does), never written through: what it
        // points to stays as it was. One to the source itself is still the same file.
        struct stat target {};
        st = {};
        if (::fstatat(c.dirFd, c.place.c_str(), &target, 0) == 0 && c.source.st_dev == target.st_dev &&
            c.source.st_ino == target.st_ino)
            return fail(kErrSameFile);
        return 1;
    }
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied);
    if (c.source.st_dev == st.st_dev && c.source.st_ino == st.st_ino) return fail(kErrSameFile);
    // The owner's write bit is not this user's leave: a rename would replace the file of
    // anyone in a directory this user may write.
    if (::faccessat(c.dirFd, c.place.c_str(), W_OK, AT_EACCESS) != 0) return fail(kErrAccessDenied);
    return 1;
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
        writeErr = readErr == 0 && faultedAt("write", c) ? errno : 0;
    }
    auto done = [&](size_t moved) {
        c.sourcePos += static_cast<off_t>(moved);
        c.written += static_cast<int64_t>(moved);
        return static_cast<long>(moved);
    };

    // The source's size as the copy began is its end (a file that reports no size, as
    // some virtual files do, is read until a read gives nothing).
    if (c.sourceSize > 0 && c.sourcePos >= c.sourceSize) return endOfSource(*in, c, out->fd, fault);
    size_t most = c.sourceSize > 0 ? static_cast<size_t>(c.sourceSize - c.sourcePos) : SIZE_MAX;
    if (c.sparse && readErr <= 0) {
        // A hole is passed over (the copy gets it by its length); data runs to the next.
        if (c.sourcePos >= c.dataEnd) {
            off_t data = lseek(in->fd, c.sourcePos, SEEK_DATA);
            if (data < 0 && errno == ENXIO) data = c.sourceSize;  // only a hole is left
            if (data < 0) {
                c.sparse = false;  // the host cannot tell: every byte is copied
            } else {
                data = std::min(data, c.sourceSize);
                if (data > c.sourcePos) return done(static_cast<size_t>(data - c.sourcePos));
                off_t hole = lseek(in->fd, data, SEEK_HOLE);
                c.dataEnd = hole > data ? std::min(hole, c.sourceSize) : c.sourceSize;
            }
        }
        if (c.sparse) most = std::min(most, static_cast<size_t>(c.dataEnd - c.sourcePos));
    }
    if (c.kernelCopy && readErr <= 0 && writeErr <= 0) {
        loff_t from = c.sourcePos, to = c.written;
        int64_t t0 = monotonicNs();
        ssize_t r = copy_file_range(in->fd, &from, out->fd, &to, std::min(c.kernelChunk, most), 0);
        if (r > 0) {
            int64_t took = monotonicNs() - t0;
            if (took < kFastNs && c.kernelChunk < kMaxChunk) c.kernelChunk *= 2;
            else if (took > kSlowNs && c.kernelChunk > kPage) c.kernelChunk = std::max(kPage, c.kernelChunk / 2 / kPage * kPage);
            c.extent = to;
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
        for (;;) {
            size_t want = std::min(n, most);
            r = c.stream ? ::read(in->fd, buf, want) : pread(in->fd, buf, want, c.sourcePos);
            if (r >= 0) break;
            if (errno == EINTR) continue;
            // A file that can only be read in turn (some virtual files are) is a stream.
            if (errno != ESPIPE || c.stream) break;
            c.stream = true;
        }
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Nothing to read yet: a while for data to come, then the caller hears back.
        pollfd ready{in->fd, POLLIN, 0};
        (void)poll(&ready, 1, kSourceWaitMs);
        fault = CopyFault::waiting;
        return -1;
    }
    if (r < 0) {
        fault = CopyFault::source;
        if (errno == EIO || errno == ENOMEDIUM) critical = true;
        return fail(kErrReadFault), -1;
    }
    if (r == 0) return endOfSource(*in, c, out->fd, fault);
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
    c.extent = static_cast<off_t>(c.written) + static_cast<off_t>(put);
    return done(put);
}

long Dos::Impl::endOfSource(OpenFile& in, CopyTarget& c, int outFd, CopyFault& fault) {
    // A source that ends in a hole: the copy gets its length.
    if (c.extent < c.written) {
        if (ftruncate(outFd, static_cast<off_t>(c.written)) != 0) {
            fault = diskFull(errno) ? CopyFault::diskFull : CopyFault::destination;
            return fail(fault == CopyFault::diskFull ? kErrDiskFull : kErrWriteFault), -1;
        }
        c.extent = static_cast<off_t>(c.written);
    }
    // Every byte there was, from a file that is still the one it was.
    struct stat now {};
    const struct stat& was = c.source;
    bool same = fstat(in.fd, &now) == 0 && stampOf(now) == stampOf(was);
    bool whole = c.sourceSize == 0 || c.sourcePos == c.sourceSize;
    if (same && whole) return 0;
    fault = CopyFault::changed;
    return fail(kErrSourceChanged), -1;
}

void Dos::Impl::takeOver(int fd, const struct stat& old) {
    // Owner first: a change of owner takes away set-id bits the mode then gives back.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)fchmod(fd, old.st_mode & kPermissionBits);
}

int Dos::Impl::commitCopy(int copy) {
    OpenFile* f = file(copy);
    if (!f || !f->copy) return fail(kErrBadHandle);
    CopyTarget& c = *f->copy;
    if (!c.closed) {
        // A copy under a hidden name replaces what stands at its place now, or is new
        // (one without a name finds out as it is linked).
        struct stat st {};
        if (!c.temp.empty()) {
            c.replaces = false;
            if (::fstatat(c.dirFd, c.place.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (!replaceable(c, st)) return 0;
                c.replaces = true;
            } else if (errno != ENOENT) {
                return hostError(errno, kErrPathNotFound);
            }
        }
        if (c.replaces && st.st_mode != 0) takeOver(f->fd, st);
        else ownMode(f->fd, c);
        // The source's time to the nanosecond. Failures here are not the copy's: its
        // data is whole.
        timespec times[2] = {{0, UTIME_OMIT}, c.source.st_mtim};
        if (!faultedAt("utime", c)) (void)futimens(f->fd, times);
        // A copy without a name gets the destination's name while it is still open; one
        // in a hidden tree has it already.
        bool linked = c.staged;
        if (c.staged) {
            if (faultedAt("commit", c)) return hostError(errno, kErrPathNotFound);
        } else if (c.temp.empty()) {
            if (faultedAt("commit", c)) return hostError(errno, kErrPathNotFound);
            linked = linkUnnamed(f->fd, c.dirFd, c.place);
            if (!linked && !nameUnnamed(f->fd, c)) return 0;
        }
        int rc = ::close(f->fd);
        int err = errno;
        f->fd = -1;
        c.closed = true;
        if (rc != 0 && err != EINTR) {
            // The data did not all reach the disk: what was named goes again.
            if (linked) removeOwn(c);
            c.staged = false;
            return fail(diskFull(err) ? kErrDiskFull : kErrWriteFault);
        }
        if (linked) return committed(*f);
    }
    return placeCopy(*f);
}

mode_t Dos::Impl::processUmask() {
    if (umaskBits < 0) {
        umaskBits = static_cast<int>(::umask(0));
        ::umask(static_cast<mode_t>(umaskBits));
    }
    return static_cast<mode_t>(umaskBits);
}

void Dos::Impl::ownMode(int fd, const CopyTarget& c) {
    // The source's permission bits under the umask. A umask that took the owner's read
    // or write bit away is overruled: the copy is never read-only.
    mode_t mode = c.mode & ~processUmask();
    bool ownerRw = (mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    // One made under a hidden name was made private: it takes its mode now.
    if (!ownerRw || !c.temp.empty()) (void)fchmod(fd, mode | S_IRUSR | S_IWUSR);
}

// A file came to stand at the place of a copy without a name meanwhile: it is replaced
// as a destination is, the copy linked under a hidden name first.
bool Dos::Impl::nameUnnamed(int fd, CopyTarget& c) {
    if (errno != EEXIST) return hostError(errno, kErrPathNotFound);
    struct stat st {};
    if (::fstatat(c.dirFd, c.place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return hostError(errno, kErrPathNotFound);
    if (!replaceable(c, st)) return 0;
    if (st.st_mode != 0) takeOver(fd, st);
    c.replaces = true;
    std::string dir = parentOf(c.place);
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        std::string name = tempName(dir);
        if (linkUnnamed(fd, c.dirFd, name)) {
            c.temp = name;
            return true;
        }
        if (errno != EEXIST) return hostError(errno, kErrPathNotFound);
    }
    return fail(kErrCannotMake);
}

int Dos::Impl::placeCopy(OpenFile& f) {
    CopyTarget& c = *f.copy;
    if (faultedAt("commit", c)) return hostError(errno, kErrPathNotFound);
    const int at = c.dirFd;
    // Onto a directory that came to stand at the place meanwhile, the rename fails.
    if (c.replaces) {
        if (::renameat(at, c.temp.c_str(), at, c.place.c_str()) != 0) return hostError(errno, kErrPathNotFound);
        return committed(f);
    }
    // A new file never replaces one that came to stand there since the commit looked.
    if (renameNoReplaceAt(at, c.temp.c_str(), at, c.place.c_str()) == 0) return committed(f);
    if (errno == EEXIST) return fail(kErrFileExists);
    if (errno != EINVAL && errno != ENOSYS) return hostError(errno, kErrPathNotFound);
    // A file system without that rename: a second name, then the hidden one goes.
    if (::linkat(at, c.temp.c_str(), at, c.place.c_str(), 0) == 0) {
        ::unlinkat(at, c.temp.c_str(), 0);
        return committed(f);
    }
    if (errno == EEXIST) return fail(kErrFileExists);
    // Nor second names (rclone's mounts answer EIO, FAT EPERM): a rename where nothing
    // stands now, the best such a file system allows.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EIO) {
        struct stat st {};
        if (::fstatat(at, c.place.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return fail(kErrFileExists);
        if (errno == ENOENT && ::renameat(at, c.temp.c_str(), at, c.place.c_str()) == 0) return committed(f);
    }
    return hostError(errno, kErrPathNotFound);
}

// The copy stands at its place: the tables learn of it.
int Dos::Impl::committed(OpenFile& f) {
    CopyTarget& c = *f.copy;
    auto table = c.table ? c.table : cacheFor(c.dirHost);
    if (c.typed) table->pinTyped(c.hostName, c.dosName);
    else table->touched();
    c.temp.clear();  // nothing left to remove
    c.staged = false;
    dropCopy(f);
    return 1;
}

// Links an open copy without a name at `to` in directory `at` (a name that exists fails
// with EEXIST): by its descriptor where the process may, else through /proc/self/fd.
bool Dos::Impl::linkUnnamed(int fd, int at, const std::string& to) {
    if (linkByFd != 0) {
        if (::linkat(fd, "", at, to.c_str(), AT_EMPTY_PATH) == 0) return linkByFd = 1, true;
        // Without the capability the descriptor counts as no file at all.
        if (errno != ENOENT || linkByFd == 1) return false;
        linkByFd = 0;
    }
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, at, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Removes a closed copy that was linked at its place when its data did not all reach
// the disk, unless another file stands there now: the copy is known by its length and time.
void Dos::Impl::removeOwn(CopyTarget& c) {
    removeIfCopy(c.dirFd, c.place.c_str(), static_cast<off_t>(c.written), c.source.st_mtim);
}

void Dos::Impl::dropCopy(OpenFile& f) {
    if (f.copy && f.copy->staged && f.fd >= 0) {
        // An unfinished copy under its own name goes while the name is still the file's.
        removeIfOpenFile(f.copy->dirFd, f.copy->place.c_str(), f.fd);
    }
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

int Dos::openSource(const std::string& path) {
    return impl_->run([&] { return impl_->openSource(path); });
}
int Dos::createCopy(const std::string& destination, int source, bool keepName) {
    return impl_->run([&] { return impl_->createCopy(destination, source, keepName); });
}
int Dos::createCopyIn(const TreeDir& dir, const std::string& hostName, int source) {
    return impl_->run([&] { return impl_->createCopyIn(dir, hostName, source); });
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
