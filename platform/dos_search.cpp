// The DOS stand-in: directory search (find first, find next) with attribute masks, and
// deleting the entry a search has found.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace dosinternal {

uint8_t attrOf(mode_t mode) {
    uint8_t a = 0;
    if (S_ISDIR(mode)) a = kAttrDirectory;
    else if (S_ISREG(mode)) a = kAttrArchive;
    else a = kAttrSystem;
    if (!(mode & S_IWUSR)) a |= kAttrReadOnly;
    return a;
}

} // namespace dosinternal

int Dos::Impl::findFirst(const std::string& pattern, uint8_t mask, FindData& out) {
    out.state.reset();
    size_t cut = pattern.find_last_of("\\/:");
    std::string dirPart = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    int d = 0;
    std::string host;
    std::vector<std::string> dosComps;
    if (!resolveDirPath(dirPart, d, host, dosComps)) return 0;
    std::string pat = names::upper(namePart);
    if (pat.empty() || !(names::legalPattern(pat) || pat == "." || pat == ".."))
        return fail(kErrNoMoreFiles);
    auto st = std::make_shared<FindState>();
    st->cache = cacheFor(host);
    st->hostDir = host;
    st->pat = names::makePattern(pat);
    st->everyName = std::string_view(st->pat.field, sizeof st->pat.field).find_first_not_of('?') == std::string_view::npos;
    st->mask = mask;
    st->dots = dosComps.empty() ? 0 : 2;
    if (!refresh(*st->cache, host, &st->order, &st->dir)) return 0;
    st->readGen = st->cache->generation();
    out.listing = beginListing(*st, d);
    out.state = st;
    return findNext(out);
}

namespace {

// A long run of entries still to come has its stats taken ahead, this many at a time,
// by several threads; a short one is taken entry by entry.
constexpr size_t kAheadFrom = 1024, kAheadRun = 2048;

// What the search passes over: gone entries, names the pattern does not match, hidden
// ones the mask leaves out, and copies in progress here or left by processes that are
// gone (to be removed when the directory is next written); any other name of that kind
// is listed as every file is.
template <class Impl>
bool shown(Impl& impl, const FindState& s, const NameRec& r) {
    if (r.tomb() || (!s.everyName && !names::matches(s.pat, r.dos()))) return false;
    const char* host = s.cache->hostC(r);
    if (host[0] != '.') return true;
    if (!(s.mask & kAttrHidden)) return false;
    return !isCopyTemp(host) || !impl.hiddenCopyTemp(s.dir ? dirfd(s.dir) : -1, s.hostDir, host);
}

} // namespace

// The stat of the entry at s.pos from those taken ahead, taking the next run first when
// the search has come to its end and much is still to come. False: the caller takes it.
bool Dos::Impl::takeAhead(FindState& s, int fd, EntryStat& e) {
    size_t have = s.pos - s.aheadFrom;
    if (have >= s.ahead.size()) {
        s.ahead.clear();
        if (s.order.size() - s.pos < kAheadFrom) return false;
        if (helpers < 0) helpers = static_cast<int>(statHelpers());
        if (helpers == 0) return false;
        size_t end = std::min(s.order.size(), s.pos + kAheadRun);
        std::vector<const char*> hosts(end - s.pos, nullptr);
        for (size_t k = s.pos; k < end; ++k) {
            const NameRec& r = s.cache->at(s.order[k]);
            if (shown(*this, s, r)) hosts[k - s.pos] = s.cache->hostC(r);
        }
        statRun(fd, hosts, s.ahead, static_cast<unsigned>(helpers));
        s.aheadFrom = s.pos;
        have = 0;
    }
    if (s.ahead[have].err < 0) return false;
    e = s.ahead[have];
    return true;
}

