// The DOS names of one host directory.
//
// A name the table has handed out keeps naming its host name while anything may still
// show it: a record is never given another DOS name, and a generated alias is not given
// to another host name while a listing that may show it is held, even after its entry
// has gone (it then names nothing). So a stale window can at worst miss an entry, never
// make a name reach a different one.
//
// Forgetting, by generations: every read of the directory starts a generation, and a
// record remembers the latest generation that saw its entry. A listing that is shown
// holds the generation of its read (hold/unhold); a record whose entry is gone may be
// forgotten once it was last seen before every held listing (none held: at once), for
// then no shown listing can hold its name. Forgetting renumbers the records and
// compacts the name pool (forget), so it is done only where no record number or
// pointer is held: after the read of a new listing, with no other search of the
// directory open. The table is thus bounded by the entries that exist plus those that
// held listings show.
//
// Naming of host names not yet in the table (decided on the set of names, not on their
// order, so that a fresh start gives the same names):
//  1. A host name whose upper-case form U is a legal 8.3 name takes U, unless U is bound
//     to another entry that is present or is a generated alias. Case twins (several new
//     names with the same U): the one spelled exactly U takes it; when none is, all of
//     them get aliases, so that neither silently takes the other's name. A binding of U
//     to an own name whose entry has gone is released to the new twin: U is that host
//     name's own name under DOS's case-blind naming, not an alias.
//  2. Every other name gets an alias. When no other long name of the directory (present
//     or new) cuts to the same 6-character base and extension, and BASE~1.EXT is free,
//     it is BASE~1.EXT. Otherwise the alias is derived from a hash of the host name
//     (plus an attempt number when two names hash alike; the smaller name in byte order
//     keeps the earlier attempt).
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/dos_names.h"

namespace vd::dosdir {

constexpr uint32_t kNoRecord = UINT32_MAX;
// Host names that begin so are copies in progress (or left by a process that is gone).
constexpr char kCopyTempPrefix[] = ".vdcopy-";

// One host name and its DOS name: 24 bytes, the host name in the table's name pool
// (DirCache::host). Host names are at most 255 bytes, as the host's directories hold them.
struct NameRec {
    std::string_view dos() const { return {dos_, dosLen_}; }
    bool tomb() const { return hostLen_ == 0; }  // its alias (if any) stays reserved, bound to nothing
    bool generated() const { return generated_; }  // an alias, not the host name's own 8.3 form

private:
    friend class DirCache;
    uint32_t hostAt_ = 0;    // place in the pool
    uint32_t seen_ = 0;      // latest generation that saw the entry (or made it)
    char dos_[12] = {};      // NUL-padded; a 12-character name fills it; empty: names nothing
    uint8_t dosLen_ = 0;
    uint8_t hostLen_ = 0;
    bool generated_ = false;
    bool gone_ = false;      // this layer removed the entry since
};
static_assert(sizeof(NameRec) == 24);
constexpr size_t kMaxHostName = 255;

// Record numbers by key, open addressing with linear probing: 4 bytes a slot for the
// number and one for a tag (8 bits of the key's hash), so that a probe looks at a key
// only when its tag matches. The key of a stored number is given by the caller's key
// function; a caller that has the key's hash (hashOf) may pass it in.
class IndexTable {
public:
    static uint64_t hashOf(std::string_view key) {
        // Eight bytes at a time, the last word overlapping the one before; a final mix
        // spreads every byte over the position and the tag.
        const char* p = key.data();
        size_t n = key.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xC2B2AE3D27D4EB4Full);
        auto load = [](const char* at, size_t len) {
            uint64_t w = 0;
            std::memcpy(&w, at, len);
            return w;
        };
        auto step = [&h](uint64_t w) {
            h ^= w * 0x87C37B91114253D5ull;
            h = (h << 27 | h >> 37) * 0x4CF5AD432745937Full;
        };
        if (n <= 8) {
            step(load(p, n));
        } else {
            for (; n > 8; p += 8, n -= 8) step(load(p, 8));
            step(load(p + n - 8, 8));
        }
        return dosnames::finalMix(h);
    }

