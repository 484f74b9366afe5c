/*
 * Finds a byte pattern in a file by reading it in chunks and running one in-memory search over
 * each. The forward and backward loops turn an index in the buffer into a file offset by adding
 * the chunk's start. They read into a buffer of their own, past the block cache, so a long search
 * pushes out no cached block. An empty pattern matches nothing on any path.
 */
#include "varview/search.h"

#include <algorithm>
#include <functional>

namespace vd::varview {

namespace {

// Only ASCII capitals change; bytes from 0x80 up pass through, so multi-byte characters have to
// match exactly.
unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The hash has to fold just as the equality does: if 'A' and 'a' hashed apart, the searcher would
// take a wrong skip and step over matches.
struct FoldHash {
    size_t operator()(char c) const { return fold(static_cast<unsigned char>(c)); }
};
struct FoldEqual {
    bool operator()(char a, char b) const {
        return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
    }
};

// The first match in text[from, end), as an index; npos when none.
size_t firstIn(std::string_view text, size_t from, const Pattern& p) {
    if (p.bytes.empty() || from >= text.size()) return std::string_view::npos;
    const char* end = text.data() + text.size();
    const char* at;
    if (p.foldCase) {
        std::boyer_moore_horspool_searcher s(p.bytes.begin(), p.bytes.end(), FoldHash{}, FoldEqual{});
        at = std::search(text.data() + from, end, s);
    } else {
        std::boyer_moore_horspool_searcher s(p.bytes.begin(), p.bytes.end());
        at = std::search(text.data() + from, end, s);
    }
    // The empty pattern was turned away above, so reaching the end can only mean that nothing was
    // found.
    return at == end ? std::string_view::npos : static_cast<size_t>(at - text.data());
}

}  // namespace

Pattern makePattern(std::string typed) {
    // Looked at before `typed` is moved from in the return.
    const bool capital = std::any_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return {std::move(typed), !capital};
}

void findAll(std::string_view text, const Pattern& p, std::vector<std::pair<size_t, size_t>>& out) {
    // Going on behind the whole match keeps the ranges apart: "aa" in "aaaa" gives [0, 2) and [2,
    // 4).
    for (size_t at = firstIn(text, 0, p); at != std::string_view::npos; at = firstIn(text, at + p.bytes.size(), p))
        out.emplace_back(at, at + p.bytes.size());
}

uint64_t findForwardIn(FileSource& src, const Pattern& p, uint64_t from, size_t chunk,
                       const std::function<bool()>& keepGoing) {
    const size_t m = p.bytes.size();
    if (m == 0) return kNoMatch;
    // With a chunk of 8 and a pattern of 3 the buffer takes 10 bytes: a match starting at the
    // chunk's last byte, 7, needs bytes 7 to 9.
    std::string buf(chunk + m - 1, '\0');
    for (uint64_t pos = from; pos < src.size(); pos += chunk) {
        const size_t n = src.read(pos, buf.data(), buf.size());
        const size_t at = firstIn(std::string_view(buf.data(), n), 0, p);
        if (at != std::string_view::npos) return pos + at;
        // After a short read fewer than m - 1 bytes lie past this chunk, too few for another
        // match.
        if (n < buf.size() || (keepGoing && !keepGoing())) break;
    }
    return kNoMatch;
}

uint64_t findBackwardIn(FileSource& src, const Pattern& p, uint64_t before, size_t chunk,
                        const std::function<bool()>& keepGoing) {
    const size_t m = p.bytes.size();
    if (m == 0) return kNoMatch;
    std::string buf(chunk + m - 1, '\0');
    // Matches start in [start, before): their bytes lie in [start, before + m - 1).
    while (before > 0) {
        const uint64_t start = before > chunk ? before - chunk : 0;
        const size_t n = src.read(start, buf.data(), static_cast<size_t>(before - start) + m - 1);
        const std::string_view text(buf.data(), n);
        size_t last = std::string_view::npos;
        // Steps by one byte, not by the match, since the last match may overlap an earlier one:
        // for "aa" in "aaa" with `before` 2 the answer is 1, not 0.
        for (size_t at = firstIn(text, 0, p); at != std::string_view::npos && start + at < before;
             at = firstIn(text, at + 1, p))
            last = at;
        if (last != std::string_view::npos) return start + last;
        before = start;
        if (before > 0 && keepGoing && !keepGoing()) break;
    }
    return kNoMatch;
}

uint64_t findForward(FileSource& src, const Pattern& p, uint64_t from, const std::function<bool()>& keepGoing) {
    return findForwardIn(src, p, from, kSearchChunk, keepGoing);
}

uint64_t findBackward(FileSource& src, const Pattern& p, uint64_t before, const std::function<bool()>& keepGoing) {
    return findBackwardIn(src, p, before, kSearchChunk, keepGoing);
}

}  // namespace vd::varview