int Dos::Impl::findNext(FindData& out) {
    if (!out.state) return fail(kErrNoMoreFiles);
    FindState& s = *out.state;
    while (s.dots > 0) {
        bool self = s.dots == 2;
        const char* n = self ? "." : "..";
        --s.dots;
        if (!(s.mask & kAttrDirectory) || !names::matches(s.pat, n)) continue;
        struct stat st {};
        std::string p = self ? s.hostDir : join(s.hostDir, "..");
        if (::stat(p.c_str(), &st) != 0) st.st_mtime = 0;
        s.found = dosdir::kNoRecord;
        out.name = n;
        out.hostName = n;
        out.attr = kAttrDirectory;
        packDosTime(st.st_mtime, out.date, out.time);
        out.size = 0;
        out.link = false;
        out.left = static_cast<size_t>(s.dots) + s.order.size() - s.pos;
        return 1;
    }
    int fd = dirfd(s.dir);
    while (s.pos < s.order.size()) {
        const NameRec& r = s.cache->at(s.order[s.pos]);
        if (!shown(*this, s, r)) {
            ++s.pos;
            continue;
        }
        const char* host = s.cache->hostC(r);
        bool hidden = host[0] == '.';
        EntryStat e;
        // Under a fault hook every entry is looked at on its own, when its turn comes.
        if (dos.faults_) {
            if (faulted("stat", join(s.hostDir, host))) e.err = static_cast<int16_t>(errno);
            else statEntry(fd, host, e);
        } else if (!takeAhead(s, fd, e)) {
            statEntry(fd, host, e);
        }
        uint8_t a = 0;
        bool link = e.link;
        if (e.err == 0) {
            a = attrOf(e.mode);
        } else {
            if (e.err == EIO) {
                s.ahead.clear();  // a retry stats this entry again
                return hostError(EIO);
            }
            if (!link || (e.err != ENOENT && e.err != ELOOP)) {
                ++s.pos;  // gone since the directory was read
                continue;
            }
            a = kAttrSystem;  // a broken link
        }
        if (hidden) a |= kAttrHidden;
        ++s.pos;
        if (a & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~s.mask) continue;
        s.found = s.order[s.pos - 1];
        s.foundMode = e.mode;
        out.name.assign(r.dos());
        out.hostName.assign(s.cache->host(r));
        out.attr = a;
        if (e.mtime != s.stampSeconds) {
            packDosTime(e.mtime, s.stampDate, s.stampTime);
            s.stampSeconds = e.mtime;
        }
        out.date = s.stampDate;
        out.time = s.stampTime;
        out.size = S_ISREG(e.mode) ? static_cast<uint64_t>(e.size) : 0;
        out.link = link;
        out.left = s.order.size() - s.pos;
        return 1;
    }
    out.state.reset();
    return fail(kErrNoMoreFiles);
}

int Dos::Impl::removeFound(const FindData& found) {
    if (!found.state || found.state->found == dosdir::kNoRecord) return fail(kErrFileNotFound);
    FindState& s = *found.state;
    const NameRec& r = s.cache->at(s.found);
    if (r.tomb()) return fail(kErrFileNotFound);
    // As the search saw it a moment ago; a broken link (mode 0) goes as a link.
    mode_t mode = s.foundMode;
    if (mode != 0 && (S_ISDIR(mode) || !(mode & S_IWUSR))) return fail(kErrAccessDenied);
    const char* host = s.cache->hostC(r);
    sweepCopyTemps(s.hostDir);
    if (faulted("unlink", join(s.hostDir, host)) || unlinkat(dirfd(s.dir), host, 0) != 0)
        return hostError(errno);
    s.cache->gone(s.cache->host(r));
    return 1;
}

int Dos::findFirst(const std::string& pattern, uint8_t attrMask, FindData& out) {
    return impl_->run([&] { return impl_->findFirst(pattern, attrMask, out); });
}
int Dos::findNext(FindData& out) {
    return impl_->run([&] { return impl_->findNext(out); });
}
int Dos::removeFound(const FindData& found) {
    return impl_->run([&] { return impl_->removeFound(found); });
}

} // namespace vd