    template <class KeyOf>
    uint32_t find(std::string_view key, KeyOf keyOf) const {
        return find(key, hashOf(key), keyOf);
    }
    template <class KeyOf>
    uint32_t find(std::string_view key, uint64_t h, KeyOf keyOf) const {
        if (slots_.empty()) return kNoRecord;
        const uint8_t tag = tagOf(h);
        for (size_t p = home(h);; p = next(p)) {
            uint32_t v = slots_[p];
            if (v == kNoRecord) return kNoRecord;
            if (tags_[p] == tag && keyOf(v) == key) return v;
        }
    }
    // The number stored under `v`'s key, or v itself stored when the key is new.
    template <class KeyOf>
    uint32_t emplace(uint32_t v, KeyOf keyOf) {
        return emplace(v, hashOf(keyOf(v)), keyOf);
    }
    template <class KeyOf>
    uint32_t emplace(uint32_t v, uint64_t h, KeyOf keyOf) {
        if ((used_ + 1) * 4 > slots_.size() * 3) rebuild(std::max<size_t>(8, (used_ + 1) * 2), keyOf);
        const uint8_t tag = tagOf(h);
        for (size_t p = home(h);; p = next(p)) {
            uint32_t s = slots_[p];
            if (s == kNoRecord) {
                slots_[p] = v;
                tags_[p] = tag;
                ++used_;
                return v;
            }
            if (tags_[p] == tag && keyOf(s) == keyOf(v)) return s;
        }
    }
    // Store v in place of the number its key has now (the key must be stored).
    template <class KeyOf>
    void replace(uint32_t v, KeyOf keyOf) {
        std::string_view key = keyOf(v);
        uint64_t h = hashOf(key);
        size_t p = home(h);
        while (slots_[p] == kNoRecord || tags_[p] != tagOf(h) || keyOf(slots_[p]) != key) p = next(p);
        slots_[p] = v;
    }
    // Take v out, when it is stored (under its key as keyOf gives it now).
    template <class KeyOf>
    void erase(uint32_t v, KeyOf keyOf) {
        if (slots_.empty()) return;
        size_t i = home(hashOf(keyOf(v)));
        for (; slots_[i] != v; i = next(i))
            if (slots_[i] == kNoRecord) return;
        // Backward shift: later members of the run move up unless that puts them before
        // their home slot.
        for (size_t j = next(i); slots_[j] != kNoRecord; j = next(j)) {
            size_t h = home(hashOf(keyOf(slots_[j])));
            if (distance(h, j) >= distance(i, j)) {
                slots_[i] = slots_[j];
                tags_[i] = tags_[j];
                i = j;
            }
        }
        slots_[i] = kNoRecord;
        --used_;
    }
    // Room for n numbers without growing (three quarters full with n).
    template <class KeyOf>
    void reserve(size_t n, KeyOf keyOf) {
        if (n * 4 > slots_.size() * 3) rebuild(n * 4 / 3 + 1, keyOf);
    }
    template <class F>
    void forEach(F f) const {
        for (uint32_t v : slots_)
            if (v != kNoRecord) f(v);
    }
    size_t size() const { return used_; }

private:
    static uint8_t tagOf(uint64_t h) { return static_cast<uint8_t>(h >> 56); }
    // Any table size: the hash's low 32 bits scaled to it.
    size_t home(uint64_t h) const { return static_cast<size_t>(((h & 0xFFFFFFFFu) * slots_.size()) >> 32); }
    size_t next(size_t p) const { return p + 1 == slots_.size() ? 0 : p + 1; }
    size_t distance(size_t from, size_t to) const { return to >= from ? to - from : to + slots_.size() - from; }
    // A table grows to half full, so that it is between half and three quarters full.
    template <class KeyOf>
    void rebuild(size_t slots, KeyOf keyOf) {
        std::vector<uint32_t> old(slots, kNoRecord);
        old.swap(slots_);
        std::vector<uint8_t>(slots_.size()).swap(tags_);
        for (uint32_t v : old) {
            if (v == kNoRecord) continue;
            uint64_t h = hashOf(keyOf(v));
            size_t p = home(h);
            while (slots_[p] != kNoRecord) p = next(p);
            slots_[p] = v;
            tags_[p] = tagOf(h);
        }
    }
    std::vector<uint32_t> slots_;
    std::vector<uint8_t> tags_;
    size_t used_ = 0;
};

// Host names, NUL-terminated, in chunks that never move, named by 32-bit places (chunk
// and offset). Chunks grow from 1 KiB to 64 KiB, so that a small directory costs little.
class NamePool {
public:
    uint32_t add(std::string_view s);
    const char* at(uint32_t place) const { return chunks_[place >> 16].get() + (place & 0xFFFF); }
    struct Mark {
        size_t chunks, used, cap, bytes;
    };
    Mark mark() const { return {chunks_.size(), used_, cap_, bytes_}; }
    void rollback(Mark m);  // forget everything added since the mark
    size_t bytes() const { return bytes_; }  // room taken by the chunks

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t used_ = 0;   // bytes used of the last chunk
    size_t cap_ = 0;    // its size
    size_t bytes_ = 0;  // all chunks' sizes
};

