// The DOS stand-in: copying a file's data into a new file that takes the destination's
// place only once it is complete, and the identities of files for same-file checks.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

// The hidden names of copies in progress; listings pass over them.
constexpr const char kTempPrefix[] = ".vdcopy-";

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

int Dos::Impl::createCopy(const std::string& destination, int source,
                          const std::string* hostName) {
    Entry e;
    if (!resolve(destination, e, false)) return -1;
    if (e.root()) return fail(kErrAccessDenied), -1;
    auto c = std::make_unique<CopyTarget>();
    struct stat src {};
    OpenFile* in = file(source);
    if (!in || fstat(in->fd, &src) != 0) return fail(kErrBadHandle), -1;
    c->kernelCopy = S_ISREG(src.st_mode);
    if (!fileHostName(e, hostName, c->hostName, c->typed)) return -1;
    c->dosName = e.name;
    c->dirHost = e.dirHost;
    c->place = join(e.dirHost, c->hostName);

    // What the copy will replace: nothing, or a writable file that is not the source.
    struct stat st {};
    if (faulted("stat", c->place) || ::lstat(c->place.c_str(), &st) != 0) {
        if (errno != ENOENT) return hostError(errno, kErrPathNotFound), -1;
    } else {
        bool exists = true;
        if (S_ISLNK(st.st_mode)) {
            char real[PATH_MAX];
            if (::stat(c->place.c_str(), &st) != 0) exists = false;  // a broken link is replaced
            else if (S_ISREG(st.st_mode) && ::realpath(c->place.c_str(), real)) c->place = real;
        }
        if (exists) {
            if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied), -1;
            if (src.st_dev == st.st_dev && src.st_ino == st.st_ino) return fail(kErrSameFile), -1;
        }
    }

    c->temp = join(parentOf(c->place), std::string(kTempPrefix) + "XXXXXX");
    int fd = -1;
    if (!faulted("create", c->place)) fd = mkostemp(c->temp.data(), O_CLOEXEC);
    if (fd < 0) return hostError(errno, kErrPathNotFound), -1;
    if (copiesOpen++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &savedXfsz);
    }
    std::string place = c->place;
    int handle = addFile(fd, place);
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
    off_t inPos = lseek(in->fd, 0, SEEK_CUR);
    if (inPos < 0) {
        fault = CopyFault::source;
        return fail(kErrReadFault), -1;
    }
    // With a fault hook each side is asked once per chunk: -1 not asked, else the errno.
    int readErr = -1, writeErr = -1;
    if (dos.faults_) {
        readErr = faulted("read", in->host) ? errno : 0;
        writeErr = readErr == 0 && faulted("write", c.place) ? errno : 0;
    }
    auto done = [&](size_t moved) {
        lseek(in->fd, inPos + static_cast<off_t>(moved), SEEK_SET);
        c.written += static_cast<int64_t>(moved);
        return static_cast<long>(moved);
    };

    if (c.kernelCopy && readErr <= 0 && writeErr <= 0) {
        loff_t from = inPos, to = c.written;
        ssize_t r = copy_file_range(in->fd, &from, out->fd, &to, n, 0);
        if (r > 0) return done(static_cast<size_t>(r));
        // Nothing moved: the end of the source, or a file system that moves no data this
        // way; read tells. A failure is repeated with read and write, which tell the side.
        if (r == 0 || noKernelCopy(errno)) c.kernelCopy = false;
    }

    ssize_t r = -1;
    if (readErr > 0) errno = readErr;
    else
        do r = pread(in->fd, buf, n, inPos);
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

int Dos::Impl::commitCopy(int copy, int source) {
    OpenFile* f = file(copy);
    if (!f || !f->copy) return fail(kErrBadHandle);
    CopyTarget& c = *f->copy;
    if (!c.closed) {
        // The source's time to the nanosecond and its execute bits; a plain read-write
        // file otherwise. Failures here are not the copy's: the data is whole.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode_t mode = 0666;
        timespec times[2] = {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_nsec = UTIME_OMIT;
        struct stat st {};
        OpenFile* in = file(source);
        if (in && fstat(in->fd, &st) == 0) {
            mode |= st.st_mode & 0111;
            times[1] = st.st_mtim;
        }
        (void)fchmod(f->fd, (mode & ~mask) | S_IRUSR | S_IWUSR);
        if (!faulted("utime", c.place)) (void)futimens(f->fd, times);
        int rc = ::close(f->fd);
        int err = errno;
        f->fd = -1;
        c.closed = true;
        if (rc != 0 && err != EINTR) {
            if (diskFull(err)) return fail(kErrDiskFull);
            return hostError(err);
        }
    }
    // A directory that came to stand at the place meanwhile is not replaced.
    struct stat st {};
    if (::lstat(c.place.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(kErrAccessDenied);
    if (faulted("commit", c.place) || ::rename(c.temp.c_str(), c.place.c_str()) != 0)
        return hostError(errno, kErrPathNotFound);
    auto table = cacheFor(c.dirHost);
    if (c.typed) table->pinTyped(c.hostName, c.dosName);
    else table->touched();
    if (parentOf(c.place) != c.dirHost) {
        auto it = caches.find(parentOf(c.place));
        if (it != caches.end()) it->second->touched();
    }
    c.temp.clear();  // nothing left to remove
    dropCopy(*f);
    return 1;
}

void Dos::Impl::dropCopy(OpenFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    f.host.clear();
    if (!f.copy) return;
    if (!f.copy->temp.empty()) ::unlink(f.copy->temp.c_str());
    f.copy.reset();
    if (--copiesOpen == 0) sigaction(SIGXFSZ, &savedXfsz, nullptr);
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

int Dos::createCopy(const std::string& destination, int source, const std::string* hostName) {
    return impl_->run([&] { return impl_->createCopy(destination, source, hostName); });
}
long Dos::copyData(int source, int copy, void* buf, size_t n, CopyFault& fault) {
    return impl_->run([&] { return impl_->copyData(source, copy, buf, n, fault); });
}
int Dos::commitCopy(int copy, int source) {
    int ok = impl_->run([&] { return impl_->commitCopy(copy, source); });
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
