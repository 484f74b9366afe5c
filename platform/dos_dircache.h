// The DOS names of one host directory, kept for the life of the Dos object.
//
// Every name the table has handed out is bound to its host name for good: a record is
// never given another DOS name, and a generated alias is never given to another host
// name, even after its entry has gone (it then names nothing). So a stale table can at
// worst miss an entry, never make a name reach a different one.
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

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vd::dosdir {

struct NameRec {
    std::string host;        // "" once the record is a tombstone: its alias stays reserved
    std::string dos;
    uint64_t group = 0;      // generated aliases: key of base cut to 6 and extension
    uint32_t seen = 0;       // generation that last saw the entry; 0 = gone
    bool generated = false;  // an alias (not the host name's own 8.3 form)
};

constexpr uint32_t kNoRecord = UINT32_MAX;

class DirCache {
public:
    // Bring the table up to date from an open directory stream, read to its end.
    // `order` (optional) receives the record of each entry in directory order (entries
    // without a name are left out). Returns 0 or the errno of a failed read.
    int refresh(DIR* d, std::vector<uint32_t>* order);

    const NameRec* byDos(std::string_view dos) const;
    const NameRec* byHost(std::string_view host) const;
    const NameRec& at(uint32_t i) const { return recs_[i]; }
    // Seen by the latest refresh (or made by this layer since).
    bool present(const NameRec& r) const { return r.seen == gen_ && !r.host.empty(); }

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

    // Freshness: the directory as last read. A miss in a table that is fresh needs no
    // new read. A directory changed within the last seconds of its read is never
    // taken as fresh (its time stamp may not show a change that followed).
    void noteRead(const struct stat& st, int64_t nowNs);
    bool fresh(const struct stat& st) const;

    size_t size() const { return recs_.size(); }

private:
    struct Fresh {
        std::string host;
        uint32_t slot;       // position in the order
        uint32_t rec = kNoRecord;
    };
    void assign(std::vector<Fresh>& fresh);
    uint32_t add(std::string host, std::string dos, bool generated, uint64_t group);
    void release(uint32_t i);    // forget an own name whose entry has gone
    void tombstone(uint32_t i);  // keep the alias reserved, bound to nothing

    std::deque<NameRec> recs_;   // stable addresses: the maps hold views into them
    std::unordered_map<std::string_view, uint32_t> dos_, host_;
    uint32_t gen_ = 1;
    bool dirty_ = true;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int64_t mtimeNs_ = 0;
    bool racy_ = true;
};

} // namespace vd::dosdir
