// The DOS stand-in: path resolution through the alias tables, the tables themselves, and
// the translation between DOS and host paths.
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

namespace dosinternal {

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


// A directory search in progress: the entries in directory order as the table named

} // namespace dosinternal

std::shared_ptr<DirCache> Dos::Impl::cacheFor(const std::string& dirHost) {
    auto it = caches.find(dirHost);
    if (it != caches.end()) return it->second;
    if (caches.size() >= sweepAt) dropIdleCaches();
    auto c = std::make_shared<DirCache>();
    caches.emplace(dirHost, c);
    return c;
}

void Dos::Impl::dropIdleCaches() {
    // Only the map owns such a table: a listing, a search or a caller would hold it too.
    // Its names name nothing and nothing shows them, so a new read may name afresh.
    for (auto it = caches.begin(); it != caches.end();) {
        if (it->second.use_count() == 1 && !it->second->anyPresent()) it = caches.erase(it);
        else ++it;
    }
    // Sweep again when the count has doubled: the cost stays in proportion to the growth.
    sweepAt = std::max<size_t>(64, caches.size() * 2);
}

std::shared_ptr<DirListing> Dos::Impl::beginListing(FindState& st, int d) {
    // A new listing is where names are forgotten: no record of the table is held by
    // number or pointer here, but by other searches still open (then it waits).
    st.cache->forget(&st.order);
    st.cache->searchBegun();
    st.begun = true;
    auto listing = std::make_shared<DirListing>();
    // The tables from the drive's root down to the directory, by the same host paths
    // through which the directory was reached.
    std::string host = drive(d)->hostRoot, rest;
    under(st.hostDir, host, rest);
    std::vector<std::string> comps = splitAny(rest, "/");
    for (size_t k = 0;; ++k) {
        std::shared_ptr<DirCache> c = k == comps.size() ? st.cache : cacheFor(host);
        listing->holds.emplace_back(c, c->hold());
        if (k == comps.size()) break;
        host = join(host, comps[k]);
    }
    return listing;
}

// Read the directory into its table; `keep` receives the open stream.
int Dos::Impl::refresh(DirCache& c, const std::string& dirHost, std::vector<uint32_t>* order,
                       DIR** keep) {
    DIR* d = nullptr;
    if (!faulted("opendir", dirHost)) d = opendir(dirHost.c_str());
    if (!d) return hostError(errno, kErrPathNotFound);
    // A listing of a directory unchanged since its latest read takes that read's order.
    struct stat st {};
    bool known = fstat(dirfd(d), &st) == 0;
    if (!order || !known || !c.orderOfLastRead(st, *order)) {
        int err = c.refresh(d, order);
        if (err != 0) {
            closedir(d);
            return hostError(err, kErrPathNotFound);
        }
        if (fstat(dirfd(d), &st) == 0) c.noteRead(st, nowNs());
    }
    if (keep) *keep = d;
    else closedir(d);
    return 1;
}

// The record a DOS name has in a directory, or null when it names nothing there.
// The table is read again when it may be stale: the name is unknown, or its entry
// has gone from the host.
const NameRec* Dos::Impl::lookup(const std::shared_ptr<DirCache>& c, const std::string& dirHost,
                                 const std::string& name, struct stat* st) {
    const NameRec* r = c->byDos(name);
    if (st) st->st_mode = 0;
    if (r && c->present(*r)) {
        struct stat own {};
        struct stat* at = st ? st : &own;
        std::string p = join(dirHost, c->host(*r));
        if (!faulted("stat", p) && (st ? ::stat(p.c_str(), at) : ::lstat(p.c_str(), at)) == 0) return r;
        at->st_mode = 0;
        if (errno == EIO) {
            hostError(EIO);
            return nullptr;
        }
    } else {
        struct stat dir {};
        if (::stat(dirHost.c_str(), &dir) == 0 && c->fresh(dir)) return nullptr;
    }
    if (!refresh(*c, dirHost, nullptr, nullptr)) return nullptr;
    r = c->byDos(name);
    return r && c->present(*r) ? r : nullptr;
}

