// The idle desktop sleeps: the main loop waits until the clock's minute changes, the
// blank delay runs out or input comes, and the clock and the blanker keep their times.
#include <string>
#include <vector>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

constexpr uint32_t kMinute = 1092;

// The default settings with the blank minutes (20th) and the clock (22nd) replaced.
std::string configWith(const char* blankMinutes, const char* clock) {
    std::vector<std::string> values = {"3",  "3",   "2",   "1",   "31", "116", "113", "126", "23",
                                       "120", "15", "1",   "48",  "64", "79",  "116", "1",   "1",
                                       "1",   "5",  "0",   "1",   "23", "0",   "0",   "0"};
    values[19] = blankMinutes;
    values[21] = clock;
    std::string text;
    for (const std::string& v : values) text += v + " ";
    return text + "\n";
}

// The first tick of each clock minute after `from`, up to `to`.
std::vector<uint32_t> minuteChanges(uint32_t from, uint32_t to) {
    std::vector<uint32_t> out;
    for (uint32_t t = from + 1; t <= to; ++t)
        if (clockTextFor(t) != clockTextFor(t - 1)) out.push_back(t);
    return out;
}

TEST(ClockChange, TicksUntilTheNextMinute) {
    for (uint32_t now : {0u, 1u, 1091u, 1092u, 1093u, 5000u, 65535u, 800000u, kTicksPerDay - 1200}) {
        const uint32_t left = ticksUntilClockChange(now);
        ASSERT_GE(left, 1u);
        EXPECT_EQ(clockTextFor(now + left - 1), clockTextFor(now)) << now;
        EXPECT_NE(clockTextFor(now + left), clockTextFor(now)) << now;
    }
    // The day's last minute ends as the count starts again at midnight.
    const uint32_t late = kTicksPerDay - 20;
    EXPECT_EQ(clockTextFor(late), "11:59 PM");
    EXPECT_EQ(ticksUntilClockChange(late), 20u);
    EXPECT_EQ(clockTextFor(0), "12:00 AM");
}

class IdleSleepTest : public ShellTest {
protected:
    void startWith(const char* blankMinutes, const char* clock, uint32_t at = 40000) {
        data.write("VARDECK.CFG", configWith(blankMinutes, clock));
        hb.setTicks(at);
        start();
        run();
        t0 = hb.ticks();
        hb.onWait = [this](uint32_t now, const Screen& screen) {
            const bool dark = screen.at(12, 40).attr == 0;
            if (dark && blankedAt == 0) blankedAt = now;
            if (dark && hb.lastSleepAsked == kWaitForever) darkUntilInput = true;
            if (!dark && screen.rowText(0, 72, 8) != lastClock) {
                lastClock = screen.rowText(0, 72, 8);
                clockDrawnAt.push_back(now);
            }
        };
        lastClock = m.screen.rowText(0, 72, 8);
    }
    // Main-loop passes until the clock reaches `tick`; each pass's wake-up tick.
    std::vector<uint32_t> passesUntil(uint32_t tick) {
        std::vector<uint32_t> woke;
        while (hb.ticks() < tick) {
            mainLoopPass(*shell);
            woke.push_back(hb.ticks());
        }
        return woke;
    }
    uint32_t t0 = 0, blankedAt = 0;
    bool darkUntilInput = false;  // the blanked screen slept with no timeout
    std::string lastClock;
    std::vector<uint32_t> clockDrawnAt;
};

// The pointer comes back after four minutes: until then the loop wakes once a minute,
// on the tick the clock changes, and draws it.
TEST_F(IdleSleepTest, TheClockWakesTheLoopOnceAMinute) {
    startWith("0", "1");
    const uint32_t back = t0 + 4 * kMinute + 100;
    hb.move(back, 5, 5);
    const uint64_t sleeps = hb.sleeps;
    const std::vector<uint32_t> woke = passesUntil(back);
    const std::vector<uint32_t> changes = minuteChanges(t0, back - 1);
    ASSERT_EQ(changes.size(), 4u);
    std::vector<uint32_t> expected = changes;
    expected.push_back(back);
    EXPECT_EQ(woke, expected);
    EXPECT_EQ(clockDrawnAt, changes);
    EXPECT_EQ(hb.sleeps - sleeps, 5u);
    EXPECT_EQ(text(0, 72, 8), (clockTextFor(back) + "  ").substr(0, 8));
}

