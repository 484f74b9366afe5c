// The DOS stand-in: the files of one directory of a tree delete removed by a few threads
// at once. Removing a file waits on the file system's journal far longer than it takes
// the CPU; removals side by side overlap those waits.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_tree.h"
#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

namespace {

constexpr unsigned kMostRemovers = 3;

} // namespace

size_t Dos::removeFilesIn(const TreeDir& dir, const std::vector<const TreeEntry*>& files, std::vector<char>& removed) {
    removed.assign(files.size(), 0);
    if (faults_ || dir.fd_ < 0 || files.empty()) return 0;
    impl_->sweepTree(dir);
    const int fd = dir.stream_ ? dirfd(dir.stream_) : dir.fd_;
    size_t dealt = workAtOnce(
        files.size(), kMostRemovers,
        [&](size_t k, char*) {
            const TreeEntry& e = *files[k];
            // unlinkat without AT_REMOVEDIR never removes a directory, whatever stands
            // there now; one gone meanwhile is as good as removed.
            removed[k] = !removalRefused(e) && (::unlinkat(fd, e.host.c_str(), 0) == 0 || errno == ENOENT);
            return removed[k] != 0;
        },
        0, [] { return false; });
    std::shared_ptr<DirCache> table = impl_->tableOf(dir);
    for (size_t k = 0; k < dealt; ++k)
        if (removed[k]) table->gone(files[k]->host);
    return dealt;
}

} // namespace vd
