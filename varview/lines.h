// Lines of the file, found where they are needed: a line ends after a line feed, and a
// block of the source without any line feed ends a line at its end, so that a file of
// one endless line still falls into lines of bounded length. Both directions look at no
// more than two blocks, so the line before the end of a file of any size is found at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "varview/source.h"

namespace vd::varview {

// The start of the line that holds `pos` (pos <= size).
uint64_t lineStart(FileSource& src, uint64_t pos);
// The start of the line after the one starting at `start`; the size when it is the last.
uint64_t nextLineStart(FileSource& src, uint64_t start);
// The start of the last line (0 for an empty file). A final line feed ends the last line,
// it does not begin another.
uint64_t lastLineStart(FileSource& src);
// The text of the line starting at `start`, without its line end (LF or CR LF).
std::string lineText(FileSource& src, uint64_t start);

// Line numbers, counted lazily from the start in steps of kCheckpoint bytes, with one
// count kept per step (a few bytes per megabyte of file).
class LineIndex {
public:
    static constexpr uint64_t kCheckpoint = uint64_t(16) * FileSource::kBlockSize;

    // Counts one more step; false when everything the file holds is counted.
    bool countStep(FileSource& src);
    // The file changed size: counts past its end are forgotten.
    void truncate(uint64_t size);
    // The number (from 1) of the line starting at `start`; 0 when not counted that far.
    uint64_t numberAt(FileSource& src, uint64_t start) const;
    // The start of line `number` (from 1), counting on as far as needed while `keepGoing`
    // says so; the last line's start for a number past the end. False when stopped.
    bool startOf(FileSource& src, uint64_t number, uint64_t& start, const std::function<bool()>& keepGoing);
    // Bytes counted so far.
    uint64_t counted() const { return (breaks_.size() - 1) * kCheckpoint; }

private:
    // Line starts after 0 in (from, to], from a multiple of the block size.
    static uint64_t breaksIn(FileSource& src, uint64_t from, uint64_t to);
    std::vector<uint64_t> breaks_{0};  // line starts after 0 up to each step's end
};

}  // namespace vd::varview
