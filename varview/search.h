// Searching the file for a text, in either direction, in chunks that overlap by the
// text's length so that a match across chunk (and block) boundaries is found.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "varview/source.h"

namespace vd::varview {

constexpr uint64_t kNoMatch = UINT64_MAX;

struct Pattern {
    std::string bytes;
    bool foldCase = false;  // ASCII letters match in either case
};

// A text typed without capitals matches in either case; one with a capital exactly.
Pattern makePattern(std::string typed);

// Matches in `text`: [start, end) byte ranges, appended in order, not overlapping.
void findAll(std::string_view text, const Pattern& p, std::vector<std::pair<size_t, size_t>>& out);

// The first match starting at or after `from`, or the last starting before `before`;
// kNoMatch when there is none or `keepGoing` (asked between chunks) said stop.
uint64_t findForward(FileSource& src, const Pattern& p, uint64_t from, const std::function<bool()>& keepGoing = {});
uint64_t findBackward(FileSource& src, const Pattern& p, uint64_t before, const std::function<bool()>& keepGoing = {});

// Chunk size of the search (a test hook makes it small).
constexpr size_t kSearchChunk = size_t(1) << 20;
uint64_t findForwardIn(FileSource& src, const Pattern& p, uint64_t from, size_t chunk,
                       const std::function<bool()>& keepGoing);
uint64_t findBackwardIn(FileSource& src, const Pattern& p, uint64_t before, size_t chunk,
                        const std::function<bool()>& keepGoing);

}  // namespace vd::varview
