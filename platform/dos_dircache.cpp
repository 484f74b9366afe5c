#include "platform/internal/dos_dircache.h"

#include <algorithm>
#include <cerrno>
#include <malloc.h>

#include "platform/dos.h"
#include "platform/internal/dos_names.h"

namespace vd::dosdir {

using namespace dosnames;

// --- name pool ---------------------------------------------------------------------------

uint32_t NamePool::add(std::string_view s) {
    if (chunks_.empty() || used_ + s.size() + 1 > cap_) {
        cap_ = chunks_.empty() ? 1024 : std::min<size_t>(cap_ * 2, 65536);
        cap_ = std::max(cap_, s.size() + 1);  // a place's offset still starts below 64 KiB
        chunks_.push_back(std::make_unique<char[]>(cap_));
        bytes_ += cap_;
        used_ = 0;
    }
    char* p = chunks_.back().get() + used_;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    auto place = static_cast<uint32_t>((chunks_.size() - 1) << 16 | used_);
    used_ += s.size() + 1;
    return place;
}

void NamePool::rollback(Mark m) {
    chunks_.resize(m.chunks);
    used_ = m.used;
    cap_ = m.cap;
    bytes_ = m.bytes;
}

// --- table -------------------------------------------------------------------------------

const NameRec* DirCache::byDos(std::string_view dos) const {
    uint32_t i = dos_.find(dos, dosKey());
    return i == kNoRecord ? nullptr : &recs_[i];
}

const NameRec* DirCache::byHost(std::string_view host) const {
    uint32_t i = host_.find(host, hostKey());
    return i == kNoRecord ? nullptr : &recs_[i];
}

void DirCache::setDos(NameRec& r, std::string_view dos) {
    std::memset(r.dos_, 0, sizeof r.dos_);
    size_t n = std::min(dos.size(), sizeof r.dos_);
    if (n > 0) std::memcpy(r.dos_, dos.data(), n);
    r.dosLen_ = static_cast<uint8_t>(n);
}

uint32_t DirCache::newRecord(std::string_view host) {
    auto i = static_cast<uint32_t>(recs_.size());
    NameRec& r = recs_.emplace_back();
    r.hostAt_ = pool_.add(host);
    r.hostLen_ = static_cast<uint8_t>(host.size());
    r.seen_ = gen_;
    return i;
}

void DirCache::bind(uint32_t i, std::string_view dos, bool generated) {
    NameRec& r = recs_[i];
    setDos(r, dos);
    r.generated_ = generated;
    dos_.emplace(i, dosKey());
}

void DirCache::release(uint32_t i) {
    dos_.erase(i, dosKey());
    host_.erase(i, hostKey());
    NameRec& r = recs_[i];
    setDos(r, {});
    r.hostLen_ = 0;
}

void DirCache::tombstone(uint32_t i) {
    host_.erase(i, hostKey());
    recs_[i].hostLen_ = 0;
}

int DirCache::refresh(DIR* d, std::vector<uint32_t>* order) {
    int err = read(d);
    if (order) {
        order->clear();
        if (err == 0) lendOrder(*order);
    }
    return err;
}

bool DirCache::orderOfLastRead(const struct stat& st, std::vector<uint32_t>& order) {
    if (!haveOrder_ || !fresh(st)) return false;
    lendOrder(order);
    return true;
}

void DirCache::lendOrder(std::vector<uint32_t>& order) {
    order.swap(lastOrder_);
    std::vector<uint32_t>().swap(lastOrder_);
    haveOrder_ = false;
}

void DirCache::giveBackOrder(std::vector<uint32_t>&& order, uint32_t gen) {
    if (gen != gen_ || haveOrder_ || dirty_) return;
    lastOrder_ = std::move(order);
    haveOrder_ = true;
}

int DirCache::read(DIR* d) {
    std::vector<uint32_t>().swap(lastOrder_);
    haveOrder_ = false;
    std::vector<uint32_t>* order = &lastOrder_;
    copyTemps_.clear();
    dirty_ = true;  // until the read is through
    ++gen_;
    // Names not in the table get their records at once and are named when the whole
    // directory is known; they join the host index at the end, at the size it then needs.
    std::vector<uint32_t> fresh;
    NamePool::Mark mark = pool_.mark();
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            if (errno == 0) break;
            int err = errno;
            // The new records are the last ones: take them out again.
            recs_.resize(recs_.size() - fresh.size());
            pool_.rollback(mark);
            order->clear();
            return err;
        }
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        std::string_view name(n);
        if (name.size() > kMaxHostName) continue;
        if (n[0] == '.' && name.compare(0, sizeof kCopyTempPrefix - 1, kCopyTempPrefix) == 0)
            copyTemps_.emplace_back(name);
        uint32_t i = host_.find(name, hostKey());
        if (i != kNoRecord) {
            NameRec& r = recs_[i];
            if (r.seen_ == gen_) continue;  // read twice: the directory changed meanwhile
            r.seen_ = gen_;
            r.gone_ = false;
        } else {
            i = newRecord(name);
            fresh.push_back(i);
        }
        order->push_back(i);
    }
    // A new name read twice (the directory changed meanwhile) keeps its first record;
    // the second becomes a tomb that names nothing, left for forget().
    host_.reserve(host_.size() + fresh.size(), hostKey());
    size_t kept = 0;
    for (uint32_t i : fresh) {
        if (host_.emplace(i, hostKey()) == i) fresh[kept++] = i;
        else recs_[i].hostLen_ = 0;
    }
    bool dropped = kept < fresh.size();
    fresh.resize(kept);
    if (!fresh.empty() && assign(fresh) > 0) dropped = true;
    if (dropped) {
        size_t w = 0;
        for (uint32_t r : *order)
            if (!recs_[r].tomb()) (*order)[w++] = r;
        order->resize(w);
    }
