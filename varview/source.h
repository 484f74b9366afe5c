// The file being viewed, read through a small cache of fixed-size blocks: whatever the
// file's size, only the blocks last looked at are held, so memory stays bounded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vd::varview {

class FileSource {
public:
    static constexpr size_t kBlockSize = size_t(64) << 10;
    static constexpr size_t kCachedBlocks = 64;  // 4 MiB at most

    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    // Opens `path` read-only. Only a regular file is taken: the open does not wait (a
    // FIFO or a device never blocks it) and anything else is refused. False with the
    // reason in `why`.
    bool open(const std::string& path, std::string& why);

    uint64_t size() const { return size_; }
    // Takes the file's size again; true when it changed (the cache is dropped then, so
    // that no block shows bytes the file no longer holds).
    bool refresh();

    // Block `index` as far as the file holds it (shorter at the end, empty past it or
    // when it cannot be read). Valid until the next call.
    std::string_view block(uint64_t index);
    // Copies the bytes [offset, offset + len) as far as they can be read; returns how many.
    size_t read(uint64_t offset, char* out, size_t len) const;
    // The bytes [begin, end) appended to `out`, read through the cache.
    void bytes(uint64_t begin, uint64_t end, std::string& out);

    // Bytes held by the cache (for the tests of bounded memory).
    size_t cachedBytes() const;

private:
    struct Block {
        uint64_t index = 0;
        uint64_t used = 0;  // the use counter when last looked at
        std::string data;
    };
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t clock_ = 0;
    std::vector<Block> blocks_;
};

}  // namespace vd::varview
