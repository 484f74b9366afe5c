/*
 * Serves the bytes of one open regular file by offset. block() and bytes() go through a cache that
 * gives up its least recently used block, while read() goes straight to the descriptor and leaves
 * the cache alone. All reads are bounded by size_, which changes only in open() and refresh();
 * both empty the cache then, because a block cached at the old end would stay short after the file
 * grew.
 */
#include "varview/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vd::varview {

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileSource::open(const std::string& path, std::string& why) {
    // Anything but a regular file is refused before it is opened: opening some devices
    // does something (a tape rewinds).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        return false;
    }
    // Non-blocking, so that a FIFO put in its place meanwhile cannot hang the open; the
    // flag means nothing for a regular file. What was opened is looked at again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        ::close(fd);
        return false;
    }
    // The earlier file is closed only now, so a failed open leaves it in use with its size and
    // cache.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    blocks_.clear();
    return true;
}

bool FileSource::refresh() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    const uint64_t now = static_cast<uint64_t>(st.st_size);
    if (now == size_) return false;
    size_ = now;
    blocks_.clear();
    return true;
}

size_t FileSource::read(uint64_t offset, char* out, size_t len) const {
    if (offset >= size_) return 0;
    // Compared as a difference, which cannot wrap after the test above, whereas offset + len
    // could.
    if (len > size_ - offset) len = static_cast<size_t>(size_ - offset);
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd_, out + done, len - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shrunk meanwhile, or unreadable: what was read counts
        done += static_cast<size_t>(n);
    }
    return done;
}

// A hit only renews the block's use count. A miss fills a new slot or overwrites an old one;
// adding a slot may also move the others, which is why a view returned earlier must not be kept.
std::string_view FileSource::block(uint64_t index) {
    ++clock_;
    for (Block& b : blocks_)
        if (b.index == index) {
            b.used = clock_;
            return b.data;
        }
    Block* slot = nullptr;
    if (blocks_.size() < kCachedBlocks) {
        slot = &blocks_.emplace_back();
    } else {
        // The cache is full: the smallest use count marks the block that has gone unused the
        // longest.
        slot = &blocks_[0];
        for (Block& b : blocks_)
            if (b.used < slot->used) slot = &b;
    }
    slot->index = index;
    slot->used = clock_;
    // Makes room for a full block first, then cuts the string to what was read. At the end of the
    // file, or on a read error, it becomes shorter or empty.
    slot->data.resize(kBlockSize);
    slot->data.resize(read(index * kBlockSize, slot->data.data(), kBlockSize));
    return slot->data;
}

void FileSource::bytes(uint64_t begin, uint64_t end, std::string& out) {
    // Takes one block's share per turn: [65530, 65540) is 6 bytes from block 0 and 4 from block 1.
    while (begin < end) {
        const uint64_t index = begin / kBlockSize;
        const std::string_view b = block(index);
        const uint64_t at = begin - index * kBlockSize;
        // The block ends before `begin`, so no more can be had; without this return the loop would
        // take 0 bytes for ever.
        if (at >= b.size()) return;
        const uint64_t take = std::min<uint64_t>(b.size() - at, end - begin);
        out.append(b.data() + at, static_cast<size_t>(take));
        begin += take;
    }
}

size_t FileSource::cachedBytes() const {
    size_t n = 0;
    for (const Block& b : blocks_) n += b.data.capacity();
    return n;
}

}  // namespace vd::varview
