// The DOS stand-in: file handles and their data (open, create, read, write, close,
// times), attributes, delete and rename.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/dos_impl.h"

#ifndef RENAME_NOREPLACE
// Some C library headers lack this flag. The system call is made directly, so its value is all
// that is needed.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace vd {

using namespace dosinternal;

namespace dosinternal {

// Where the call number is unknown at build time, the result is the same -1 with ENOSYS that an
// old kernel gives, so rename needs only one fallback for both.
int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
#ifdef SYS_renameat2
    return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, RENAME_NOREPLACE));
#else
    (void)fromDir;
    (void)from;
    (void)toDir;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace dosinternal

// A handle is the slot's index plus 5, since DOS keeps 0 to 4 for the standard devices. Slot 0
// gives 5; on the append path the size is already 1, and 1 + 4 is again 5. A slot with a copy is
// in use even when its fd is negative.
int Dos::Impl::addFile(int fd, const std::string& host) {
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].fd < 0 && !files[i].copy) {
            files[i] = OpenFile{fd, host, nullptr, {}, false};
            return static_cast<int>(i) + 5;
        }
    files.push_back(OpenFile{fd, host, nullptr, {}, false});
    return static_cast<int>(files.size()) + 4;
}

// Gives null for a handle that is out of range or closed. A handle below 5 wraps to a huge index
// in the subtraction, but the first test rejects it before the index is used.
Dos::Impl::OpenFile* Dos::Impl::file(int handle) {
    size_t i = static_cast<size_t>(handle - 5);
    if (handle < 5 || i >= files.size() || (files[i].fd < 0 && !files[i].copy)) return nullptr;
    return &files[i];
}

int Dos::Impl::open(const std::string& path, int mode, bool forCopy) {
    Entry e;
    struct stat st {};
    if (!resolve(path, e, true, &st)) return -1;
    if (e.root()) return fail(kErrAccessDenied), -1;
    std::string p = e.hostPath();
    // The look-up's own check of the entry serves, when it made one.
    if (st.st_mode == 0 && (faulted("stat", p) || ::stat(p.c_str(), &st) != 0)) return hostError(errno), -1;
    if (!S_ISREG(st.st_mode)) return fail(forCopy && !S_ISDIR(st.st_mode) ? kErrNotRegular : kErrAccessDenied), -1;
    bool writing = mode == kWrite || mode == kReadWrite;
    // The owner's write bit is what counts as the DOS read-only attribute. A file of mode 0444 is
    // refused even to a process the host would let write, such as root.
    if (writing && !(st.st_mode & S_IWUSR)) return fail(kErrAccessDenied), -1;
    int flags = mode == kWrite ? O_WRONLY : mode == kReadWrite ? O_RDWR : O_RDONLY;
    int fd = -1;
    // The entry may have changed since the stat. O_NONBLOCK keeps the open from waiting on a pipe
    // without a writer, and O_NOCTTY keeps a terminal from becoming the controlling one.
    if (forCopy) flags |= O_NONBLOCK | O_NOCTTY;
    if (!faulted("open", p)) fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return hostError(errno), -1;
    int handle = addFile(fd, p);
    OpenFile* f = file(handle);
    f->opened = st;
    // Cleared by read, write, seek and setFileTime. While it is still set, none of them has used
    // the handle since the state in opened was taken.
    f->untouched = true;
    return handle;
}

// Picks the host name in order of precedence: the one given, that of the existing entry, or one
// claimed for the typed name. In the last case typed tells the caller to call pinTyped, but only
// once the file exists.
int Dos::Impl::fileHostName(const Entry& e, const std::string* hostName, std::string& host,
                             bool& typed) {
    typed = false;
    if (hostName) {
        host = *hostName;
        if (!plainHostName(host)) return fail(kErrBadData);
    } else if (e.rec) {
        host = e.cache->host(*e.rec);
    } else {
        if (int err = e.cache->claimTyped(e.name, host)) return fail(err);
        typed = true;
    }
    return 1;
}

