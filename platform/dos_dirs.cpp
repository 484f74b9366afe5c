// The DOS stand-in: changing, making and removing directories.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

// The new directory is remembered per drive in curDir, but the process's own working directory
// moves only when the path lies on the current drive. The store comes last, so a failed chdir
// leaves curDir as it was.
int Dos::Impl::changeDir(const std::string& path) {
    int d = 0;
    std::string host;
    std::vector<std::string> dosComps;
    if (!resolveDirPath(path, d, host, dosComps)) return 0;
    std::string dir = joinDos(dosComps);
    // The limit applies to the joined DOS path, not to the host path, which may be longer.
    if (dir.size() > kMaxDirLength) return fail(kErrPathNotFound);
    if (d == current) {
        if (faulted("chdir", host) || ::chdir(host.c_str()) != 0)
            return hostError(errno, kErrPathNotFound);
    }
    curDir[d] = dir;
    return 1;
}

int Dos::Impl::makeDir(const std::string& path, const std::string* hostName, unsigned mode) {
    Entry e;
    if (!resolve(path, e, false)) return 0;
    if (e.root()) return fail(kErrAccessDenied);
    std::string host;
    if (hostName) {
        // Made under its host name; an entry the DOS name may name is left alone.
        host = *hostName;
        if (!plainHostName(host)) return fail(kErrBadData);
    } else {
        if (e.rec) return fail(kErrAccessDenied);
        // This yields only the host name to make; pinTyped follows once mkdir has succeeded.
        if (int err = e.cache->claimTyped(e.name, host)) return fail(err);
    }
    std::string p = join(e.dirHost, host);
    sweepCopyTemps(e.dirHost);
    // The owner keeps what it needs to fill the directory.
    mode_t bits = static_cast<mode_t>(mode & 0777) | S_IRWXU;
    // When faulted returns true the system call is skipped and errno is still read, so faulted
    // must have set it.
    if (faulted("mkdir", p) || ::mkdir(p.c_str(), bits) != 0) return hostError(errno, kErrPathNotFound);
    // With a host name given, the DOS name it will get is not settled here, so the table is marked
    // for another read instead.
    if (hostName) e.cache->touched();
    else e.cache->pinTyped(host, e.name);
    return 1;
}

int Dos::Impl::removeDir(const std::string& path) {
    Entry e;
    if (!resolve(path, e, true)) return 0;
    if (e.root()) return fail(kErrAccessDenied);
    std::string p = e.hostPath();
    struct stat st {};
    if (faulted("stat", p) || ::stat(p.c_str(), &st) != 0) return hostError(errno, kErrPathNotFound);
    if (!S_ISDIR(st.st_mode)) return fail(kErrPathNotFound);
    std::vector<std::string> self = e.dirDos;
    self.emplace_back(e.rec->dos());
    // Compared with the current directory of the entry's own drive, so the remembered directory of
    // a drive other than the current one is protected too.
    if (joinDos(self) == curDir[e.drive]) return fail(kErrCurrentDir);
    sweepCopyTemps(p);  // copies left by processes that are gone would keep it
    if (faulted("rmdir", p) || ::rmdir(p.c_str()) != 0) return hostError(errno, kErrPathNotFound);
    e.cache->gone(e.cache->host(*e.rec));
    return 1;
}

int Dos::changeDir(const std::string& path) {
    return impl_->run([&] { return impl_->changeDir(path); });
}
int Dos::makeDir(const std::string& path, const std::string* hostName, unsigned mode) {
    return impl_->run([&] { return impl_->makeDir(path, hostName, mode); });
}
int Dos::removeDir(const std::string& path) {
    return impl_->run([&] { return impl_->removeDir(path); });
}

} // namespace vd