#ifdef __GLIBC__
    // Naming many entries at once took large passing tables: their pages go back to the
    // system instead of staying with the heap's free space.
    if (fresh.size() >= 4096) {
        std::vector<uint32_t>().swap(fresh);
        malloc_trim(0);
    }
#endif
    haveOrder_ = true;
    dirty_ = false;
    return 0;
}

namespace {

// Group keys of aliases counted: a key with "more than one" in its low bit.
class GroupCounts {
public:
    explicit GroupCounts(size_t n) {
        size_t cap = 8;
        while (cap * 3 < n * 4) cap *= 2;
        slots_.assign(cap, 0);
    }
    void add(uint64_t key) {
        uint64_t& s = slot(key);
        if (s == 0) s = key << 1;
        else s |= 1;
    }
    void addIfKnown(uint64_t key) {
        uint64_t& s = slot(key);
        if (s != 0) s |= 1;
    }
    bool alone(uint64_t key) { return (slot(key) & 1) == 0; }

private:
    uint64_t& slot(uint64_t key) {  // keys are never 0 and below 2^63
        size_t mask = slots_.size() - 1;
        size_t p = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (slots_[p] != 0 && slots_[p] >> 1 != key) p = (p + 1) & mask;
        return slots_[p];
    }
    std::vector<uint64_t> slots_;
};

} // namespace

