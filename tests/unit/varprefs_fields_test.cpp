// The preferences form's settings: every one shown once, in bounds at its default, and
// the checks, corrections, steps and texts of each kind of value.
#include <gtest/gtest.h>

#include <set>

#include "varprefs/fields.h"

namespace vd::varprefs {
namespace {

// The field showing setting `setting`.
const FieldDef& bySetting(int setting) {
    for (int d = 0; d < kFieldCount; ++d)
        if (field(d).setting == setting) return field(d);
    // An unknown number fails the test, but a valid reference is still returned so that the caller
    // can go on.
    ADD_FAILURE() << "no field for setting " << setting;
    return field(0);
}

// These are setting numbers as FieldDef::setting holds them, not positions on the form; bySetting
// turns one into its field.
enum : int {
    kDoubleClick = 0, kScroll = 2, kSort = 3, kDesktop = 4, kDirColour = 10, kBackColour = 12,
    kConfirmMove = 16, kBlank = 19, kRunMode = 20, kClock = 21, kView = 23,
};

TEST(PrefsFields, EverySettingOnceInGroupsThatFit) {
    std::set<int> seen;
    // insert reports false for a setting already seen. With no repeats and 26 different numbers in
    // the end, no setting is shown twice or left out.
    for (int d = 0; d < kFieldCount; ++d) {
        const FieldDef& f = field(d);
        EXPECT_TRUE(seen.insert(f.setting).second) << f.name;
        EXPECT_LE(std::string(f.name).size(), 16u) << f.name;
        EXPECT_LE(std::string(f.help).size(), 76u) << f.name;
        EXPECT_FALSE(std::string(f.help).empty()) << f.name;
    }
    EXPECT_EQ(seen.size(), 26u);
    int next = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        // Each group must begin where the one before it ended. Together with the final sum this
        // rules out gaps, overlaps and fields outside every group.
        EXPECT_EQ(group(g).first, next) << group(g).title;
        next += group(g).count;
    }
    EXPECT_EQ(next, kFieldCount);
}

TEST(PrefsFields, TheBuiltInDefaultsAreInBounds) {
    const Settings defaults;
    for (int d = 0; d < kFieldCount; ++d) {
        const FieldDef& f = field(d);
        std::string why;
        EXPECT_EQ(checkValue(f, settingAt(defaults, f.setting), why), 1) << f.name << ": " << why;
    }
    std::string changed;
    // Normalising the defaults must change nothing, so a user who has no file is not told of
    // corrections.
    EXPECT_TRUE(normalisedSettings(defaults, changed) == defaults);
    EXPECT_EQ(changed, "");
}

TEST(PrefsFields, ValuesTakenAndRefused) {
    struct Case {
        int setting;
        int64_t value;
        int ok;
        const char* why;
    } cases[] = {
        {kDoubleClick, 1, 1, ""},
        {kDoubleClick, 36, 1, ""},
        {kDoubleClick, 0, 0, "Double click takes 1 to 36 ticks"},
        {kDoubleClick, 37, 0, "Double click takes 1 to 36 ticks"},
        {kScroll, 0, 1, ""},
        {kBlank, 0, 1, ""},
        {kBlank, 999, 1, ""},
        {kBlank, 1000, 0, "Blank after takes 0 to 999 minutes"},
        {kDesktop, 255, 1, ""},
        {kDesktop, 256, 0, "Desktop takes 0 to 255"},
        {kDirColour, 15, 1, ""},
        {kDirColour, 0x8F, 1, ""},
        {kDirColour, 0x1F, 0, "Directories takes a foreground colour: 0 to 15, +128 to blink"},
        {kBackColour, 0x70, 1, ""},
        {kBackColour, 0x31, 0, "Background takes a background: 0, 16, ... 112, +128 to blink"},
        {kConfirmMove, 1, 1, ""},
        {kConfirmMove, 2, 0, "Before moving is yes (1) or no (0)"},
        {kView, 4, 1, ""},
        {kView, 2, 0, "View takes one of its listed values"},
        {kSort, 0, 1, ""},
    };
    // Bounds are tried on both sides. For the colours, 0x1F is refused as a foreground because it
    // carries background bits, while 0x8F passes as 15 plus blink; 0x31 is refused as a background
    // because of its low digit.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(checkValue(bySetting(c.setting), c.value, why), c.ok) << c.setting << " " << c.value;
        // The reason is compared for refused values only; its content after an accepted value is
        // left open.
        if (!c.ok) {
            EXPECT_EQ(why, c.why);
        }
    }
}