class DirCache {
public:
    // Bring the table up to date from an open directory stream, read to its end.
    // `order` (optional) receives the record of each entry in directory order (entries
    // without a name are left out, a name read twice counts once). Returns 0 or the
    // errno of a failed read.
    int refresh(DIR* d, std::vector<uint32_t>* order);
    // The directory order of the latest read, when the table is fresh (below): a listing
    // of an unchanged directory needs no new read. The order is lent to the caller (as
    // is the one refresh gives): the table keeps none until it is given back, which a
    // search does when it ends, and which counts only while no read came since `gen`.
    bool orderOfLastRead(const struct stat& st, std::vector<uint32_t>& order);
    void giveBackOrder(std::vector<uint32_t>&& order, uint32_t gen);
    uint32_t generation() const { return gen_; }

    const NameRec* byDos(std::string_view dos) const;
    const NameRec* byHost(std::string_view host) const;
    const NameRec& at(uint32_t i) const { return recs_[i]; }
    // The host name of a record ("" for a tomb); valid until the next forget().
    std::string_view host(const NameRec& r) const { return {hostC(r), r.hostLen_}; }
    const char* hostC(const NameRec& r) const { return r.tomb() ? "" : pool_.at(r.hostAt_); }
    // Seen by the latest refresh (or made by this layer since), and not removed since.
    bool present(const NameRec& r) const { return r.seen_ == gen_ && !r.gone_ && !r.tomb(); }

    // Make room for a new entry under the name `dos` the user typed; its host name is
    // `dos` in lower case. Fails (DosError) when the name is taken: by a present entry,
    // by a generated alias, or because a present entry already has that host name.
    int claimTyped(std::string_view dos, std::string& host);
    // The entry claimed above now exists.
    void pinTyped(const std::string& host, const std::string& dos);
    // This layer removed or moved away the entry of that host name.
    void gone(std::string_view host);
    // This layer added an entry the table does not know: read again on the next miss.
    void touched() { dirty_ = true; }

    // Freshness: the directory as last read (its modification and change times). A miss
    // in a table that is fresh needs no new read, nor does a listing. A directory
    // changed within the last seconds of its read is never taken as fresh (its time
    // stamps may not show a change that followed).
    void noteRead(const struct stat& st, int64_t nowNs);
    bool fresh(const struct stat& st) const;

    // A shown listing holds the generation of the latest read: hold() returns it, and
    // it is given back through unhold().
    uint32_t hold() {
        held_.push_back(gen_);
        return gen_;
    }
    void unhold(uint32_t gen);
    // Searches in progress hold record numbers: forget() waits until none is open.
    void searchBegun() { ++searches_; }
    void searchEnded() { --searches_; }
    // Forget the records no held listing can show whose entries are gone, when they make
    // up an eighth of the table or more. Renumbers the records (`order` alike); no
    // record pointer or number taken before stays valid. Returns how many went.
    size_t forget(std::vector<uint32_t>* order);
    // Whether any entry was present at the latest read (or made since).
    bool anyPresent() const;
    // The names with kCopyTempPrefix the latest read saw, less those removed since.
    std::vector<std::string>& copyTemps() { return copyTemps_; }

    size_t size() const { return recs_.size(); }
    size_t poolBytes() const { return pool_.bytes(); }

private:
    // Read the directory to its end into the table and lastOrder_; 0 or the errno of a
    // failed read.
    int read(DIR* d);
    void lendOrder(std::vector<uint32_t>& order);
    // Name the records made by the latest read; returns how many stay unnamed.
    size_t assign(const std::vector<uint32_t>& fresh);
    // Not in either index yet, no DOS name.
    uint32_t newRecord(std::string_view host);
    void bind(uint32_t i, std::string_view dos, bool generated);  // into the DOS index
    void release(uint32_t i);    // forget an own name whose entry has gone: names nothing
    void tombstone(uint32_t i);  // keep the alias reserved, bound to nothing
    // Not present, and naming nothing or last seen before every held listing.
    bool forgettable(const NameRec& r) const;
    static void setDos(NameRec& r, std::string_view dos);

    auto hostKey() const {
        return [this](uint32_t i) { return host(recs_[i]); };
    }
    auto dosKey() const {
        return [this](uint32_t i) { return recs_[i].dos(); };
    }

    std::deque<NameRec> recs_;   // stable addresses until forget(): callers hold pointers
    std::vector<uint32_t> lastOrder_;  // the present entries in the order of the latest read
    bool haveOrder_ = false;           // lastOrder_ is here (not lent, not yet read)
    NamePool pool_;
    IndexTable dos_, host_;
    uint32_t gen_ = 1;
    std::vector<uint32_t> held_;  // generations of the held listings, one per hold
    std::vector<std::string> copyTemps_;
    int searches_ = 0;
    bool dirty_ = true;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int64_t mtimeNs_ = 0;
    int64_t ctimeNs_ = 0;  // a time stamp set back (as archivers do) still changes this
    bool racy_ = true;
};

} // namespace vd::dosdir
