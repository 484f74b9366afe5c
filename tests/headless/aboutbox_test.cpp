// The About box: its window, texts and colours, the two frames of diamonds taking turns
// every 3 ticks, and its closing by a key (which is used up) or a mouse click.
#include <cstring>
#include <map>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"

namespace vd::test {
namespace {

constexpr int kTop = 2, kLeft = 18;
constexpr uint8_t kSeen = 0x3E, kUnseen = 0x33;

class AboutTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.write("A.TXT", "abc");
        start();
        before = m.screen;
        hb.onWait = [this](uint32_t now, const Screen& sc) {
            for (auto& [at, snap] : snaps)
                if (!snap.first && now >= at) snap = {true, sc};
        };
    }
    // The screen as the first wait at or after `tick` saw it.
    void snapAt(uint32_t tick) { snaps[tick]; }
    const Screen& snap(uint32_t tick) {
        EXPECT_TRUE(snaps[tick].first) << "no wait at tick " << tick;
        return snaps[tick].second;
    }
    static bool same(const Screen& a, const Screen& b) {
        return a.cells == b.cells;
    }
    // Which frame a screen shows: 'A', 'B', or '?' when the diamonds fit neither.
    static char frameOf(const Screen& sc) {
        bool a = true, b = true;
        auto check = [&](int row, int col, bool seenInA) {
            const Cell& c = sc.at(kTop + row, kLeft + col);
            if (c.ch != 4) a = b = false;
            if (c.attr != (seenInA ? kSeen : kUnseen)) a = false;
            if (c.attr != (seenInA ? kUnseen : kSeen)) b = false;
        };
        for (int col = 0; col <= 44; col += 2) {
            check(0, col, col % 4 == 2);
            check(20, col, col % 4 == 2);
        }
        for (int row = 1; row <= 19; ++row) {
            check(row, 0, row % 2 == 1);
            check(row, 44, row % 2 == 1);
        }
        return a ? 'A' : b ? 'B' : '?';
    }

    Screen before;
    std::map<uint32_t, std::pair<bool, Screen>> snaps;
};

TEST_F(AboutTest, WindowTextsAndShadow) {
    const uint32_t t0 = hb.ticks();
    snapAt(t0 + 1);
    hb.key(t0 + 10, 0x1C0D);
    aboutBox(*shell);
    const Screen& sc = snap(t0 + 1);
    auto at = [&](int row, int col) { return sc.at(kTop + row, kLeft + col); };
    EXPECT_EQ(sc.rowText(kTop + 2, kLeft + 1, 43), std::string(18, ' ') + "Vardeck" + std::string(18, ' '));
    EXPECT_EQ(sc.rowText(kTop + 3, kLeft + 17, 11), "Version 1.0");
    EXPECT_EQ(sc.rowText(kTop + 4, kLeft + 19, 7), "4/13/91");
    EXPECT_EQ(at(2, 19).attr, 0x7E);
    EXPECT_EQ(at(3, 17).attr, 0x71);
    EXPECT_EQ(at(4, 19).attr, 0x71);
    // The rest of the interior is empty grey.
    for (int row : {1, 5, 10, 19})
        for (int col : {1, 22, 43}) EXPECT_EQ(at(row, col), (Cell{' ', 0x77})) << row << "," << col;
    // The blanks between the diamonds of the top and bottom rows.
    for (int col = 1; col <= 43; col += 2) {
        EXPECT_EQ(at(0, col), (Cell{' ', kUnseen})) << col;
        EXPECT_EQ(at(20, col), (Cell{' ', kUnseen})) << col;
    }
    // The shadow: one row below and two columns to the right, in 0x07.
    EXPECT_EQ(sc.at(23, 40).attr, 0x07);
    EXPECT_EQ(sc.at(12, 63).attr, 0x07);
    EXPECT_EQ(sc.at(12, 64).attr, 0x07);
    EXPECT_EQ(sc.at(12, 65), before.at(12, 65));
    EXPECT_EQ(sc.at(1, 40), before.at(1, 40));
}

TEST_F(AboutTest, FramesTakeTurnsEveryThreeTicks) {
    const uint32_t t0 = hb.ticks();
    for (uint32_t t = 0; t < 14; ++t) snapAt(t0 + t);
    hb.key(t0 + 14, 0x1C0D);
    aboutBox(*shell);
    const char* expected = "AAABBBAAABBBAA";
    for (uint32_t t = 0; t < 14; ++t) EXPECT_EQ(frameOf(snap(t0 + t)), expected[t]) << "tick " << t;
}

TEST_F(AboutTest, AKeyClosesItAndIsUsedUp) {
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    const Screen open = m.screen;
    const WinHandle active = kit.active();
    const uint32_t t0 = hb.ticks();
    hb.key(t0 + 5, 0x1F00);  // Alt-S would add the size column
    keyDispatch(*shell, 0x353F);
    EXPECT_FALSE(kit.keyReady());
    EXPECT_EQ(shell->desk.dirWindows[0]->viewType, 0);
    EXPECT_TRUE(same(m.screen, open));
    EXPECT_EQ(kit.active(), active);
    EXPECT_GE(hb.ticks(), t0 + 5);
}

TEST_F(AboutTest, OnlyTheFirstKeyIsTaken) {
    const uint32_t t0 = hb.ticks();
    hb.key(t0 + 4, 0x1E61);
    hb.key(t0 + 4, 0x3062);
    aboutBox(*shell);
    ASSERT_TRUE(kit.keyReady());
    EXPECT_EQ(kit.readKeyRaw(), 0x3062);
}

TEST_F(AboutTest, AClickClosesItOnceReleased) {
    const uint32_t t0 = hb.ticks();
    hb.press(t0 + 4, 12, 40);
    snapAt(t0 + 8);
    hb.release(t0 + 9, 12, 40);
    uint32_t end = aboutBox(*shell);
    EXPECT_EQ(frameOf(snap(t0 + 8)), 'A');  // still open while the button is down
    EXPECT_GE(end, t0 + 9);
    EXPECT_EQ(end, hb.ticks());
    EXPECT_EQ(shell->core.lastActivity, end);
    EXPECT_EQ(m.mouse().buttons, 0);
    EXPECT_TRUE(same(m.screen, before));
}

TEST_F(AboutTest, TheQuestionKeyAndTheInfoMenuOpenIt) {
    uint32_t t = hb.ticks() + 5;
    hb.key(t, 0x353F);
    snapAt(t + 2);
    hb.key(t + 6, 0x011B);
    // The Info menu's only item: rest on the title, go down, click the item on row 2.
    hb.move(t + 12, 0, 5);
    hb.move(t + 18, 2, 10);
    hb.click(t + 24, 2, 10);
    snapAt(t + 30);
    hb.key(t + 36, 0x011B);
    hb.move(t + 40, 12, 40);
    run();
    EXPECT_EQ(snap(t + 2).rowText(kTop + 2, kLeft + 19, 7), "Vardeck");
    EXPECT_EQ(snap(t + 30).rowText(kTop + 2, kLeft + 19, 7), "Vardeck");
    EXPECT_NE(frameOf(snap(t + 30)), '?');
    // The desktop below the bar (the clock may have moved on) is as it was.
    for (int row = 1; row < kRows; ++row) EXPECT_EQ(m.screen.rowText(row), before.rowText(row)) << row;
    EXPECT_EQ(m.screen.at(kTop + 2, kLeft + 19), before.at(kTop + 2, kLeft + 19));
    EXPECT_FALSE(shell->core.boundaryHeld);
}

}  // namespace
}  // namespace vd::test
