// Reading the 26 settings from their text.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "shell/persist/persist.h"

namespace vd {
namespace {

// Checks how many settings parseConfiguration reports as read, which values it stores and how far
// it reads into its input. Both forms are used: the one taking a string for values and limits, and
// the one taking a stream with EndlessText, which counts the characters drawn from it.
TEST(Configuration, TableOfFiles) {
    // Every value here differs from the default settings line used by the shell fixture, so a
    // setting skipped by the reader cannot pass for one that was read.
    const std::string all26 = "2 4 6 0 23 112 112 127 30 119 14 2 32 80 78 117 0 0 0 9 1 0 22 4 1 1";
    std::string onLines = all26;
    for (char& c : onLines)
        if (c == ' ') c = '\n';
    struct Case {
        const char* name;
        std::string text;
        int read;
    } cases[] = {
        {"empty", "", 0},
        {"two values", "1 1", 2},
        {"one line", all26, 26},
        {"26 lines", onLines + "\n", 26},
        {"trailing text ignored", all26 + " 77 junk", 26},
        {"bad value in the middle", "1 2 3 x 5 6", 3},
        {"negative number", "-4", 1},
    };
    for (const auto& c : cases) {
        Settings cfg;
        EXPECT_EQ(parseConfiguration(c.text, cfg), c.read) << c.name;
    }

    Settings two;
    parseConfiguration("1 1", two);
    EXPECT_EQ(two.doubleClickTicks, 1);
    EXPECT_EQ(two.dragDelayTicks, 1);
    EXPECT_EQ(two.scrollDelayTicks, 2);
    EXPECT_EQ(two.desktopColor, 0x1F);
    EXPECT_EQ(two.blankMinutes, 5u);

    Settings a, b;
    parseConfiguration(all26, a);
    parseConfiguration(onLines, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.blankMinutes, 9u);
    EXPECT_EQ(a.snowCheck, 1);
    EXPECT_EQ(a.defaultViewType, 4);
    EXPECT_EQ(a.runMode, 1);

    Settings bad;
    parseConfiguration("1 2 3 x 5 6", bad);
    EXPECT_EQ(bad.scrollDelayTicks, 3);
    EXPECT_EQ(bad.defaultSortOrder, 1);  // the bad value and everything after keep defaults
    EXPECT_EQ(bad.desktopColor, 0x1F);
}

// An endless text, one character at a time, counting what the reader takes.
class EndlessText : public std::streambuf {
public:
    explicit EndlessText(std::string unit) : unit_(std::move(unit)) {}
    size_t handedOut = 0;

protected:
    // The get area holds a single character, so the reader must come back here for each one and
    // handedOut counts exactly what it drew, a peeked character included. End of file is never
    // returned, and the unit must not be empty because of the modulo.
    int_type underflow() override {
        ch_ = unit_[handedOut++ % unit_.size()];
        setg(&ch_, &ch_, &ch_ + 1);
        return traits_type::to_int_type(ch_);
    }

private:
    std::string unit_;
    char ch_ = 0;
};

TEST(Configuration, ReadingStopsAfterThe26thNumber) {
    EndlessText numbers("12 ");
    std::istream in(&numbers);
    Settings cfg;
    EXPECT_EQ(parseConfiguration(in, cfg), 26);
    EXPECT_EQ(cfg.snowCheck, 12);
    // 26 numbers of two digits and a blank make 78 characters; one more is allowed for looking
    // ahead.
    EXPECT_LE(numbers.handedOut, 26u * 3u + 1u);
}

TEST(Configuration, NeverReadsMoreThanItsLimit) {
    EndlessText blanks(" \n");
    std::istream in(&blanks);
    Settings cfg;
    EXPECT_EQ(parseConfiguration(in, cfg), 0);
    EXPECT_LE(blanks.handedOut, kConfigReadLimit + 1);
    EXPECT_EQ(cfg, Settings{});

    // Numbers up to the limit count; one the limit cuts through, or beyond it, does not.
    const std::string pad(kConfigReadLimit - 4, ' ');
    // The padding leaves four characters before the limit. In "7 8 9" they are "7 8 ", so 9 is the
    // first one outside; in "7 8901" they are "7 89", and the cut number must not count as 89.
    // Four more blanks push the 5 just past the limit.
    struct Case { const char* name; std::string text; int read; } cases[] = {
        {"ends at the limit", pad + "7 8", 2},
        {"ends at the limit, text after", pad + "7 8 9", 2},
        {"cut by the limit", pad + "7 8901", 1},
        {"beyond the limit", pad + "    5", 0},
    };
    for (const auto& c : cases) {
        Settings one;
        EXPECT_EQ(parseConfiguration(c.text, one), c.read) << c.name;
    }
}

TEST(Configuration, BlankMinutesOutOfRangeReadAsNever) {
    const std::string before = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 ";
    // The text becomes the 20th number, after the 19 in `before`. An out-of-range value still
    // counts as read, unlike a word, and is held at 4294967295 instead of wrapping: 4294967296
    // would wrap to 0 and -99999999999 to 3079215105.
    struct Case { const char* text; uint32_t minutes; } cases[] = {
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999999", 4294967295u},
        {"-1", 4294967295u},
        {"-99999999999", 4294967295u},
        {"7", 7u},
    };
    for (const auto& c : cases) {
        Settings cfg;
        EXPECT_EQ(parseConfiguration(before + c.text, cfg), 20) << c.text;
        EXPECT_EQ(cfg.blankMinutes, c.minutes) << c.text;
    }
}

}  // namespace
}  // namespace vd
