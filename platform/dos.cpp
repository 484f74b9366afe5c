// The DOS stand-in on POSIX: the Dos object, its drives and their free space. Paths,
// directories, search and files live in the dos_* parts beside this one.
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/dos_impl.h"
#include "platform/netdrive.h"

namespace vd {

using namespace dosinternal;

// 1 when the drive has its medium; else a critical error (or no such drive). A drive
// with a directory just found as it was needs no look at its root; the fault hook is
// asked all the same.
int Dos::Impl::ready(int d, bool known) {
    DriveMapEntry* e = drive(d);
    notReadyReason.clear();
    if (!e) return fail(kErrBadDrive);
    struct stat st {};
    if (!known && e->followsMedia && (e->hostRoot.empty() || ::stat(e->hostRoot.c_str(), &st) != 0))
        e->hostRoot = Dos::findMedium(user, dosinternal::readMounts());
    if (!known && !e->remote.empty() && !netReady(*e)) {
        critical = true;
        return fail(kErrNotReady);
    }
    if (!e->hostRoot.empty()) {
        if (faulted("stat", e->hostRoot) || (!known && ::stat(e->hostRoot.c_str(), &st) != 0)) {
            if (errno == EIO) return hostError(EIO);
        } else if (known || S_ISDIR(st.st_mode)) {
            return 1;
        }
    }
    critical = true;
    return fail(kErrNotReady);
}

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
    impl_->current = impl_->slot[kDriveC] >= 0 ? kDriveC : (map_.empty() ? kDriveC : map_.front().letter - 'A');
    for (const DriveMapEntry& e : map_)
        if (e.followsMedia) impl_->user = dosinternal::userName();
}

Dos::~Dos() {
    for (auto& f : impl_->files) {
        if (f.copy) impl_->dropCopy(f);
        else if (f.fd >= 0) ::close(f.fd);
    }
    // Mounts of a session of its own (no launcher to end them) end with the object.
    if (impl_->ownSession && impl_->mounted) unmountSession(impl_->mountSession);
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
    if (!impl_->drive(drive)) {
        lastError_ = kErrBadDrive;
        return 0;
    }
    if (impl_->faulted("curdir", impl_->drive(drive)->hostRoot)) {
        lastError_ = kErrNotReady;
        return 0;
    }
    dir = impl_->curDir[drive];
    return 1;
}

bool Dos::driveExists(int drive) const {
    return drive >= kDriveA && drive < kDriveCount && impl_->slot[drive] >= 0;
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
    return impl_->run([&] {
        if (!impl_->ready(drive)) return 0;
        const std::string& root = impl_->drive(drive)->hostRoot;
        struct statvfs vfs {};
        if (impl_->faulted("statvfs", root) || statvfs(root.c_str(), &vfs) != 0)
            return impl_->hostError(errno);
        FsFigures fig{vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize, vfs.f_blocks, vfs.f_bavail};
        if (fsFigures_) fsFigures_(root, fig);
        uint64_t unit = fig.fragmentSize;
        if (unit >= 512 && unit % 512 == 0 && unit / 512 <= UINT32_MAX) {
            out.bytesPerSector = 512;
            out.sectorsPerCluster = static_cast<uint32_t>(unit / 512);
        } else {
            out.bytesPerSector = static_cast<uint32_t>(unit);
            out.sectorsPerCluster = 1;
        }
        out.totalClusters = fig.blocks;
        out.freeClusters = fig.available;
        return 1;
    });
}

} // namespace vd
