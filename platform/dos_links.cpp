// The DOS stand-in: symbolic links. DOS itself follows them (a link to a directory is a
// directory); a delete asks whether an entry is a link and removes the link itself, so
// it never reaches what the link points to.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/dos_impl.h"

namespace vd {

int Dos::isLink(const std::string& path) {
    return impl_->run([&] {
        Impl::Entry e;
        if (!impl_->resolve(path, e, true) || e.root()) return 0;
        struct stat st {};
        return ::lstat(e.hostPath().c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
    });
}

int Dos::removeLink(const std::string& path) {
    return impl_->run([&] {
        Impl::Entry e;
        if (!impl_->resolve(path, e, true)) return 0;
        if (e.root()) return impl_->fail(kErrAccessDenied);
        std::string p = e.hostPath();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return impl_->hostError(errno);
        if (!S_ISLNK(st.st_mode)) return impl_->fail(kErrAccessDenied);
        if (impl_->faulted("unlink", p) || ::unlink(p.c_str()) != 0) return impl_->hostError(errno);
        e.cache->gone(e.cache->host(*e.rec));
        return 1;
    });
}

} // namespace vd
