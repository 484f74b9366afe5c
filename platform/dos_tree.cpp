// The DOS stand-in: tree walks by open directories. Every call names an entry by its
// host name relative to a directory the walk holds open (openat, unlinkat, renameat),
// so a directory renamed, replaced by a link or mounted over during the walk cannot
// take it anywhere else.
#include "platform/dos_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <utility>
#include <vector>
#include <cerrno>
#include <ctime>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A walk keeps this many directories open; those above are opened again on the way up.
constexpr size_t kHeldLevels = 32;
// A listing of this many entries or more takes its stats on several threads.
constexpr size_t kStatsAheadFrom = 1024;
// A tree removed by descriptors holds one open a level: deeper than this it is left.
constexpr int kRemoveLevels = 256;

// Device, inode and mount of an open directory. The mount number is the one
// /proc/self/mountinfo gives (0 where the host cannot tell it); `mountRoot` says the
// directory is the root of a mount.
struct DirIdentity {
    FileId id;
    uint64_t mount = 0;
    bool mountRoot = false;
    unsigned mode = 0;  // the permission bits
};

bool identify(int fd, DirIdentity& out) {
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID, &sx) == 0) {
        if (!S_ISDIR(sx.stx_mode)) {
            errno = ENOTDIR;
            return false;
        }
        out.id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        out.id.ino = sx.stx_ino;
        out.mode = sx.stx_mode & 07777u;
        out.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
        out.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        return true;
    }
    if (errno != ENOSYS) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    out.id.dev = static_cast<uint64_t>(st.st_dev);
    out.id.ino = static_cast<uint64_t>(st.st_ino);
    out.mode = st.st_mode & 07777u;
    return true;
}

