#include "platform/dos_dircache.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/dos.h"
#include "platform/dos_names.h"

namespace vd::dosdir {

using namespace dosnames;

const NameRec* DirCache::byDos(std::string_view dos) const {
    auto it = dos_.find(dos);
    return it == dos_.end() ? nullptr : &recs_[it->second];
}

const NameRec* DirCache::byHost(std::string_view host) const {
    auto it = host_.find(host);
    return it == host_.end() ? nullptr : &recs_[it->second];
}

uint32_t DirCache::add(std::string host, std::string dos, bool generated, uint64_t group) {
    auto i = static_cast<uint32_t>(recs_.size());
    NameRec& r = recs_.emplace_back();
    r.host = std::move(host);
    r.dos = std::move(dos);
    r.generated = generated;
    r.group = group;
    r.seen = gen_;
    dos_.emplace(std::string_view(r.dos), i);
    host_.emplace(std::string_view(r.host), i);
    return i;
}

void DirCache::release(uint32_t i) {
    NameRec& r = recs_[i];
    auto d = dos_.find(std::string_view(r.dos));
    if (d != dos_.end() && d->second == i) dos_.erase(d);
    auto h = host_.find(std::string_view(r.host));
    if (h != host_.end() && h->second == i) host_.erase(h);
    r.seen = 0;
}

void DirCache::tombstone(uint32_t i) {
    NameRec& r = recs_[i];
    auto h = host_.find(std::string_view(r.host));
    if (h != host_.end() && h->second == i) host_.erase(h);
    r.host.clear();
    r.seen = 0;
}

int DirCache::refresh(DIR* d, std::vector<uint32_t>* orderOut) {
    std::vector<uint32_t> local;
    std::vector<uint32_t>& order = orderOut ? *orderOut : local;
    order.clear();
    ++gen_;
    if (gen_ == 0) gen_ = 1;  // 0 marks "gone"
    std::vector<Fresh> fresh;
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            if (errno != 0) return errno;
            break;
        }
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        std::string_view name(n);
        auto it = host_.find(name);
        if (it != host_.end()) {
            recs_[it->second].seen = gen_;
            order.push_back(it->second);
        } else {
            fresh.push_back(Fresh{std::string(name), static_cast<uint32_t>(order.size())});
            order.push_back(kNoRecord);
        }
    }
    if (!fresh.empty()) {
        assign(fresh);
        for (const Fresh& f : fresh) order[f.slot] = f.rec;
        size_t w = 0;
        for (uint32_t r : order)
            if (r != kNoRecord) order[w++] = r;
        order.resize(w);
    }
    dirty_ = false;
    return 0;
}