size_t DirCache::assign(const std::vector<uint32_t>& fresh) {
    // Every fresh record gets a DOS name here (or stays unnamed): room for all of them.
    dos_.reserve(dos_.size() + fresh.size(), dosKey());
    // Own names, with the case-twin rule. The own name is kept in the record while
    // the claims are counted.
    std::vector<bool> wins(fresh.size());
    {
        struct Claim {
            uint32_t count = 0;
            uint32_t first = 0;
            uint32_t exact = kNoRecord;
        };
        std::vector<Claim> claims;
        std::vector<uint32_t> claimOf(fresh.size(), kNoRecord);  // each record's claim
        IndexTable byName;
        auto claimKey = [&](uint32_t c) { return recs_[claims[c].first].dos(); };
        size_t owners = 0;
        for (uint32_t i : fresh) {
            std::string own = ownName(host(recs_[i]));
            setDos(recs_[i], own);
            owners += own.empty() ? 0 : 1;
        }
        claims.reserve(owners);
        byName.reserve(owners, claimKey);
        for (size_t k = 0; k < fresh.size(); ++k) {
            uint32_t i = fresh[k];
            NameRec& r = recs_[i];
            if (r.dosLen_ == 0) continue;
            std::string_view own = r.dos();
            auto next = static_cast<uint32_t>(claims.size());
            claims.push_back(Claim{0, i, kNoRecord});
            uint32_t c = byName.emplace(next, claimKey);
            if (c != next) claims.pop_back();
            Claim& cl = claims[c];
            ++cl.count;
            if (own == host(r)) cl.exact = i;
            claimOf[k] = c;
        }
        for (size_t k = 0; k < fresh.size(); ++k) {
            if (claimOf[k] == kNoRecord) continue;
            const Claim& c = claims[claimOf[k]];
            uint32_t winner = c.exact != kNoRecord ? c.exact : (c.count == 1 ? c.first : kNoRecord);
            wins[k] = winner == fresh[k];
        }
    }
    std::vector<uint32_t> needAlias;
    for (size_t k = 0; k < fresh.size(); ++k) {
        uint32_t i = fresh[k];
        NameRec& r = recs_[i];
        bool own = wins[k];
        uint64_t hash = 0;
        if (own) {
            hash = IndexTable::hashOf(r.dos());
            uint32_t held = dos_.find(r.dos(), hash, dosKey());
            if (held != kNoRecord) {
                const NameRec& h = recs_[held];
                if (present(h) || h.generated_ || h.tomb()) own = false;
                else release(held);
            }
        }
        if (own) {
            r.generated_ = false;
            dos_.emplace(i, hash, dosKey());
        } else {
            setDos(r, {});
            needAlias.push_back(i);
        }
    }
    std::vector<bool>().swap(wins);
    if (needAlias.empty()) return 0;

    // Aliases. Group sizes count every long name of the directory present now.
    std::vector<AliasParts> partsOf(needAlias.size());
    std::vector<uint32_t> pending;  // positions in needAlias
    {
        GroupCounts groups(needAlias.size());
        for (size_t k = 0; k < needAlias.size(); ++k) {
            partsOf[k] = aliasParts(host(recs_[needAlias[k]]));
            groups.add(groupKey(partsOf[k]));
        }
        for (const NameRec& r : recs_)
            if (r.generated_ && present(r)) groups.addIfKnown(groupKey(aliasParts(host(r))));
        for (size_t k = 0; k < needAlias.size(); ++k) {
            uint32_t i = needAlias[k];
            if (groups.alone(groupKey(partsOf[k]))) {
                std::string a = plainAlias(partsOf[k]);
                if (dos_.find(a, dosKey()) == kNoRecord) {
                    bind(i, a, true);
                    continue;
                }
            }
            pending.push_back(static_cast<uint32_t>(k));
        }
    }
    // Hashed aliases, in rounds: every pending name proposes its current candidate (kept
    // in its record); a candidate already bound sends its proposer to the next attempt;
    // among proposers of the same free candidate the smallest host name wins it.
    std::vector<uint16_t> attempt(pending.empty() ? 0 : needAlias.size(), 0);
    std::vector<bool> lost(pending.empty() ? 0 : needAlias.size());  // in this round
    size_t unnamed = 0;
    while (!pending.empty()) {
        IndexTable want;  // positions in needAlias by candidate
        auto wantKey = [&](uint32_t k) { return recs_[needAlias[k]].dos(); };
        want.reserve(pending.size(), wantKey);
        std::vector<uint32_t> next;
        for (uint32_t k : pending) {
            NameRec& r = recs_[needAlias[k]];
            const AliasParts& parts = partsOf[k];
            std::string cand;
            uint64_t hash = 0;
            for (;;) {
                cand = hashedAlias(parts, host(r), attempt[k]);
                if (cand.empty()) break;
                hash = IndexTable::hashOf(cand);
                if (dos_.find(cand, hash, dosKey()) == kNoRecord) break;
                ++attempt[k];
            }
            setDos(r, cand);
            if (cand.empty()) {  // no alias left: the entry stays unnamed
                ++unnamed;
                continue;
            }
            uint32_t other = want.emplace(k, hash, wantKey);
            if (other == k) continue;
            uint32_t loser = k;
            if (host(r) < host(recs_[needAlias[other]])) {
                want.replace(k, wantKey);
                loser = other;
            }
            ++attempt[loser];
            lost[loser] = true;
            next.push_back(loser);
        }
        // The winners, in record order.
        for (uint32_t k : pending) {
            uint32_t i = needAlias[k];
            if (lost[k] || recs_[i].dos_[0] == 0) continue;
            recs_[i].generated_ = true;
            dos_.emplace(i, dosKey());
        }
        for (uint32_t k : next) lost[k] = false;
        pending.swap(next);
    }
    if (unnamed > 0) {
        // Out of the host index, so that the next read tries again.
        for (uint32_t i : needAlias) {
            NameRec& r = recs_[i];
            if (r.dos_[0] == 0) tombstone(i);
        }
    }
    return unnamed;
}

