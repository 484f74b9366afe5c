// Renaming an entry to any host name: the long-name view's rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

bool validHostName(const std::string& name) {
    return !name.empty() && name.size() <= dosdir::kMaxHostName && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Where the host has no RENAME_NOREPLACE, a second name and the first one removed: a
// link cannot replace an entry either. A directory cannot take a second name: an empty
// directory of this process takes the new name first, which a rename may replace (and
// not one that holds anything).
int linkInstead(int dirFd, const char* from, const char* to) {
    struct stat st {};
    if (fstatat(dirFd, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        if (mkdirat(dirFd, to, S_IRWXU) != 0) return -1;
        if (renameat(dirFd, from, dirFd, to) == 0) return 0;
        const int err = errno == ENOTEMPTY ? EEXIST : errno;
        unlinkat(dirFd, to, AT_REMOVEDIR);
        errno = err;
        return -1;
    }
    if (linkat(dirFd, from, dirFd, to, 0) != 0) return -1;
    if (unlinkat(dirFd, from, 0) != 0) {
        const int err = errno;
        unlinkat(dirFd, to, 0);
        errno = err;
        return -1;
    }
    return 0;
}

}  // namespace

int Dos::renameHost(const std::string& path, const std::string& newHost) {
    return impl_->run([&] {
        if (!validHostName(newHost)) return impl_->fail(kErrBadData);
        Impl::Entry e;
        if (!impl_->resolve(path, e, true)) return 0;
        if (e.root()) return impl_->fail(kErrAccessDenied);
        const std::string oldHost(e.cache->host(*e.rec));
        if (oldHost == newHost) return 1;
        const int dirFd = ::open(e.dirHost.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) return impl_->hostError(errno, kErrPathNotFound);
        int rc = -1;
        if (!impl_->faulted("rename", e.hostPath())) {
            rc = renameNoReplaceAt(dirFd, oldHost.c_str(), dirFd, newHost.c_str());
            if (rc != 0 && (errno == ENOSYS || errno == EINVAL)) rc = linkInstead(dirFd, oldHost.c_str(), newHost.c_str());
        }
        const int err = errno;
        ::close(dirFd);
        if (rc != 0) return err == EEXIST ? impl_->fail(kErrFileExists) : impl_->hostError(err);
        e.cache->gone(oldHost);
        e.cache->touched();
        return 1;
    });
}

}  // namespace vd
