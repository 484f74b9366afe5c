#include "varview/lines.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vd::varview {

namespace {

constexpr uint64_t kBlock = FileSource::kBlockSize;

// The last line feed in [from, to) of a block's bytes, as an index; -1 when none.
int64_t lastFeed(std::string_view b, size_t from, size_t to) {
    if (to > b.size()) to = b.size();
    if (from >= to) return -1;
    const void* p = ::memrchr(b.data() + from, '\n', to - from);
    return p ? static_cast<const char*>(p) - b.data() : -1;
}

bool hasFeed(std::string_view b) { return std::memchr(b.data(), '\n', b.size()) != nullptr; }

size_t countFeeds(const char* p, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += p[i] == '\n';
    return count;
}

}  // namespace

uint64_t lineStart(FileSource& src, uint64_t pos) {
    if (pos > src.size()) pos = src.size();
    const uint64_t index = pos / kBlock;
    const uint64_t base = index * kBlock;
    const int64_t here = lastFeed(src.block(index), 0, static_cast<size_t>(pos - base));
    if (here >= 0) return base + static_cast<uint64_t>(here) + 1;
    if (index == 0) return 0;
    const std::string_view before = src.block(index - 1);
    const int64_t prev = lastFeed(before, 0, before.size());
    // A block without a line feed ends a line at its end.
    return prev >= 0 ? base - kBlock + static_cast<uint64_t>(prev) + 1 : base;
}

uint64_t nextLineStart(FileSource& src, uint64_t start) {
    const uint64_t size = src.size();
    for (uint64_t index = start / kBlock;; ++index) {
        const std::string_view b = src.block(index);
        const uint64_t base = index * kBlock;
        const size_t from = start > base ? static_cast<size_t>(start - base) : 0;
        if (from < b.size()) {
            if (const void* p = std::memchr(b.data() + from, '\n', b.size() - from))
                return base + static_cast<uint64_t>(static_cast<const char*>(p) - b.data()) + 1;
        }
        if (b.size() < kBlock || base + b.size() >= size) return size;
        if (!hasFeed(b)) return base + kBlock;
    }
}

uint64_t lastLineStart(FileSource& src) {
    const uint64_t size = src.size();
    return size == 0 ? 0 : lineStart(src, size - 1);
}

std::string lineText(FileSource& src, uint64_t start) {
    std::string text;
    src.bytes(start, nextLineStart(src, start), text);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

uint64_t LineIndex::breaksIn(FileSource& src, uint64_t from, uint64_t to) {
    if (from >= to) return 0;
    // Read past the cache: counting a whole file must not push out what is on screen.
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    char* b = buffer.get();
    const uint64_t size = src.size();
    uint64_t count = 0;
    for (uint64_t base = from; base < to; base += kBlock) {
        const size_t len = src.read(base, b, kBlock);
        if (len == 0) break;
        const size_t upto = static_cast<size_t>(std::min<uint64_t>(len, to - base));
        const size_t feeds = countFeeds(b, upto);
        count += feeds;
        // A line feed that ends the file starts no line.
        if (base + upto == size && b[upto - 1] == '\n') --count;
        // A full block without a line feed ends a line, unless the file ends there too.
        if (len == kBlock && base + kBlock <= to && base + kBlock < size && feeds == 0) ++count;
    }
    return count;
}

bool LineIndex::countStep(FileSource& src) {
    // Only steps that end inside the file: what they counted stays true as the file grows.
    const uint64_t from = counted();
    if (from + kCheckpoint >= src.size()) return false;
    breaks_.push_back(breaks_.back() + breaksIn(src, from, from + kCheckpoint));
    return true;
}

void LineIndex::truncate(uint64_t size) {
    while (breaks_.size() > 1 && counted() >= size) breaks_.pop_back();
}

uint64_t LineIndex::numberAt(FileSource& src, uint64_t start) const {
    const uint64_t step = start / kCheckpoint;
    if (step >= breaks_.size()) return 0;
    return 1 + breaks_[step] + breaksIn(src, step * kCheckpoint, start);
}

bool LineIndex::startOf(FileSource& src, uint64_t number, uint64_t& start, const std::function<bool()>& keepGoing) {
    const uint64_t wanted = number > 0 ? number - 1 : 0;  // line starts after 0 up to the line's
    while (breaks_.back() < wanted && countStep(src))
        if (keepGoing && !keepGoing()) return false;
    // The last step with no more starts than wanted; the line holding its end has as many.
    const size_t step = static_cast<size_t>(std::upper_bound(breaks_.begin(), breaks_.end(), wanted) - breaks_.begin()) - 1;
    uint64_t pos = lineStart(src, step * kCheckpoint);
    uint64_t have = breaks_[step];
    const uint64_t last = lastLineStart(src);
    while (have < wanted && pos < last) {
        pos = nextLineStart(src, pos);
        ++have;
    }
    start = pos;
    return true;
}

}  // namespace vd::varview
