// Stats of directory entries, one at a time or many at once. The kernel's look-up of
// an entry's inode is most of what listing a large directory costs, and it runs in
// parallel on several processors.
#include "platform/internal/dos_statahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace vd::dosinternal {

namespace {

constexpr unsigned kMostThreads = 4;  // the caller's and three more: a disk gains little beyond
constexpr size_t kBatch = 128;        // entries a thread takes at a time
constexpr size_t kHelperStack = size_t(256) << 10;

} // namespace

void statEntry(int dirFd, const char* name, EntryStat& out) {
    struct stat st {};
    int rc = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW);
    out.link = rc == 0 && S_ISLNK(st.st_mode);
    out.mtime = rc == 0 ? st.st_mtime : 0;  // a broken link keeps its own time
    if (out.link) rc = fstatat(dirFd, name, &st, 0);
    out.err = static_cast<int16_t>(rc == 0 ? 0 : errno);
    out.mode = rc == 0 ? st.st_mode : 0;
    out.size = rc == 0 ? st.st_size : 0;
    if (rc == 0) out.mtime = st.st_mtime;
}

unsigned statHelpers() {
    unsigned n = std::thread::hardware_concurrency();
    return n <= 1 ? 0 : std::min(n, kMostThreads) - 1;
}

namespace {

struct Run {
    int dirFd;
    const std::vector<const char*>& names;
    std::vector<EntryStat>& out;
    std::atomic<size_t> next{0};
};

void work(Run& r) {
    for (;;) {
        size_t from = r.next.fetch_add(kBatch, std::memory_order_relaxed);
        if (from >= r.names.size()) return;
        size_t to = std::min(r.names.size(), from + kBatch);
        for (size_t k = from; k < to; ++k)
            if (r.names[k]) statEntry(r.dirFd, r.names[k], r.out[k]);
    }
}

void* helper(void* run) {
    work(*static_cast<Run*>(run));
    return nullptr;
}

} // namespace

void statRun(int dirFd, const std::vector<const char*>& names, std::vector<EntryStat>& out, unsigned helpers) {
    out.assign(names.size(), EntryStat{});
    Run run{dirFd, names, out};
    pthread_t threads[kMostThreads];
    unsigned started = 0;
    if (helpers > 0) {
        // Signals stay with the caller's thread: the helpers start with every one blocked.
        sigset_t all, saved;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved);
        // A thread that cannot be had leaves the work to fewer.
        // A helper needs little stack: a small one keeps the memory a listing takes small.
        pthread_attr_t attr;
        bool small = pthread_attr_init(&attr) == 0;
        if (small && pthread_attr_setstacksize(&attr, kHelperStack) != 0) {
            pthread_attr_destroy(&attr);
            small = false;
        }
        while (started < std::min(helpers, kMostThreads - 1) &&
               pthread_create(&threads[started], small ? &attr : nullptr, helper, &run) == 0)
            ++started;
        if (small) pthread_attr_destroy(&attr);
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    work(run);
    for (unsigned t = 0; t < started; ++t) pthread_join(threads[t], nullptr);
}

} // namespace vd::dosinternal