TEST(PrefsFields, ValuesFromAFileBroughtIntoBoundsWithTheirMeaning) {
    struct Case {
        int setting;
        int64_t read, shown;
    } cases[] = {
        {kDoubleClick, 0, 1},   {kDoubleClick, 500, 36}, {kBlank, 5000, 999},
        {kDesktop, 0x11F, 0x1F}, {kDirColour, 0x3F, 0x0F}, {kBackColour, 0x3F, 0x30},
        {kClock, 2, 1},          {kClock, -1, 1},          {kRunMode, 7, 0},
        {kView, 2, 0},           {kSort, 9, 0},            {kSort, 4, 4},
    };
    // The correction depends on the kind of value. Numbers go to the nearest bound, 500 ticks to
    // 36; colours keep the bits that fit, so 0x3F becomes 0x0F as a foreground and 0x30 as a
    // background; nonzero switches become 1, and unlisted choices become 0.
    for (const Case& c : cases)
        EXPECT_EQ(normalised(bySetting(c.setting), c.read), c.shown) << c.setting << " " << c.read;

    Settings read;
    read.doubleClickTicks = 99;
    read.defaultViewType = 2;
    std::string changed;
    Settings shown = normalisedSettings(read, changed);
    EXPECT_EQ(shown.doubleClickTicks, 36);
    EXPECT_EQ(shown.defaultViewType, 0);
    // The corrected fields are listed by name, separated by commas; untouched ones are not
    // mentioned.
    EXPECT_EQ(changed, "Double click, View");
}

TEST(PrefsFields, StepsStopAtBoundsOrGoRound) {
    struct Case {
        int setting;
        int64_t from;
        int dir;
        int64_t to;
    } cases[] = {
        {kDoubleClick, 3, 1, 4},   {kDoubleClick, 36, 1, 36}, {kDoubleClick, 1, -1, 1},
        {kBlank, 0, -1, 0},        {kDesktop, 0x1F, 1, 0x20},  {kDesktop, 0x80, -1, 0x80},
        {kDirColour, 0x0F, 1, 0x0F}, {kDirColour, 0x8E, 1, 0x8F}, {kBackColour, 0x30, 1, 0x40},
        {kBackColour, 0x70, 1, 0x70}, {kBackColour, 0x00, -1, 0x00},
        {kConfirmMove, 1, 1, 0},   {kConfirmMove, 0, -1, 1},
        {kSort, 1, 1, 2},          {kSort, 0, 1, 1},           {kSort, 1, -1, 0},
        {kView, 4, 1, 0},          {kRunMode, 0, 1, 1},
    };
    // Numbers and colours stop at their ends, while switches and choices go round: View goes from
    // 4 to 0. Background moves by 16, from 0x30 to 0x40. Desktop stays at 0x80 when stepped down,
    // although 0x7F would be in bounds, so that step does not drop the blink bit.
    for (const Case& c : cases)
        EXPECT_EQ(stepped(bySetting(c.setting), c.from, c.dir), c.to) << c.setting << " " << c.from;
}

TEST(PrefsFields, TextsOfValues) {
    struct Case {
        int setting;
        int64_t value;
        const char* text;
    } cases[] = {
        {kDoubleClick, 3, "  3 0.16 s"}, {kScroll, 18, " 18 0.99 s"}, {kBlank, 0, "  0 never"},
        {kBlank, 5, "  5 min"},          {kDesktop, 31, " 31"},        {kConfirmMove, 1, "Yes"},
        {kConfirmMove, 0, "No"},         {kSort, 0, "None"},           {kView, 3, "Name, size"},
        {kRunMode, 1, "Wait"},
    };
    // Ticks are also shown as seconds at the PC's rate of about 18.2 a second: 3 / 18.2 gives 0.16
    // and 18 / 18.2 gives 0.99. No text here may exceed 10 characters.
    for (const Case& c : cases) {
        EXPECT_EQ(valueText(bySetting(c.setting), c.value), c.text);
        EXPECT_LE(valueText(bySetting(c.setting), c.value).size(), 10u);
    }
    // The digits follow the largest value, two for 36 and three for 255. A choice gives 0, since
    // it has no number to type.
    EXPECT_EQ(typedDigits(bySetting(kDoubleClick)), 2);
    EXPECT_EQ(typedDigits(bySetting(kDesktop)), 3);
    EXPECT_EQ(typedDigits(bySetting(kSort)), 0);
}

}  // namespace
}  // namespace vd::varprefs
