// Delays in clock ticks at their limits: blank delays the tick count cannot span, the
// count starting again at midnight, and waits that end as soon as their cause is over.
#include "support/fork_run.h"
#include "support/shell_fixture.h"
#include "headless/dirwin_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// The default settings with some of them replaced: {position (1-26), value}.
std::string configWith(std::initializer_list<std::pair<int, const char*>> changes) {
    std::vector<std::string> values = {"3",  "3",   "2",   "1",   "31", "116", "113", "126", "23",
                                       "120", "15", "1",   "48",  "64", "79",  "116", "1",   "1",
                                       "1",   "5",  "0",   "1",   "23", "0",   "0",   "0"};
    for (auto [pos, value] : changes) values[static_cast<size_t>(pos - 1)] = value;
    std::string text;
    for (const std::string& v : values) text += v + " ";
    return text + "\n";
}

TEST(Ticks, ElapsedAcrossMidnight) {
    struct Case { uint32_t now, then, elapsed; } cases[] = {
        {10, 10, 0},
        {1100, 8, 1092},
        {5, kTicksPerDay - 5, 10},  // five ticks before midnight to five after
        {0, kTicksPerDay - 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ticksSince(c.now, c.then), c.elapsed) << c.now << " " << c.then;
}

TEST(Ticks, BlankDelayIsNeverWhenTheCountCannotSpanIt) {
    struct Case { uint32_t minutes; uint64_t ticks; } cases[] = {
        {0, 0},
        {1, 1092},
        {1440, 1440u * 1092u},  // a whole day still fits below the midnight count
        {1441, 0},
        {3933161, 0},           // just below 2^32 ticks
        {3934000, 0},           // beyond 2^32 ticks
        {4294967295u, 0},       // also what -1 reads as
    };
    for (const Case& c : cases) EXPECT_EQ(blankDelayFor(c.minutes), c.ticks) << c.minutes;
}

// --- the blanker --------------------------------------------------------------------------------

class BlankLimitTest : public ShellTest {
protected:
    void startWith(const char* minutes, uint32_t startTick = 5000) {
        data.write("VARDECK.CFG", configWith({{20, minutes}}));
        hb.setTicks(startTick);
        start();
        hb.onWait = [this](uint32_t now, const Screen& screen) {
            if (screen.at(12, 40).attr == 0 && blankedAt == 0) blankedAt = now;
        };
    }
    uint32_t blankedAt = 0;
};

// blankMinutes as the file gives it.
class HugeBlankDelay : public BlankLimitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HugeBlankDelay, NeverBlanksAndAltXStillEnds) {
    startWith(GetParam());
    EXPECT_EQ(shell->core.blankDelay, 0u);
    uint32_t t0 = hb.ticks();
    hb.move(t0 + 10, 3, 3);
    hb.move(t0 + 2000, 4, 4);
    run();
    runUntil(t0 + 4000);
    EXPECT_EQ(blankedAt, 0u);
    hb.key(hb.ticks() + 1, 0x2D00);
    EXPECT_EQ(exitCodeOf([&] { run(); }), 0);
    EXPECT_EQ(block->quit, 1);
}

INSTANTIATE_TEST_SUITE_P(Minutes, HugeBlankDelay,
                         ::testing::Values("-1", "4294967295", "3934000", "99999999999", "1441"));

TEST_F(BlankLimitTest, ADayLongDelayStillBlanks) {
    startWith("1440");
    const uint32_t delay = 1440u * 1092u;
    uint32_t t0 = hb.ticks();
    shell->core.lastActivity = t0;
    hb.setTicks(t0 + delay - 1);
    mainLoopPass(*shell);
    EXPECT_EQ(blankedAt, 0u);
    hb.setTicks(t0 + delay);
    hb.move(t0 + delay + 5, 6, 6);  // wakes it again
    run();
    EXPECT_EQ(blankedAt, t0 + delay);
}

TEST_F(BlankLimitTest, TheCountGoesOnPastMidnight) {
    startWith("1", 0);
    // The last activity five hundred ticks before midnight: the screen blanks 1092 ticks
    // after it, at 592 on the next day's count.
    ASSERT_LT(hb.ticks(), 100u);
    shell->core.lastActivity = kTicksPerDay - 500;
    hb.move(600, 5, 5);
    run();
    EXPECT_EQ(blankedAt, 592u);
}

// --- waits that end when their cause is over ---------------------------------------------------

class WaitTest : public ShellTest {
protected:
    void startWith(std::initializer_list<std::pair<int, const char*>> changes) {
        for (int i = 0; i < 60; ++i) cdrive.write("f" + std::to_string(i) + ".txt", "x");
        data.write("VARDECK.CFG", configWith(changes));
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        hb.starvationLimit = 100000;  // a wait that does not end shows as a late clock
        t = hb.ticks() + 5;
    }
    DirWindow& w() { return *shell->desk.dirWindows[0]; }
    int rowOf(int i) { return w().top + 1 + i / w().columns; }
    int colOf(int i) { return w().left + 1 + (i % w().columns) * (w().columnWidth + 3); }
    std::vector<std::string> selected() { return selectedNames(w()); }
    uint32_t t = 0;
};

TEST_F(WaitTest, ScrollDelayEndsWhenTheButtonIsLetGo) {
    startWith({{3, "32767"}});
    const int bottom = w().top + w().height + 1, right = w().left + w().width + 1;
    hb.press(t, bottom, right, kRightButton);  // on the size box: one row down
    hb.release(t + 2, bottom, right);
    run();
    EXPECT_EQ(w().firstShown, w().columns);
    EXPECT_LT(hb.ticks(), t + 20);
}

// The double-click wait after a first click, with the setting and what comes next.
struct DoubleCase {
    const char* name;
    const char* doubleClick;
    int then;  // 0 the pointer moves off, 1 a key, 2 nothing
    friend std::ostream& operator<<(std::ostream& os, const DoubleCase& c) { return os << c.name; }
};

class DoubleClickWait : public WaitTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleClickWait, EndsWhenThePointerLeavesOrAKeyComes) {
    const DoubleCase& c = GetParam();
    startWith({{1, c.doubleClick}});
    hb.click(t, rowOf(1), colOf(1));
    if (c.then == 0) hb.move(t + 3, rowOf(1) + 1, colOf(1));
    if (c.then == 1) hb.key(t + 3, 0x2E63);  // a plain letter does nothing here
    // A press elsewhere later on is a click of its own, not the second of a double.
    hb.click(t + 30, rowOf(2), colOf(2));
    hb.move(t + 33, rowOf(2) + 1, colOf(2));
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"F10.TXT"}));
    EXPECT_LT(hb.ticks(), t + 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleClickWait,
                         ::testing::Values(DoubleCase{"LongDelayPointerMovesOff", "32767", 0},
                                           DoubleCase{"LongDelayKey", "32767", 1},
                                           DoubleCase{"NegativeDelay", "-1", 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WaitTest, HoldWaitEndsWhenTheButtonIsLetGo) {
    startWith({{2, "32767"}});
    hb.click(t, rowOf(1), colOf(1));
    hb.move(t + 3, rowOf(1) + 1, colOf(1));
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"F1.TXT"}));
    EXPECT_LT(hb.ticks(), t + 20);
}

}  // namespace
}  // namespace vd::test