// Drive and absolute DOS components of a path ("." and ".." taken out, names in upper
// case). The last component may hold wildcards when `wild`.
int Dos::Impl::parse(const std::string& path, int& d, std::vector<std::string>& comps, bool wild) {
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

// A directory resolved lately is taken again while the very same host directory is
// there (its device and inode): a DOS name stays bound to its host name for as long as
// that entry exists.
int Dos::Impl::reuseResolved(int d, const std::vector<std::string>& comps, size_t n,
                             std::string& host, std::vector<std::string>& dosComps, bool check) {
    for (const ResolvedDir& r : resolved) {
        if (r.drive != d || r.comps.size() != n || !std::equal(r.comps.begin(), r.comps.end(), comps.begin()))
            continue;
        struct stat st {};
        if (r.root == drive(d)->hostRoot &&
            (!check || (!faulted("stat", r.host) && ::stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                        st.st_dev == r.dev && st.st_ino == r.ino))) {
            host = r.host;
            dosComps = r.dosComps;
            return 1;
        }
        return 0;
    }
    return 0;
}

// Host directory of the first n components (each must be a directory).
int Dos::Impl::resolveDirPath(const std::string& path, int& d, std::string& host,
                               std::vector<std::string>& dosComps) {
    std::vector<std::string> comps;
    if (!parse(path, d, comps, false)) return 0;
    if (!ready(d)) return 0;
    return resolveDir(d, comps, comps.size(), host, dosComps);
}

int Dos::Impl::resolveDir(int d, const std::vector<std::string>& comps, size_t n,
                          std::string& host, std::vector<std::string>& dosComps) {
    if (n > 0 && reuseResolved(d, comps, n, host, dosComps)) return 1;
    host = drive(d)->hostRoot;
    dosComps.clear();
    struct stat last {};
    for (size_t k = 0; k < n; ++k) {
        auto c = cacheFor(host);
        // A record the table holds is checked by the stat that follows it anyway; only
        // when that finds nothing is the table looked up again (and read again when it
        // may be stale).
        const NameRec* r = c->byDos(comps[k]);
        bool held = r && c->present(*r);
        std::string child;
        struct stat st {};
        for (;;) {
            if (!held) r = lookup(c, host, comps[k]);
            if (!r) return critical ? 0 : fail(kErrPathNotFound);
            child = join(host, c->host(*r));
            if (!faulted("stat", child) && ::stat(child.c_str(), &st) == 0) break;
            if (!held || (errno != ENOENT && errno != ENOTDIR)) return hostError(errno, kErrPathNotFound);
            held = false;
        }
        if (!S_ISDIR(st.st_mode)) return fail(kErrPathNotFound);
        last = st;
        dosComps.emplace_back(r->dos());
        host = std::move(child);
    }
    if (n > 0) {
        ResolvedDir& r = resolved[nextResolved++ % resolved.size()];
        r.dev = last.st_dev;
        r.ino = last.st_ino;
        r.drive = d;
        r.root = drive(d)->hostRoot;
        r.comps.assign(comps.begin(), comps.begin() + static_cast<long>(n));
        r.host = host;
        r.dosComps = dosComps;
    }
    return 1;
}

int Dos::Impl::resolveDirOf(int d, const std::vector<std::string>& comps, size_t n,
                            std::string& host, std::vector<std::string>& dosComps) {
    if (n > 0 && reuseResolved(d, comps, n, host, dosComps)) return ready(d, true);
    return ready(d) && resolveDir(d, comps, n, host, dosComps);
}

// Resolve a path to its entry. With mustExist an entry that is not there fails.
int Dos::Impl::resolve(const std::string& path, Entry& e, bool mustExist, struct stat* st) {
    std::vector<std::string> comps;
    if (st) st->st_mode = 0;
    if (!parse(path, e.drive, comps, false)) return 0;
    size_t n = comps.empty() ? 0 : comps.size() - 1;
    // For an entry that must exist, a directory resolved lately is taken again without a
    // look of its own: the entry's stat tells that the path still leads there, and only
    // when it finds nothing is the directory resolved afresh.
    bool unchecked = mustExist && n > 0 && reuseResolved(e.drive, comps, n, e.dirHost, e.dirDos, false) &&
                     ready(e.drive, true);
    if (!unchecked && !resolveDirOf(e.drive, comps, n, e.dirHost, e.dirDos)) return 0;
    if (comps.empty()) {
        e.name.clear();
        return 1;
    }
    e.name = comps.back();
    e.cache = cacheFor(e.dirHost);
    e.rec = lookup(e.cache, e.dirHost, e.name, st);
    if (!e.rec && unchecked) {
        critical = false;
        if (!resolveDirOf(e.drive, comps, n, e.dirHost, e.dirDos)) return 0;
        e.cache = cacheFor(e.dirHost);
        e.rec = lookup(e.cache, e.dirHost, e.name, st);
    }
    if (critical) return 0;
    if (!e.rec && mustExist) return fail(kErrFileNotFound);
    return 1;
}

// DOS components of a host path below a drive root; 0 when an entry is not there.
int Dos::Impl::dosComponents(const std::string& root, const std::string& rest,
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
int Dos::Impl::driveOf(const std::string& hostPath, std::string& rest) {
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
        for (int d = kDriveA; d < kDriveCount; ++d) {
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
void Dos::Impl::followHost() {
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

Dos::NameTableSize Dos::nameTableSize() const {
    NameTableSize n;
    for (const auto& [dir, c] : impl_->caches) {
        ++n.tables;
        n.records += c->size();
        n.poolBytes += c->poolBytes();
    }
    return n;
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

} // namespace vd