TEST_F(IdleSleepTest, WithoutClockAndBlankerOnlyInputWakesIt) {
    startWith("0", "0");
    const uint32_t back = t0 + 50000;
    hb.key(back, 0x1F00);  // Alt-S: nothing to act on
    const uint64_t sleeps = hb.sleeps;
    EXPECT_EQ(passesUntil(back), std::vector<uint32_t>{back});
    EXPECT_EQ(hb.sleeps - sleeps, 1u);
    EXPECT_EQ(hb.lastSleepAsked, kWaitForever);
    EXPECT_TRUE(clockDrawnAt.empty());
}

// The screen blanks on the tick the delay runs out; blanked, it sleeps until the mouse
// comes back.
TEST_F(IdleSleepTest, TheBlankerFiresOnTime) {
    startWith("1", "0");
    const uint32_t last = shell->core.lastActivity;
    const uint32_t back = last + 3 * kMinute;
    hb.move(back, 6, 6);
    const uint64_t sleeps = hb.sleeps;
    passesUntil(back);
    EXPECT_EQ(blankedAt, last + kMinute);
    // Until the delay is up, dark until the move, then the whole delay again.
    EXPECT_EQ(hb.sleeps - sleeps, 3u);
    EXPECT_TRUE(darkUntilInput);
    EXPECT_EQ(hb.lastSleepAsked, kMinute);
    EXPECT_NE(attr(12, 40), 0);
    // The delay counts again from the wake-up.
    blankedAt = 0;
    hb.move(back + kMinute + 10, 7, 7);
    passesUntil(back + kMinute + 10);
    EXPECT_EQ(blankedAt, back + kMinute);
}

// With both, the earlier deadline wakes the loop: the clock each minute, the blanker
// after five minutes, on their ticks.
TEST_F(IdleSleepTest, ClockAndBlankerEachOnTheirTick) {
    startWith("5", "1");
    const uint32_t last = shell->core.lastActivity;
    const uint32_t back = last + 7 * kMinute;
    hb.move(back, 6, 6);
    passesUntil(back);
    EXPECT_EQ(blankedAt, last + 5 * kMinute);
    // The clock is drawn on each change while the screen is lit, and when it is lit again.
    std::vector<uint32_t> expected;
    for (uint32_t c : minuteChanges(t0, blankedAt - 1)) expected.push_back(c);
    expected.push_back(back);
    EXPECT_EQ(clockDrawnAt, expected);
}

// A turn of the wheel is mouse activity: it holds off the blanker, and on the dark
// screen it wakes it without scrolling.
TEST_F(IdleSleepTest, TheWheelHoldsOffAndWakesTheBlanker) {
    for (int i = 0; i < 60; ++i) cdrive.write("F" + std::to_string(i) + ".TXT", "x");
    startWith("1", "0");
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    DirWindow& w = *shell->desk.dirWindows[0];
    // The pointer waits where the wheel turns: only the wheel is activity then.
    const uint32_t last = t0 + 1;
    hb.move(last, w.top + 2, w.left + 2);
    const uint32_t turned = last + kMinute - 10;
    hb.wheel(turned, w.top + 2, w.left + 2, 1);
    hb.wheel(turned + kMinute + 20, w.top + 2, w.left + 2, 1);  // on the dark screen
    passesUntil(turned + kMinute + 30);
    EXPECT_EQ(blankedAt, turned + kMinute);
    EXPECT_NE(attr(12, 40), 0);
    EXPECT_EQ(w.firstShown, 3 * w.columns);
}

// The pointer resting on the bar opens the menu under it at once, however long the loop
// would sleep otherwise.
TEST_F(IdleSleepTest, TheMenuOpensAsThePointerArrives) {
    startWith("0", "0");
    const int windows = kit.windowCount();
    uint32_t openedAt = 0;
    hb.onWait = [&](uint32_t now, const Screen&) {
        if (openedAt == 0 && kit.windowCount() > windows) openedAt = now;
    };
    const uint32_t at = t0 + 3000;
    hb.move(at, 0, 11);
    hb.move(at + 50, 0, 60);
    passesUntil(at + 60);
    EXPECT_EQ(openedAt, at);
    EXPECT_EQ(kit.windowCount(), windows);
}

} // namespace
} // namespace vd::test