int Dos::Impl::create(const std::string& path, const std::string* hostName) {
    Entry e;
    if (!resolve(path, e, false)) return -1;
    if (e.root()) return fail(kErrAccessDenied), -1;
    std::string host;
    bool typed = false;
    if (!fileHostName(e, hostName, host, typed)) return -1;
    std::string p = join(e.dirHost, host);
    int fd = -1;
    // O_EXCL tells a new file from an existing one. A new one is entered in the table and returned
    // at once; EEXIST leads on to the checks that come before truncating.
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
        // Saved first, because close may change errno.
        int err = errno;
        ::close(fd);
        return hostError(err), -1;
    }
    // The file exists though the look-up had no record for the name, so the table is made to read
    // the directory again on its next miss.
    if (!e.rec) e.cache->touched();
    return addFile(fd, p);
}

// Returns the bytes read, which may be fewer than asked for, and 0 at the end of the file. An
// interrupted call is repeated, while EIO also raises critical.
long Dos::Impl::read(int handle, void* buf, size_t n) {
    OpenFile* f = file(handle);
    if (!f) return fail(kErrBadHandle), -1;
    f->untouched = false;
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

// A full disk is no error here but a short count, as in DOS: if 600 of 1000 bytes fit, the result
// is 600, so the caller must compare it with n. After other errors the result is -1, even when
// some bytes have already been written.
long Dos::Impl::write(int handle, const void* buf, size_t n) {
    OpenFile* f = file(handle);
    if (!f) return fail(kErrBadHandle), -1;
    f->untouched = false;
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
        // A write that takes nothing is treated as a full disk; otherwise the loop would never
        // end.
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

int Dos::Impl::remove(const std::string& path) {
    Entry e;
    if (!resolve(path, e, true)) return 0;
    if (e.root()) return fail(kErrAccessDenied);
    std::string p = e.hostPath();
    struct stat st {};
    bool broken = false;
    if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) {
        // stat follows links, so these two errors can mean a link whose target is missing or that
        // leads in a circle. If the entry itself has gone, unlink below fails and reports it.
        if (errno != ENOENT && errno != ELOOP) return hostError(errno);
        broken = true;  // a broken link: the link itself goes
    }
    // For a broken link st was not filled in, and its zero mode would look read-only.
    if (!broken && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) return fail(kErrAccessDenied);
    sweepCopyTemps(e.dirHost);
    if (faulted("unlink", p) || ::unlink(p.c_str()) != 0) return hostError(errno);
    e.cache->gone(e.cache->host(*e.rec));
    return 1;
}

int Dos::Impl::getAttributes(const std::string& path, uint8_t& attr) {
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
        // lstat looks at the link itself: a link that leads nowhere is shown as a system file, and
        // anything else that stat could not reach is reported as not found.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return hostError(ENOENT);
        attr = kAttrSystem;
    } else {
        attr = attrOf(st.st_mode);
    }
    // Hidden follows from the leading dot of the host name, which the DOS name need not show.
    if (e.cache->hostC(*e.rec)[0] == '.') attr |= kAttrHidden;
    return 1;
}

// Move a file to another host file system: a copy with its mode and times, then the
// source is deleted. Any failure removes what was made of the destination.
int Dos::Impl::crossMove(const std::string& from, const std::string& to) {
    // lstat, so that a symbolic link is moved as a link and its target stays untouched.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return hostError(errno);
    if (S_ISLNK(st.st_mode)) {
        // readlink adds no terminator, so the count it returns sets the length. For a target
        // "../x" the buffer has 5 bytes and n is 4.
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0) return hostError(errno);
        target.resize(static_cast<size_t>(n));
        if (faulted("create", to) || symlink(target.c_str(), to.c_str()) != 0) return hostError(errno);
    } else if (S_ISREG(st.st_mode)) {
        // copyFile removes its own partial destination on failure, so nothing is left to undo
        // here.
        if (!copyFile(from, to, st)) return 0;
    } else {
        return fail(kErrNotSameDevice);  // directories and devices stay on their file system
    }
    // The source goes last. If it cannot be deleted, the new copy is removed, so that the file
    // does not end up in both places.
    if (faulted("unlink", from) || ::unlink(from.c_str()) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        return hostError(err);
    }
    return 1;
}

