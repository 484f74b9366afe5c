// Reading the 26 settings from their text.
#include <gtest/gtest.h>

#include "shell/persist/persist.h"

namespace vd {
namespace {

TEST(Configuration, TableOfFiles) {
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

}  // namespace
}  // namespace vd