void DirCache::assign(std::vector<Fresh>& fresh) {
    // A name read twice (the directory changed while it was read) is named once.
    {
        std::unordered_set<std::string_view> once;
        once.reserve(fresh.size() * 2);
        size_t w = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            if (once.insert(std::string_view(fresh[i].host)).second) {
                if (w != i) fresh[w] = std::move(fresh[i]);
                ++w;
            }
        }
        // Duplicates keep no record and drop out of the order.
        fresh.resize(w);
    }
    dos_.reserve(dos_.size() + fresh.size());
    host_.reserve(host_.size() + fresh.size());

    // 1. Own names, with the case-twin rule.
    struct Claim {
        uint32_t count = 0;
        uint32_t first = 0;
        int64_t exact = -1;
    };
    std::vector<std::string> own(fresh.size());
    std::unordered_map<std::string_view, Claim> claims;
    for (size_t i = 0; i < fresh.size(); ++i) {
        own[i] = ownName(fresh[i].host);
        if (own[i].empty()) continue;
        Claim& c = claims[std::string_view(own[i])];
        if (c.count++ == 0) c.first = static_cast<uint32_t>(i);
        if (own[i] == fresh[i].host) c.exact = static_cast<int64_t>(i);
    }
    std::vector<uint32_t> needAlias;
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (own[i].empty()) {
            needAlias.push_back(static_cast<uint32_t>(i));
            continue;
        }
        const Claim& c = claims[std::string_view(own[i])];
        int64_t winner = c.exact >= 0 ? c.exact : (c.count == 1 ? int64_t(c.first) : -1);
        bool wins = winner == int64_t(i);
        if (wins) {
            auto held = dos_.find(std::string_view(own[i]));
            if (held != dos_.end()) {
                const NameRec& r = recs_[held->second];
                if (present(r) || r.generated || r.host.empty()) wins = false;
                else release(held->second);
            }
        }
        if (wins) fresh[i].rec = add(fresh[i].host, own[i], false, 0);
        else needAlias.push_back(static_cast<uint32_t>(i));
    }
    if (needAlias.empty()) return;

    // 2. Aliases. Group sizes count every long name of the directory present now.
    std::vector<AliasParts> parts(needAlias.size());
    std::vector<uint64_t> keys(needAlias.size());
    std::unordered_map<uint64_t, uint32_t> groups;
    groups.reserve(needAlias.size() * 2);
    for (const NameRec& r : recs_)
        if (r.generated && present(r)) ++groups[r.group];
    for (size_t k = 0; k < needAlias.size(); ++k) {
        parts[k] = aliasParts(fresh[needAlias[k]].host);
        keys[k] = groupKey(parts[k]);
        ++groups[keys[k]];
    }
    std::vector<uint32_t> pending;  // positions in needAlias
    for (size_t k = 0; k < needAlias.size(); ++k) {
        Fresh& f = fresh[needAlias[k]];
        if (groups[keys[k]] == 1) {
            std::string a = plainAlias(parts[k]);
            if (!dos_.count(std::string_view(a))) {
                f.rec = add(f.host, std::move(a), true, keys[k]);
                continue;
            }
        }
        pending.push_back(static_cast<uint32_t>(k));
    }
    // Hashed aliases, in rounds: every pending name proposes its current candidate; a
    // candidate already bound sends its proposer to the next attempt; among proposers of
    // the same free candidate the smallest host name wins it.
    std::vector<uint32_t> attempt(needAlias.size(), 0);
    std::vector<std::string> cand(needAlias.size());
    while (!pending.empty()) {
        std::unordered_map<std::string_view, uint32_t> want;
        want.reserve(pending.size() * 2);
        std::vector<uint32_t> next;
        for (uint32_t k : pending) {
            const std::string& host = fresh[needAlias[k]].host;
            for (;;) {
                cand[k] = hashedAlias(parts[k], host, attempt[k]);
                if (cand[k].empty() || !dos_.count(std::string_view(cand[k]))) break;
                ++attempt[k];
            }
            if (cand[k].empty()) continue;  // no alias left: the entry stays unnamed
            auto [it, added] = want.emplace(std::string_view(cand[k]), k);
            if (!added) {
                uint32_t other = it->second;
                if (host < fresh[needAlias[other]].host) {
                    it->second = k;
                    ++attempt[other];
                    next.push_back(other);
                } else {
                    ++attempt[k];
                    next.push_back(k);
                }
            }
        }
        for (auto& [alias, k] : want) {
            Fresh& f = fresh[needAlias[k]];
            f.rec = add(f.host, std::string(alias), true, keys[k]);
        }
        pending.swap(next);
    }
}

int DirCache::claimTyped(std::string_view dos, std::string& host) {
    auto d = dos_.find(dos);
    if (d != dos_.end()) {
        const NameRec& r = recs_[d->second];
        if (present(r) || r.generated || r.host.empty()) return kErrAccessDenied;
        release(d->second);
    }
    host = lower(dos);
    auto h = host_.find(std::string_view(host));
    if (h != host_.end()) {
        const NameRec& r = recs_[h->second];
        if (present(r)) return kErrAccessDenied;
        // The host name had another DOS name while it existed; that name must not come to
        // mean the new entry, nor anything else.
        if (r.generated) tombstone(h->second);
        else release(h->second);
    }
    return 0;
}

void DirCache::pinTyped(const std::string& host, const std::string& dos) {
    if (host_.count(std::string_view(host)) || dos_.count(std::string_view(dos))) {
        dirty_ = true;
        return;
    }
    add(host, dos, false, 0);
}

void DirCache::gone(std::string_view host) {
    auto h = host_.find(host);
    if (h != host_.end()) recs_[h->second].seen = 0;
}

void DirCache::noteRead(const struct stat& st, int64_t nowNs) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    mtimeNs_ = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    racy_ = nowNs - mtimeNs_ < int64_t(3) * 1000000000;
}

bool DirCache::fresh(const struct stat& st) const {
    if (dirty_ || racy_) return false;
    int64_t m = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return st.st_dev == dev_ && st.st_ino == ino_ && m == mtimeNs_;
}

} // namespace vd::dosdir