int DirCache::claimTyped(std::string_view dos, std::string& host) {
    uint32_t d = dos_.find(dos, dosKey());
    if (d != kNoRecord) {
        const NameRec& r = recs_[d];
        if (present(r) || r.generated_ || r.tomb()) return kErrAccessDenied;
        release(d);
    }
    host = lower(dos);
    uint32_t h = host_.find(host, hostKey());
    if (h != kNoRecord) {
        const NameRec& r = recs_[h];
        if (present(r)) return kErrAccessDenied;
        // The host name had another DOS name while it existed; that name must not come to
        // mean the new entry, nor anything else.
        if (r.generated_) tombstone(h);
        else release(h);
    }
    return 0;
}

void DirCache::pinTyped(const std::string& host, const std::string& dos) {
    if (host_.find(host, hostKey()) != kNoRecord || dos_.find(dos, dosKey()) != kNoRecord) {
        dirty_ = true;
        return;
    }
    uint32_t i = newRecord(host);
    host_.emplace(i, hostKey());
    bind(i, dos, false);
}

void DirCache::gone(std::string_view host) {
    uint32_t h = host_.find(host, hostKey());
    if (h != kNoRecord) recs_[h].gone_ = true;
    // The latest read's order no longer tells the directory, whatever its times say (a
    // FUSE file system may keep them).
    std::vector<uint32_t>().swap(lastOrder_);
    haveOrder_ = false;
}

// --- forgetting ----------------------------------------------------------------------------

void DirCache::unhold(uint32_t gen) {
    auto it = std::find(held_.begin(), held_.end(), gen);
    if (it == held_.end()) return;
    *it = held_.back();
    held_.pop_back();
}

bool DirCache::forgettable(const NameRec& r) const {
    if (present(r)) return false;
    if (r.dos_[0] == 0) return true;
    // Ages in reads, so that the comparison holds when the generation count wraps.
    uint32_t age = gen_ - r.seen_;
    for (uint32_t g : held_)
        if (age <= gen_ - g) return false;  // seen at or after that listing's read
    return true;
}

bool DirCache::anyPresent() const {
    for (const NameRec& r : recs_)
        if (present(r)) return true;
    return false;
}

size_t DirCache::forget(std::vector<uint32_t>* order) {
    if (searches_ > 0) return 0;
    size_t dropped = 0;
    for (const NameRec& r : recs_) dropped += forgettable(r) ? 1 : 0;
    if (dropped == 0 || dropped * 8 < recs_.size()) return 0;
    // Copy the rest into a new table: records, their host names, both indexes.
    std::vector<uint32_t> renumber(recs_.size(), kNoRecord);
    std::deque<NameRec> kept;
    NamePool pool;
    for (size_t i = 0; i < recs_.size(); ++i) {
        const NameRec& r = recs_[i];
        if (forgettable(r)) continue;
        renumber[i] = static_cast<uint32_t>(kept.size());
        NameRec& k = kept.emplace_back(r);
        if (!r.tomb()) k.hostAt_ = pool.add(host(r));
    }
    recs_.swap(kept);
    pool_ = std::move(pool);
    dos_ = IndexTable();
    host_ = IndexTable();
    dos_.reserve(recs_.size(), dosKey());
    host_.reserve(recs_.size(), hostKey());
    for (uint32_t i = 0; i < recs_.size(); ++i) {
        if (recs_[i].dos_[0] != 0) dos_.emplace(i, dosKey());
        if (!recs_[i].tomb()) host_.emplace(i, hostKey());
    }
    // An order reused from the last read may hold an entry this layer removed since where
    // the directory's times did not tell (a FUSE file system that keeps them): it goes.
    if (order) {
        size_t left = 0;
        for (uint32_t i : *order)
            if (renumber[i] != kNoRecord) (*order)[left++] = renumber[i];
        order->resize(left);
    }
    // The latest read's order keeps what it holds: present entries, never forgotten
    // unless this layer took them away since, and then the table is no longer fresh.
    size_t still = 0;
    for (uint32_t i : lastOrder_)
        if (renumber[i] != kNoRecord) lastOrder_[still++] = renumber[i];
    lastOrder_.resize(still);
    return dropped;
}

namespace {

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

void DirCache::noteRead(const struct stat& st, int64_t nowNs) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    mtimeNs_ = nanoseconds(st.st_mtim);
    ctimeNs_ = nanoseconds(st.st_ctim);
    racy_ = nowNs - std::max(mtimeNs_, ctimeNs_) < int64_t(3) * 1000000000;
}

bool DirCache::fresh(const struct stat& st) const {
    if (dirty_ || racy_) return false;
    return st.st_dev == dev_ && st.st_ino == ino_ && nanoseconds(st.st_mtim) == mtimeNs_ &&
           nanoseconds(st.st_ctim) == ctimeNs_;
}

} // namespace vd::dosdir