int Dos::Impl::copyFile(const std::string& from, const std::string& to, const struct stat& st) {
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
    // The error is passed as an argument, so it is read from errno before close and unlink can
    // change it. Usable only while both descriptors are open.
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
        // A write may take only part of the buffer. If 100000 of 262144 bytes are taken, the next
        // call starts at 100000 with 162144 left.
        while (done < static_cast<size_t>(r)) {
            ssize_t w = -1;
            if (!faulted("write", to)) w = ::write(out, buf.data() + done, static_cast<size_t>(r) - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return abandon(w == 0 ? ENOSPC : errno);
            done += static_cast<size_t>(w);
        }
    }
    timespec times[2] = {st.st_atim, st.st_mtim};
    // Both come after the last write, which would change the modification time again. The mode is
    // set once more because the umask cut it at creation: 0666 under a umask of 022 gives 0644.
    if (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0) return abandon(errno);
    ::close(in);
    // Some file systems report a failed write only at close. abandon is not used here, since it
    // would close the descriptors a second time.
    if (::close(out) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        return hostError(err);
    }
    return 1;
}

int Dos::Impl::rename(const std::string& from, const std::string& to, bool acrossFileSystems) {
    Entry src;
    if (!resolve(from, src, true)) return 0;
    if (src.root()) return fail(kErrAccessDenied);
    Entry dst;
    if (!resolve(to, dst, false)) return 0;
    // This compares DOS drives. One drive may span several host file systems, which shows up only
    // as EXDEV from the rename below.
    if (dst.drive != src.drive) return fail(kErrNotSameDevice);
    // An existing destination is never replaced, not even when it is the source itself.
    if (dst.root() || dst.rec) return fail(kErrAccessDenied);
    // Moved under its own DOS name, the entry keeps its host name; a new name typed by
    // the user is made in lower case.
    std::string host;
    // For example, "Report Long.txt" known as REPORT~1.TXT and moved to another directory as
    // REPORT~1.TXT keeps its long name there; moved as NEW.TXT, it becomes "new.txt".
    bool typed = dst.name != src.rec->dos();
    if (!typed) host = src.cache->host(*src.rec);
    else if (int err = dst.cache->claimTyped(dst.name, host)) return fail(err);
    std::string a = src.hostPath(), b = join(dst.dirHost, host);
    std::string srcHost(src.cache->host(*src.rec));
    int rc = -1;
    if (!faulted("rename", a)) rc = renameNoReplaceAt(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str());
    // EINVAL can mean that the file system does not know the flag, or that a directory would move
    // into itself. The two are not told apart: files go through the link, directories are refused.
    if (rc != 0 && (errno == ENOSYS || errno == EINVAL)) {
        // No RENAME_NOREPLACE here: a hard link cannot replace either.
        struct stat st {};
        if (::lstat(a.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            // link fails with EEXIST when the target exists, which gives the same protection as
            // the flag. If the old name then cannot be removed, the new one is taken back and the
            // first error restored for the tests below.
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
            if (!acrossFileSystems) return fail(kErrNotSameDevice);
            // crossMove has already set the error when it fails.
            if (!crossMove(a, b)) return 0;
        } else if (errno == EEXIST) {
            return fail(kErrAccessDenied);
        } else {
            return hostError(errno, kErrPathNotFound);
        }
    }
    // The tables change only after the move has succeeded on disk, so a failed rename leaves both
    // directories' names as they were.
    src.cache->gone(srcHost);
    if (typed) dst.cache->pinTyped(host, dst.name);
    else dst.cache->touched();
    return 1;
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
    if (f->copy) {
        impl_->dropCopy(*f);  // a copy not committed is removed
        return 1;
    }
    int rc = ::close(f->fd);
    // The slot is freed even when close reports an error: Linux has released the descriptor by
    // then, and a second close could hit a file opened since.
    f->fd = -1;
    f->host.clear();
    return rc == 0 ? 1 : impl_->hostError(errno);
}

int64_t Dos::seek(int handle, int64_t offset, int whence) {
    Impl::OpenFile* f = impl_->file(handle);
    if (!f) return impl_->fail(kErrBadHandle), -1;
    f->untouched = false;
    // A whence other than 1 or 2 counts from the start. Moving past the end is allowed: at
    // position 1000 in a file of 100 bytes, a write of nothing then extends the file to 1000.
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
        f->untouched = false;
        int64_t t = unpackDosTime(date, time);
        // A negative result stands for a date or time that cannot be converted, and is refused
        // before the file is changed.
        if (t < 0) return impl_->fail(kErrBadData);
        timespec times[2] = {};
        // Only the modification time is set; the access time stays as it is.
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
int Dos::rename(const std::string& from, const std::string& to, bool acrossFileSystems) {
    return impl_->run([&] { return impl_->rename(from, to, acrossFileSystems); });
}

} // namespace vd