std::string dosJoin(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

// The entries of an open directory (read through a descriptor of its own) and whether
// each is a directory, by the types the entries report (a look at the entry where the
// file system reports none), links not followed; false when the listing failed.
bool hostNames(int fd, std::vector<std::pair<std::string, bool>>& out) {
    out.clear();
    int own = ::openat(fd, ".", kDirFlags);
    DIR* d = own >= 0 ? fdopendir(own) : nullptr;
    if (!d) {
        if (own >= 0) ::close(own);
        return false;
    }
    errno = 0;
    while (dirent* e = readdir(d)) {
        if (!plainHostName(e->d_name)) continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = fstatat(own, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        out.emplace_back(e->d_name, isDir);
    }
    int err = errno;
    closedir(d);
    return err == 0;
}

// Empties the open directory fd of identity `self` and removes what it holds, level
// by level; a subdirectory on another mount (or past kRemoveLevels) stays, and so does
// everything above it. False when anything was left.
bool emptyTree(int fd, const DirIdentity& self, int level) {
    // The names first: nothing is removed while the listing is read.
    std::vector<std::pair<std::string, bool>> names;
    bool whole = hostNames(fd, names);
    for (const auto& [name, isDir] : names) {
        if (!isDir) {
            whole = unlinkat(fd, name.c_str(), 0) == 0 && whole;
            continue;
        }
        int sub = level < kRemoveLevels ? openat(fd, name.c_str(), kDirFlags | O_NOFOLLOW) : -1;
        DirIdentity who;
        bool inside = sub >= 0 && identify(sub, who) && who.id.dev == self.id.dev &&
                      (who.mount && self.mount ? who.mount == self.mount : !who.mountRoot);
        bool emptied = inside && emptyTree(sub, who, level + 1);
        if (sub >= 0) ::close(sub);
        whole = emptied && unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 && whole;
    }
    return whole;
}

} // namespace

namespace dosinternal {

bool removeTreeAt(int dirFd, const char* name) {
    DirIdentity parent, self;
    if (!identify(dirFd, parent)) return false;
    int fd = openat(dirFd, name, kDirFlags | O_NOFOLLOW);
    if (fd < 0) return false;
    bool inside = identify(fd, self) && self.id.dev == parent.id.dev &&
                  (self.mount && parent.mount ? self.mount == parent.mount : !self.mountRoot);
    bool emptied = inside && emptyTree(fd, self, 0);
    ::close(fd);
    return emptied && unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

} // namespace dosinternal

std::shared_ptr<DirCache> Dos::Impl::tableOf(const TreeDir& dir) {
    if (!dir.table_)
        dir.table_ = dir.place_ && dir.place_->level < kSharedLevels ? cacheFor(dir.hostPath()) : std::make_shared<DirCache>();
    return dir.table_;
}

void Dos::Impl::sweepTree(const TreeDir& dir) {
    std::shared_ptr<DirCache> t = tableOf(dir);
    if (!t->copyTemps().empty()) sweepCopyTemps(dir.hostPath(), dir.fd_, t.get());
}

void Dos::Impl::forgetTables(const std::string& dirHost) {
    const std::string below = dirHost + "/";
    for (auto it = caches.begin(); it != caches.end();) {
        if (it->first == dirHost || it->first.compare(0, below.size(), below) == 0) it = caches.erase(it);
        else ++it;
    }
}

// --- TreeDir and TreePath -----------------------------------------------------------------

TreeDir& TreeDir::operator=(TreeDir&& other) noexcept {
    if (this == &other) return *this;
    close();
    fd_ = other.fd_;
    stream_ = other.stream_;
    listed_ = other.listed_;
    drive_ = other.drive_;
    place_ = std::move(other.place_);
    table_ = std::move(other.table_);
    id_ = other.id_;
    mount_ = other.mount_;
    mode_ = other.mode_;
    fresh_ = other.fresh_;
    staged_ = other.staged_;
    hiddenName_ = std::move(other.hiddenName_);
    finalName_ = std::move(other.finalName_);
    finalMode_ = other.finalMode_;
    other.fd_ = -1;
    other.stream_ = nullptr;
    return *this;
}

namespace {

// The names from the top down to `p`, joined; the top's is a full path (one that ends
// in the separator, a root, takes no second one). Filled from the end, in one allocation.
std::string pathOf(const TreePlace* p, bool dos) {
    if (!p) return {};
    const char sep = dos ? '\\' : '/';
    auto name = [dos](const TreePlace* at) -> const std::string& { return dos ? at->dos : at->host; };
    // A separator before each name below the top, but after a top that has one.
    auto sepAfter = [&](const TreePlace* parent) {
        return parent->parent || !(name(parent).empty() || name(parent).back() == sep);
    };
    size_t size = 0;
    for (const TreePlace* at = p; at; at = at->parent.get())
        size += name(at).size() + (at->parent && sepAfter(at->parent.get()) ? 1 : 0);
    std::string out(size, sep);
    size_t end = size;
    for (const TreePlace* at = p; at; at = at->parent.get()) {
        const std::string& n = name(at);
        end -= n.size();
        out.replace(end, n.size(), n);
        if (at->parent && sepAfter(at->parent.get())) --end;
    }
    return out;
}

std::shared_ptr<const TreePlace> placeBelow(const std::shared_ptr<const TreePlace>& parent, const std::string& host,
                                            const std::string& dos) {
    auto p = std::make_shared<TreePlace>();
    p->parent = parent;
    p->host = host;
    p->dos = dos;
    p->level = parent ? parent->level + 1 : 0;
    return p;
}

} // namespace

std::string TreeDir::dosPath() const { return pathOf(place_.get(), true); }
std::string TreeDir::hostPath() const { return pathOf(place_.get(), false); }

void TreeDir::close() {
    if (stream_) closedir(stream_);
    else if (fd_ >= 0) ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    listed_ = false;
}

void TreePath::start(TreeDir top) {
    dirs_.clear();
    dirs_.push_back(std::move(top));
}

void TreePath::down(TreeDir dir) {
    dirs_.push_back(std::move(dir));
    if (dirs_.size() > kHeldLevels) dirs_[dirs_.size() - 1 - kHeldLevels].close();
}

int TreePath::down(const TreeEntry& entry, bool mayCross) {
    TreeDir sub;
    if (!dos_.openSubdir(here(), entry, sub, mayCross)) return 0;
    down(std::move(sub));
    return 1;
}

int TreePath::up() {
    TreeDir below = std::move(dirs_.back());
    dirs_.pop_back();
    if (dirs_.empty() || here().isOpen()) return 1;
    return dos_.reopenParent(here(), below);
}

// --- opening ----------------------------------------------------------------------------

int Dos::openTree(const std::string& path, TreeDir& out) {
    return impl_->run([&] {
        out.close();
        Impl::Entry e;
        if (!impl_->resolve(path, e, true)) return 0;
        std::string host = e.hostPath();
        int fd = -1;
        if (!impl_->faulted("opendir", host)) fd = ::open(host.c_str(), kDirFlags);
        if (fd < 0) return impl_->hostError(errno, kErrPathNotFound);
        DirIdentity who;
        if (!identify(fd, who)) {
            int err = errno;
            ::close(fd);
            return impl_->hostError(err, kErrPathNotFound);
        }
        out.fd_ = fd;
        out.fresh_ = out.staged_ = false;
        out.hiddenName_.clear();
        out.drive_ = e.drive;
        out.table_.reset();
        out.place_ = placeBelow(nullptr, host, e.dosPath());
        out.id_ = who.id;
        out.mount_ = who.mount;
        out.mode_ = who.mode;
        return 1;
    });
}

int Dos::openSubdir(const TreeDir& parent, const TreeEntry& entry, TreeDir& out, bool mayCross) {
    return impl_->run([&] {
        out.close();
        out.fresh_ = out.staged_ = false;
        out.hiddenName_.clear();
        out.drive_ = parent.drive_;
        out.table_.reset();
        out.place_ = placeBelow(parent.place_, entry.host, entry.name);
        if (!plainHostName(entry.host)) return impl_->fail(kErrPathNotFound);
        int fd = -1;
        if (!impl_->faultedIn("opendir", parent, entry.host)) fd = ::openat(parent.fd_, entry.host.c_str(), kDirFlags | O_NOFOLLOW);
        // A link where the directory was is never entered.
        if (fd < 0) return impl_->hostError(errno == ELOOP ? ENOTDIR : errno, kErrPathNotFound);
        DirIdentity who;
        if (!identify(fd, who)) {
            int err = errno;
            ::close(fd);
            return impl_->hostError(err, kErrPathNotFound);
        }
        bool crosses = who.id.dev != parent.id_.dev ||
                       (who.mount && parent.mount_ ? who.mount != parent.mount_ : who.mountRoot);
        if (crosses && !mayCross) {
            ::close(fd);
            return impl_->fail(kErrOtherFileSystem);
        }
        out.fd_ = fd;
        out.id_ = who.id;
        out.mount_ = who.mount;
        out.mode_ = who.mode;
        return 1;
    });
}

int Dos::reopenParent(TreeDir& dir, const TreeDir& below) {
    return impl_->run([&] {
        dir.close();
        int fd = -1;
        if (!(faults_ && impl_->faulted("opendir", dir.hostPath()))) fd = ::openat(below.fd_, "..", kDirFlags);
        if (fd < 0) return impl_->hostError(errno, kErrPathNotFound);
        DirIdentity who;
        if (!identify(fd, who) || !(who.id == dir.id_)) {
            ::close(fd);
            return impl_->fail(kErrTreeChanged);
        }
        dir.fd_ = fd;
        return 1;
    });
}

// --- listing -----------------------------------------------------------------------------

namespace {

// An entry as a listing shows it, from its stat; false when it has gone meanwhile.
bool describe(const char* host, std::string_view dos, const EntryStat& st, TreeEntry& out) {
    out.name.assign(dos);
    out.host = host;
    out.size = 0;
    if (st.err == 0) {
        out.attr = attrOf(st.mode);
        if (st.link) out.kind = TreeEntry::Kind::link;
        else if (S_ISDIR(st.mode)) out.kind = TreeEntry::Kind::directory;
        else if (S_ISREG(st.mode)) out.kind = TreeEntry::Kind::file;
        else out.kind = TreeEntry::Kind::other;
        if (S_ISREG(st.mode)) out.size = static_cast<uint64_t>(st.size);
    } else if (st.link) {
        // A link whose target cannot be reached (gone, a loop, a path through a file, too
        // long, not searchable) is still a link of the tree.
        out.attr = kAttrSystem;
        out.kind = TreeEntry::Kind::link;
    } else {
        return false;
    }
    if (host[0] == '.') out.attr |= kAttrHidden;
    return true;
}

} // namespace

int Dos::listTree(const TreeDir& dir, std::vector<TreeEntry>& out) {
    return impl_->run([&] {
        out.clear();
        const TreeDir& d = dir;
        if (d.fd_ < 0) return impl_->fail(kErrBadHandle);
        if (faults_ && impl_->faulted("readdir", d.hostPath())) return impl_->hostError(errno, kErrPathNotFound);
        if (!d.stream_) {
            d.stream_ = fdopendir(d.fd_);
            if (!d.stream_) return impl_->hostError(errno, kErrPathNotFound);
        } else if (d.listed_) {
            rewinddir(d.stream_);
        }
        d.listed_ = true;
        std::shared_ptr<DirCache> c = impl_->tableOf(d);
        std::vector<uint32_t> order;
        if (int err = c->refresh(d.stream_, &order)) return impl_->hostError(err, kErrPathNotFound);
        const uint32_t gen = c->generation();
        std::vector<const char*> hosts;
        hosts.reserve(order.size());
        std::vector<uint32_t> shown;
        shown.reserve(order.size());
        for (uint32_t i : order) {
            const NameRec& r = c->at(i);
            if (r.tomb()) continue;
            // Copies in progress here, or left by a process that is gone, are not shown;
            // any other name of their kind is.
            const char* host = c->hostC(r);
            if (isCopyTemp(host) && impl_->hiddenCopyTemp(dirfd(d.stream_), "", host)) continue;
            hosts.push_back(c->hostC(r));
            shown.push_back(i);
        }
        std::vector<EntryStat> stats(hosts.size());
        const int fd = dirfd(d.stream_);
        if (faults_) {
            for (size_t k = 0; k < hosts.size(); ++k) {
                if (impl_->faultedIn("stat", d, hosts[k])) stats[k].err = static_cast<int16_t>(errno);
                else statEntry(fd, hosts[k], stats[k]);
            }
        } else {
            if (impl_->helpers < 0) impl_->helpers = static_cast<int>(statHelpers());
            if (hosts.size() >= kStatsAheadFrom && impl_->helpers > 0)
                statRun(fd, hosts, stats, static_cast<unsigned>(impl_->helpers));
            for (size_t k = 0; k < hosts.size(); ++k)
                if (stats[k].err < 0) statEntry(fd, hosts[k], stats[k]);
        }
        out.reserve(hosts.size());
        for (size_t k = 0; k < hosts.size(); ++k) {
            if (stats[k].err == EIO) {
                out.clear();
                c->giveBackOrder(std::move(order), gen);
                return impl_->hostError(EIO);
            }
            TreeEntry e;
            if (describe(hosts[k], c->at(shown[k]).dos(), stats[k], e)) out.push_back(std::move(e));
        }
        c->giveBackOrder(std::move(order), gen);
        return 1;
    });
}

int Dos::findEntry(const TreeDir& dir, const std::string& dosName, TreeEntry& out) {
    return impl_->run([&] {
        std::shared_ptr<DirCache> c = impl_->tableOf(dir);
        const NameRec* r = impl_->lookup(c, dir.hostPath(), names::upper(dosName));
        if (!r) return impl_->critical ? 0 : impl_->fail(kErrFileNotFound);
        std::string host(c->host(*r));
        EntryStat st;
        if (impl_->faultedIn("stat", dir, host)) st.err = static_cast<int16_t>(errno);
        else statEntry(dir.fd_, host.c_str(), st);
        if (!describe(host.c_str(), r->dos(), st, out)) return impl_->hostError(st.err > 0 ? st.err : ENOENT);
        return 1;
    });
}

// --- changing entries ----------------------------------------------------------------------

int Dos::removeEntry(const TreeDir& dir, const TreeEntry& entry) {
    return impl_->run([&] {
        if (removalRefused(entry)) return impl_->fail(kErrAccessDenied);
        impl_->sweepTree(dir);
        // unlinkat without AT_REMOVEDIR never removes a directory, whatever stands there now.
        if (impl_->faultedIn("unlink", dir, entry.host) || unlinkat(dir.fd_, entry.host.c_str(), 0) != 0)
            return impl_->hostError(errno);
        impl_->tableOf(dir)->gone(entry.host);
        return 1;
    });
}

int Dos::removeSubdir(const TreeDir& dir, const TreeEntry& entry) {
    return impl_->run([&] {
        // DOS never removes a drive's current directory (which no DOS path reaches this
        // deep).
        const bool near = dir.place_->level + 1 < Impl::kSharedLevels;
        if (near) {
            std::string self = dosJoin(dir.dosPath(), entry.name);
            if (self.size() > 3 && self.compare(3, std::string::npos, impl_->curDir[dir.drive_]) == 0)
                return impl_->fail(kErrCurrentDir);
        }
        std::string p = near || faults_ ? join(dir.hostPath(), entry.host) : std::string();
        // Copies left there by processes that are gone would keep it: they go first, as
        // the drive's table of it knows them, else as a listing of it shows them.
        auto sweep = [&](DirCache* known) {
            int sub = openat(dir.fd_, entry.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) return;
            DirCache listed;
            int own = known ? -1 : ::openat(sub, ".", kDirFlags);
            DIR* d = own >= 0 ? fdopendir(own) : nullptr;
            if (!known && d && listed.refresh(d, nullptr) == 0) known = &listed;
            if (known) impl_->sweepCopyTemps(p, sub, known);
            if (d) closedir(d);
            else if (own >= 0) ::close(own);
            ::close(sub);
        };
        auto table = near ? impl_->caches.find(p) : impl_->caches.end();
        if (table != impl_->caches.end() && !table->second->copyTemps().empty()) sweep(table->second.get());
        auto rmdir = [&] {
            return !(faults_ && impl_->faulted("rmdir", p)) && unlinkat(dir.fd_, entry.host.c_str(), AT_REMOVEDIR) == 0;
        };
        bool gone = rmdir();
        if (!gone && (errno == ENOTEMPTY || errno == EEXIST) && table == impl_->caches.end()) {
            sweep(nullptr);
            gone = rmdir();
        }
        if (!gone) return impl_->hostError(errno, kErrPathNotFound);
        impl_->tableOf(dir)->gone(entry.host);
        return 1;
    });
}

int Dos::makeSubdir(const TreeDir& dir, const std::string& hostName, const std::string& dosName, TreeDir& out,
                     unsigned mode) {
    bool fresh = false;
    int made = impl_->run([&] {
        if (!plainHostName(hostName)) return impl_->fail(kErrBadData);
        // A directory of a hidden tree is new: nothing of another process in it.
        if (!dir.staged_) impl_->sweepTree(dir);
        // The owner keeps what it needs to fill the directory.
        mode_t bits = static_cast<mode_t>(mode & 0777) | S_IRWXU;
        if (impl_->faultedIn("mkdir", dir, hostName) || mkdirat(dir.fd_, hostName.c_str(), bits) != 0) {
            if (errno != EEXIST) return impl_->hostError(errno, kErrPathNotFound);
        } else {
            fresh = true;
            impl_->tableOf(dir)->touched();
        }
        return 1;
    });
    if (!made) return 0;
    TreeEntry e;
    e.name = dosName;
    e.host = hostName;
    e.kind = TreeEntry::Kind::directory;
    if (!openSubdir(dir, e, out, true)) return 0;
    out.fresh_ = fresh;
    out.staged_ = fresh && dir.staged_;
    return 1;
}

int Dos::makeHiddenSubdir(const TreeDir& dir, const std::string& hostName, const std::string& dosName, TreeDir& out,
                           unsigned mode) {
    std::string hidden;
    int made = impl_->run([&] {
        // A name that does not tell this process would be listed, and never swept.
        if (!plainHostName(hostName) || dir.fd_ < 0 || impl_->ownerTag().empty()) return impl_->fail(kErrCannotMake);
        // What stands at the name already is left to makeSubdir to meet, as ever.
        struct stat st {};
        if (fstatat(dir.fd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return impl_->fail(kErrFileExists);
        if (errno != ENOENT) return impl_->fail(kErrCannotMake);
        impl_->sweepTree(dir);
        for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
            hidden = impl_->tempName(".").substr(2);  // "./NAME"
            if (impl_->faultedIn("mkdir", dir, hidden)) return impl_->fail(kErrCannotMake);
            // Private to this user until it is placed.
            if (mkdirat(dir.fd_, hidden.c_str(), S_IRWXU) == 0) {
                impl_->tableOf(dir)->touched();
                return 1;
            }
            if (errno != EEXIST) return impl_->fail(kErrCannotMake);
        }
        return impl_->fail(kErrCannotMake);
    });
    if (!made) return 0;
    return impl_->run([&] {
        out.close();
        int fd = openat(dir.fd_, hidden.c_str(), kDirFlags | O_NOFOLLOW);
        DirIdentity who;
        if (fd < 0 || !identify(fd, who) || who.id.dev != dir.id_.dev) {
            if (fd >= 0) ::close(fd);
            unlinkat(dir.fd_, hidden.c_str(), AT_REMOVEDIR);
            return impl_->fail(kErrCannotMake);
        }
        out.fd_ = fd;
        out.drive_ = dir.drive_;
        // Messages name it by the name it will have.
        out.table_.reset();
        out.place_ = placeBelow(dir.place_, hidden, dosName);
        out.id_ = who.id;
        out.mount_ = who.mount;
        out.mode_ = who.mode;
        out.fresh_ = out.staged_ = true;
        out.hiddenName_ = hidden;
        out.finalName_ = hostName;
        out.finalMode_ = ((mode & 0777) | S_IRWXU) & ~impl_->processUmask();
        return 1;
    });
}

int Dos::placeSubdir(const TreeDir& dir, TreeDir& made) {
    return impl_->run([&] {
        if (!made.hidden()) return impl_->fail(kErrBadData);
        const char* from = made.hiddenName_.c_str();
        const char* to = made.finalName_.c_str();
        int rc = -1;
        if (!impl_->faultedIn("rename", dir, made.finalName_)) rc = renameNoReplaceAt(dir.fd_, from, dir.fd_, to);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No RENAME_NOREPLACE here: the name is taken by an empty directory of this
            // process first, which a rename may replace (and not one that holds anything).
            if (mkdirat(dir.fd_, to, S_IRWXU) != 0)
                return errno == EEXIST ? impl_->fail(kErrFileExists) : impl_->hostError(errno, kErrCannotMake);
            rc = renameat(dir.fd_, from, dir.fd_, to);
            if (rc != 0) {
                int err = errno == ENOTEMPTY ? EEXIST : errno;
                unlinkat(dir.fd_, to, AT_REMOVEDIR);
                errno = err;
            }
        }
        if (rc != 0) return errno == EEXIST || errno == ENOTEMPTY ? impl_->fail(kErrFileExists)
                                                                  : impl_->hostError(errno, kErrCannotMake);
        impl_->forgetTables(made.hostPath());
        impl_->tableOf(dir)->touched();
        made.table_.reset();
        made.place_ = placeBelow(dir.place_, made.finalName_, made.place_->dos);
        made.hiddenName_.clear();
        made.fresh_ = made.staged_ = false;
        // Its own bits once it is in place (a directory still being filled is private).
        if (!made.isOpen()) {
            int fd = openat(dir.fd_, to, kDirFlags | O_NOFOLLOW);
            DirIdentity who;
            if (fd >= 0 && identify(fd, who) && who.id == made.id_) made.fd_ = fd;
            else if (fd >= 0) ::close(fd);
        }
        if (made.isOpen()) (void)fchmod(made.fd_, made.finalMode_);
        return 1;
    });
}

int Dos::dropSubdir(const TreeDir& dir, TreeDir& made) {
    return impl_->run([&] {
        if (!made.hidden()) return impl_->fail(kErrBadData);
        made.close();
        made.table_.reset();
        impl_->forgetTables(made.hostPath());
        bool gone = removeTreeAt(dir.fd_, made.hiddenName_.c_str());
        impl_->tableOf(dir)->touched();
        return gone ? 1 : impl_->fail(kErrAccessDenied);
    });
}

int Dos::moveEntry(const TreeDir& from, const TreeEntry& entry, const TreeDir& to) {
    return impl_->run([&] {
        const char* name = entry.host.c_str();
        int rc = -1;
        if (!impl_->faultedIn("rename", from, entry.host)) rc = renameNoReplaceAt(from.fd_, name, to.fd_, name);
        if (rc != 0 && (errno == ENOSYS || errno == EINVAL) && entry.kind != TreeEntry::Kind::directory) {
            // No RENAME_NOREPLACE here: a hard link cannot replace either.
            rc = linkat(from.fd_, name, to.fd_, name, 0);
            if (rc == 0 && unlinkat(from.fd_, name, 0) != 0) {
                int err = errno;
                unlinkat(to.fd_, name, 0);
                errno = err;
                rc = -1;
            }
        }
        if (rc != 0) return errno == EEXIST ? impl_->fail(kErrAccessDenied) : impl_->hostError(errno, kErrPathNotFound);
        impl_->tableOf(from)->gone(entry.host);
        impl_->tableOf(to)->touched();
        return 1;
    });
}

int Dos::copyLink(const TreeDir& from, const TreeEntry& entry, const TreeDir& to, CopyFault& fault) {
    return impl_->run([&] {
        fault = CopyFault::source;
        std::string text(PATH_MAX, '\0');
        ssize_t n = -1;
        if (!impl_->faultedIn("read", from, entry.host))
            n = readlinkat(from.fd_, entry.host.c_str(), text.data(), text.size());
        if (n < 0) return impl_->hostError(errno);
        text.resize(static_cast<size_t>(n));
        fault = CopyFault::destination;
        if (impl_->faultedIn("create", to, entry.host)) return impl_->hostError(errno, kErrPathNotFound);
        if (symlinkat(text.c_str(), to.fd_, entry.host.c_str()) == 0) {
            impl_->tableOf(to)->touched();
            fault = CopyFault::none;
            return 1;
        }
        if (errno != EEXIST) return impl_->hostError(errno, kErrPathNotFound);
        // Only another link is replaced (in one step): a file or directory there holds
        // data that a link put in its place would lose.
        struct stat st {};
        if (fstatat(to.fd_, entry.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return impl_->hostError(errno);
        if (!S_ISLNK(st.st_mode)) return impl_->fail(kErrFileExists);
        for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
            std::string temp = impl_->tempName(".");
            if (symlinkat(text.c_str(), to.fd_, temp.c_str()) != 0) {
                if (errno == EEXIST) continue;
                return impl_->hostError(errno, kErrPathNotFound);
            }
            if (renameat(to.fd_, temp.c_str(), to.fd_, entry.host.c_str()) != 0) {
                int err = errno;
                unlinkat(to.fd_, temp.c_str(), 0);
                return impl_->hostError(err, kErrPathNotFound);
            }
            impl_->tableOf(to)->touched();
            fault = CopyFault::none;
            return 1;
        }
        return impl_->fail(kErrCannotMake);
    });
}

int Dos::openEntry(const TreeDir& dir, const TreeEntry& entry) {
    return impl_->run([&] {
        // Its path only for the fault hook.
        std::string p = faults_ ? join(dir.hostPath(), entry.host) : entry.host;
        int fd = -1;
        // Not through a link, and a FIFO or device put in its place meanwhile is not
        // waited for: only a regular file is kept.
        if (!(faults_ && impl_->faulted("open", p))) fd = openat(dir.fd_, entry.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return impl_->hostError(errno == ELOOP ? EACCES : errno), -1;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return impl_->fail(S_ISDIR(st.st_mode) ? kErrAccessDenied : kErrNotRegular), -1;
        }
        int handle = impl_->addFile(fd, p);
        Impl::OpenFile* f = impl_->file(handle);
        f->opened = st;
        f->untouched = true;
        return handle;
    });
}

// --- what a move copied -------------------------------------------------------------------

namespace dosinternal {

EntryStamp stampOf(const struct stat& st) {
    EntryStamp out;
    out.id.dev = static_cast<uint64_t>(st.st_dev);
    out.id.ino = static_cast<uint64_t>(st.st_ino);
    out.size = static_cast<int64_t>(st.st_size);
    out.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return out;
}

} // namespace dosinternal

int Dos::stampEntry(const TreeDir& dir, const std::string& hostName, EntryStamp& out) {
    return impl_->run([&] {
        if (!plainHostName(hostName)) return impl_->fail(kErrFileNotFound);
        struct stat st {};
        if (impl_->faultedIn("stat", dir, hostName) ||
            fstatat(dir.fd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return impl_->hostError(errno);
        out = stampOf(st);
        return 1;
    });
}

int Dos::copySource(int source, int copy, EntryStamp& out, std::string& hostName) {
    Impl::OpenFile* in = impl_->file(source);
    Impl::OpenFile* f = impl_->file(copy);
    if (!in || !f || !f->copy) return impl_->fail(kErrBadHandle);
    out = stampOf(f->copy->source);
    size_t cut = in->host.find_last_of('/');
    hostName = cut == std::string::npos ? in->host : in->host.substr(cut + 1);
    return 1;
}

int Dos::removeIfUnchanged(const TreeDir& dir, const std::string& hostName, const EntryStamp& expected) {
    return impl_->run([&] {
        if (!plainHostName(hostName)) return impl_->fail(kErrFileNotFound);
        std::string p = faults_ ? join(dir.hostPath(), hostName) : std::string();
        struct stat st {};
        if ((faults_ && impl_->faulted("stat", p)) || fstatat(dir.fd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return impl_->hostError(errno);
        if (!(stampOf(st) == expected)) {
            // A link the copy went through (a window shows one to a file as that file)
            // goes as the link itself while it still names the very file copied, unchanged.
            struct stat named {};
            if (!S_ISLNK(st.st_mode) || fstatat(dir.fd_, hostName.c_str(), &named, 0) != 0 ||
                !(stampOf(named) == expected))
                return impl_->fail(kErrSourceChanged);
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return impl_->fail(kErrAccessDenied);
        if (S_ISREG(st.st_mode) && (attrOf(st.st_mode) & kAttrReadOnly)) return impl_->fail(kErrAccessDenied);
        impl_->sweepTree(dir);
        if ((faults_ && impl_->faulted("unlink", p)) || unlinkat(dir.fd_, hostName.c_str(), 0) != 0)
            return impl_->hostError(errno);
        impl_->tableOf(dir)->gone(hostName);
        return 1;
    });
}

int Dos::reopenSubdir(const TreeDir& parent, const std::string& hostName, const std::string& dosName,
                      const FileId& expected, TreeDir& out) {
    TreeEntry e;
    e.name = dosName;
    e.host = hostName;
    e.kind = TreeEntry::Kind::directory;
    if (!openSubdir(parent, e, out, true)) return 0;
    if (out.id() == expected) return 1;
    out.close();
    return impl_->run([&] { return impl_->fail(kErrTreeChanged); });
}

int Dos::replaceEntry(const TreeDir& from, const TreeEntry& entry, const TreeDir& to, const TreeEntry& existing) {
    return impl_->run([&] {
        if (!plainHostName(entry.host) || !plainHostName(existing.host)) return impl_->fail(kErrFileNotFound);
        if (entry.kind == TreeEntry::Kind::directory || existing.kind == TreeEntry::Kind::directory)
            return impl_->fail(kErrAccessDenied);
        // What stands there now decides, not what the listing showed.
        struct stat st {};
        if (fstatat(to.fd_, existing.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (attrOf(st.st_mode) & kAttrReadOnly))))
            return impl_->fail(kErrAccessDenied);
        if (impl_->faultedIn("rename", from, entry.host) ||
            renameat(from.fd_, entry.host.c_str(), to.fd_, existing.host.c_str()) != 0)
            return impl_->hostError(errno, kErrPathNotFound);
        impl_->tableOf(from)->gone(entry.host);
        impl_->tableOf(to)->touched();
        return 1;
    });
}

// --- looking ahead ----------------------------------------------------------------------------

namespace {

// The subdirectories of an open directory, links left out.
int subdirNames(int fd, std::vector<std::string>& out) {
    std::vector<std::pair<std::string, bool>> names;
    bool listed = hostNames(fd, names);
    out.clear();
    for (auto& [name, isDir] : names)
        if (isDir) out.push_back(std::move(name));
    return listed ? 0 : -1;
}

} // namespace

int Dos::treeHolds(const TreeDir& top, const FileId& id) {
    if (top.id_ == id) return 1;
    // Depth first through the directories; one that cannot be opened or listed is left
    // to the walk itself to report.
    struct Level {
        TreeDir dir;
        std::vector<std::string> subdirs;
        size_t next = 0;
    };
    std::vector<Level> stack;
    auto enter = [&](TreeDir dir) {
        Level l;
        l.dir = std::move(dir);
        if (subdirNames(l.dir.fd_, l.subdirs) != 0) l.subdirs.clear();
        stack.push_back(std::move(l));
    };
    TreeDir first;
    first.fd_ = ::fcntl(top.fd_, F_DUPFD_CLOEXEC, 0);
    if (first.fd_ < 0) return 0;
    first.place_ = top.place_;
    first.id_ = top.id_;
    first.mount_ = top.mount_;
    first.drive_ = top.drive_;
    enter(std::move(first));
    while (!stack.empty()) {
        Level& l = stack.back();
        if (l.next == l.subdirs.size()) {
            TreeDir below = std::move(l.dir);
            stack.pop_back();
            if (!stack.empty() && !stack.back().dir.isOpen() && !reopenParent(stack.back().dir, below)) return 0;
            continue;
        }
        TreeEntry e;
        e.host = l.subdirs[l.next++];
        e.kind = TreeEntry::Kind::directory;
        TreeDir sub;
        bool saved = impl_->critical;
        int err = lastError_;
        int opened = openSubdir(l.dir, e, sub);
        impl_->critical = saved;
        lastError_ = err;
        if (!opened) continue;
        if (sub.id_ == id) return 1;
        enter(std::move(sub));
        if (stack.size() > kHeldLevels) stack[stack.size() - 1 - kHeldLevels].dir.close();
    }
    return 0;
}

} // namespace vd
