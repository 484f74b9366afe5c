// The viewer's file: lines found in both directions (also in lines longer than a block
// and at the end of a huge sparse file), line numbers, and search across chunk ends.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "varview/lines.h"
#include "varview/search.h"
#include "varview/source.h"

namespace vd::varview {
namespace {

// Checks how the viewer finds lines, numbers them and searches, against answers worked out another
// way: lists of offsets, the same walk in the other direction, and plain string searches. A line
// ends at a line feed or, failing that, at the end of a block, which lets a line start be found
// from any position without reading back to the beginning. Numbers do need counting from the
// beginning, so LineIndex keeps that apart from finding lines.
constexpr uint64_t kBlock = FileSource::kBlockSize;

// Members are destroyed in reverse order, so the source goes before the directory that holds its
// file. A constructor cannot use ASSERT, which returns from the function; a failed open is
// therefore recorded and the test runs on.
struct Opened {
    test::TempDir dir{"varview"};
    FileSource src;
    std::string path;
    explicit Opened(const std::string& content) {
        path = dir.write("f", content);
        std::string why;
        if (!src.open(path, why)) ADD_FAILURE() << why;
    }
};

// Offset 0 is a start even in an empty file. The walk stops once the next start reaches the size,
// so a line feed at the very end opens no further line: "a\n" gives {0}.
std::vector<uint64_t> forwardStarts(FileSource& src) {
    std::vector<uint64_t> starts{0};
    for (uint64_t p = 0; (p = nextLineStart(src, p)) < src.size();) starts.push_back(p);
    return starts;
}

// The byte before a line's start belongs to the line before it, so asking for that byte's line
// goes one line back. The loop ends at 0, before the subtraction could wrap round.
std::vector<uint64_t> backwardStarts(FileSource& src) {
    std::vector<uint64_t> starts{lastLineStart(src)};
    while (starts.front() > 0) starts.insert(starts.begin(), lineStart(src, starts.front() - 1));
    return starts;
}

TEST(VarviewFile, LinesForwardAndBackwardAgree) {
    // Three full blocks and 100 bytes more: pieces start at 0 and at one, two and three blocks.
    // The last piece is 100 letters and the line feed, so what follows starts 101 bytes after the
    // third block.
    const std::string longLine(3 * kBlock + 100, 'x');
    struct Case {
        std::string content;
        std::vector<uint64_t> starts;  // empty: only that both directions agree
    } cases[] = {
        {"", {0}},
        {"a", {0}},
        {"a\n", {0}},
        {"a\nb", {0, 2}},
        {"a\n\nb\n", {0, 2, 3}},
        {"one\r\ntwo\r\n", {0, 5}},
        // A line without line feeds ends at each block's end.
        {longLine + "\nend\n", {0, kBlock, 2 * kBlock, 3 * kBlock, 3 * kBlock + 101}},
        {"head\n" + longLine, {}},
        {std::string(kBlock - 1, 'y') + "\n" + longLine + "\n" + std::string(kBlock, 'z'), {}},
    };
    for (const Case& c : cases) {
        Opened f(c.content);
        const std::vector<uint64_t> fwd = forwardStarts(f.src);
        EXPECT_EQ(fwd, backwardStarts(f.src)) << c.content.size();
        if (!c.starts.empty()) { EXPECT_EQ(fwd, c.starts) << c.content.substr(0, 20); }
        // Every position belongs to the line that starts at or before it.
        for (uint64_t p = 0; p < f.src.size(); p += 997) {
            const uint64_t s = lineStart(f.src, p);
            EXPECT_TRUE(std::binary_search(fwd.begin(), fwd.end(), s)) << p;
            // Catches a start that is real but a line too early: its next start would not lie past
            // p.
            EXPECT_GT(nextLineStart(f.src, s), p);
        }
    }
    Opened crlf("one\r\ntwo");
    // The carriage return before the line feed is not part of the text, though it counts in the
    // offsets: the second line starts at 5.
    EXPECT_EQ(lineText(crlf.src, 0), "one");
    EXPECT_EQ(lineText(crlf.src, 5), "two");
}

TEST(VarviewFile, EndOfAHugeSparseFileAtOnce) {
    test::TempDir dir("varview");
    const std::string path = dir.at("huge");
    const uint64_t size = uint64_t(10) << 30;
    // The leading line feed ends the run of zeros, so that "next to last" starts a line of its
    // own.
    const std::string tail = "\nnext to last\nthe last line\n";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << "a sparse file of 10 GiB in /tmp";
        // Written to end exactly at the size set above: the 28 bytes of the tail replace zeros and
        // the file does not grow.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    FileSource src;
    std::string why;
    ASSERT_TRUE(src.open(path, why)) << why;
    // The last line is 14 bytes with its line feed, so this is size - 14, and last - 1 is the line
    // feed that ends the line before.
    const uint64_t last = lastLineStart(src);
    EXPECT_EQ(lineText(src, last), "the last line");
    const uint64_t before = lineStart(src, last - 1);
    EXPECT_EQ(lineText(src, before), "next to last");
    // The zeros before it are lines of a block each; nothing of the file was counted.
    EXPECT_EQ(lineStart(src, before - 1) % kBlock, 0u);
    EXPECT_LE(src.cachedBytes(), FileSource::kCachedBlocks * kBlock);
    LineIndex index;
    // Numbers start at 1, so 0 means not known. Asking must not set off a count of the 10 GiB
    // either, as the next check shows.
    EXPECT_EQ(index.numberAt(src, last), 0u);
    EXPECT_EQ(index.counted(), 0u);
}

TEST(VarviewFile, LineNumbersBothWays) {
    std::string content;
    const int lines = 300000;  // about 3 MiB: several counting steps
    for (int i = 1; i <= lines; ++i) content += "line " + std::to_string(i) + "\n";
    Opened f(content);
    LineIndex index;
    for (uint64_t n : {1, 2, 99999, 150000, 299999, 300000}) {
        uint64_t start = 0;
        ASSERT_TRUE(index.startOf(f.src, n, start, {}));
        EXPECT_EQ(lineText(f.src, start), "line " + std::to_string(n));
        // The number is known here because startOf has just counted this far.
        EXPECT_EQ(index.numberAt(f.src, start), n);
    }
    uint64_t start = 0;
    // A number past the end still succeeds and gives the start of the last line.
    ASSERT_TRUE(index.startOf(f.src, 999999, start, {}));
    EXPECT_EQ(start, lastLineStart(f.src));
    // Counts past a smaller end are forgotten.
    index.truncate(LineIndex::kCheckpoint + 5);
    EXPECT_LE(index.counted(), LineIndex::kCheckpoint);
}

// The answer to compare with: a match may start at `from` itself. npos is turned into kNoMatch
// explicitly, so the two need not be the same value.
uint64_t naiveForward(const std::string& s, const std::string& p, uint64_t from) {
    const size_t at = s.find(p, from);
    return at == std::string::npos ? kNoMatch : at;
}

// A match must start before `before`, while rfind also accepts one at its position, hence the - 1.
// For 0 that would wrap round and search the whole string, so it is answered first.
uint64_t naiveBackward(const std::string& s, const std::string& p, uint64_t before) {
    if (before == 0) return kNoMatch;
    const size_t at = s.rfind(p, before - 1);
    return at == std::string::npos ? kNoMatch : at;
}

TEST(VarviewFile, SearchBothWaysAcrossChunkEnds) {
    std::string content;
    for (int i = 0; i < 400; ++i) content += (i % 7 == 0 ? "needle " : "hay ") + std::to_string(i) + " ";
    Opened f(content);
    const Pattern p = makePattern("needle");
    // A chunk of 3 is shorter than the six letters of the pattern and one of 7 barely longer, so
    // matches have to be found across chunk ends.
    for (size_t chunk : {size_t(3), size_t(7), size_t(64), kSearchChunk}) {
        for (uint64_t at = 0; at <= content.size(); at += 13) {
            EXPECT_EQ(findForwardIn(f.src, p, at, chunk, {}), naiveForward(content, "needle", at)) << chunk << " " << at;
            EXPECT_EQ(findBackwardIn(f.src, p, at, chunk, {}), naiveBackward(content, "needle", at)) << chunk << " " << at;
        }
    }
    EXPECT_EQ(findForward(f.src, makePattern("NEEDLE"), 0), kNoMatch);  // a capital: exact case
    EXPECT_EQ(findForward(f.src, makePattern("nEEDLE"), 0), kNoMatch);
    EXPECT_EQ(findForward(f.src, makePattern("hay 1"), 0), content.find("hay 1"));
    // The words start at 0, 8 and 16. From 1 on, "hay" in any case finds HAY at 8; backward from
    // the end, the exact "Hay" passes over 16 and 8 and finds 0.
    Opened mixed("Hay and HAY and hay");
    EXPECT_EQ(findForward(mixed.src, makePattern("hay"), 1), 8u);      // no capital: any case
    EXPECT_EQ(findBackward(mixed.src, makePattern("Hay"), 19), 0u);
    // Stopped between chunks: no match reported.
    EXPECT_EQ(findForwardIn(f.src, makePattern("absent"), 0, 16, [] { return false; }), kNoMatch);
}

TEST(VarviewFile, OnlyRegularFilesOpen) {
    test::TempDir dir("varview");
    const std::string fifo = dir.at("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory and /dev/null can both be opened for reading, so a successful open call is not
    // enough: the kind of file has to be checked too.
    for (const std::string& path : {fifo, dir.path, std::string("/dev/null"), dir.at("missing")}) {
        FileSource src;
        std::string why;
        EXPECT_FALSE(src.open(path, why)) << path;  // a FIFO without writer does not block
        EXPECT_FALSE(why.empty()) << path;
    }
}

}  // namespace
}  // namespace vd::varview
