// The DOS stand-in: what a directory search needs of an entry's stat, taken one entry at
// a time or, for a long run of entries, by several threads at once.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace vd::dosinternal {

struct EntryStat {
    int16_t err = -1;   // 0 found; else the errno of the stat that failed; -1 not taken
    bool link = false;  // a symbolic link (the fields describe what it points to)
    mode_t mode = 0;
    off_t size = 0;
    time_t mtime = 0;
};

// The entry `name` of the open directory `dirFd`: the entry itself first, and only a link
// takes a second look, at what it points to.
void statEntry(int dirFd, const char* name, EntryStat& out);

// Threads worth using beside the caller's for a run of stats (0 on a single processor).
unsigned statHelpers();

// Stats names[k] into out[k] for every non-null name, with `helpers` threads beside the
// calling one; every thread is joined before it returns. The threads take no signals.
void statRun(int dirFd, const std::vector<const char*>& names, std::vector<EntryStat>& out, unsigned helpers);

} // namespace vd::dosinternal
