// Scrolling a directory window: a held scroll corner at one row per scroll delay, the
// mouse wheel over any directory window, and the scroll keys of the active one.
#include <cstdio>
#include <cstring>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// The default settings with the scroll delay (the third number) replaced.
std::string configWithScrollDelay(int delay) {
    std::string cfg = defaultConfig();
    return cfg.replace(4, 1, std::to_string(delay));
}

// C:\ holds 200 files: a names-only window (2 columns of 12 rows) shows 24 of them and
// scrolls down to the row that shows the last, 88 rows on.
class ScrollTest : public ShellTest {
protected:
    static constexpr int kFiles = 200;
    static constexpr int kLowestRow = 88;

    void SetUp() override {
        ShellTest::SetUp();
        for (int i = 0; i < kFiles; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.TXT", i);
            cdrive.write(name, "x");
        }
    }
    void open() {
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        ASSERT_EQ(w().columns, 2);
        ASSERT_EQ(w().height, 12);
        t = hb.ticks() + 5;
    }
    DirWindow& w() { return *shell->desk.dirWindows[0]; }
    int rowsDown() { return w().firstShown / w().columns; }
    int bottom() { return w().top + w().height + 1; }
    int right() { return w().left + w().width + 1; }
    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    // The window shows the entries from firstShown on, row by row.
    void expectShown() {
        for (int r = 0; r < w().height; ++r) {
            const int first = w().firstShown + r * w().columns;
            const std::string shown = text(w().top + 1 + r, w().left + 1, 12);
            if (first < w().entryCount) {
                EXPECT_EQ(shown, formatEntry(w(), w().entries[first])) << "row " << r;
            } else {
                EXPECT_EQ(shown, std::string(12, ' ')) << "row " << r;
            }
        }
    }
    std::vector<int> selected() {
        std::vector<int> out;
        for (int i = 0; i < w().entryCount; ++i)
            if (w().entries[i].selected) out.push_back(i);
        return out;
    }
    void select(std::initializer_list<int> entries) {
        shell->core.extendFlag = 1;
        for (int e : entries) pickEntry(*shell, 0, e);
        shell->core.extendFlag = 0;
    }
    uint32_t t = 0;
};

// --- the held scroll corner ------------------------------------------------------------------

// The right button held on the size box for 10 scroll delays scrolls 10 rows, each
// row one delay after the one before; a delay of 0 still leaves a tick per row.
class HeldCorner : public ScrollTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeldCorner, ScrollsOneRowPerScrollDelay) {
    const int delay = GetParam();
    data.write("VARDECK.CFG", configWithScrollDelay(delay));
    open();
    const int pace = delay > 0 ? delay : 1;
    std::vector<std::pair<uint32_t, int>> steps;  // tick of each new row
    hb.onWait = [&](uint32_t now, const Screen&) {
        if (steps.empty() ? rowsDown() > 0 : rowsDown() != steps.back().second) steps.emplace_back(now, rowsDown());
    };
    hb.press(t, bottom(), right(), kRightButton);
    hb.release(t + 10 * static_cast<uint32_t>(pace), bottom(), right());
    run();
    EXPECT_EQ(rowsDown(), 10);
    ASSERT_EQ(steps.size(), 10u);
    // Each row is drawn at the press or within the tick it is due, never a tick late.
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].second, static_cast<int>(k) + 1);
        EXPECT_EQ(steps[k].first, t + k * static_cast<uint32_t>(pace)) << "row " << k + 1;
    }
    expectShown();
}

INSTANTIATE_TEST_SUITE_P(Delays, HeldCorner, ::testing::Values(0, 1, 2, 5));

TEST_F(ScrollTest, TheZoomBoxHeldScrollsBackUpAtTheSamePace) {
    open();
    scrollRows(*shell, 0, 20);
    hb.press(t, w().top, right(), kRightButton);
    hb.release(t + 12, w().top, right());  // the default delay, 2 ticks: 6 rows
    run();
    EXPECT_EQ(rowsDown(), 14);
    expectShown();
}

// --- the wheel -------------------------------------------------------------------------------

TEST_F(ScrollTest, WheelScrollsTheWindowUnderThePointerAsItLies) {
    open();
    select({1, 4});
    const std::vector<int> picked = selected();
    const int lastPicked = w().lastPicked;
    // The window goes behind a drive icon: the wheel scrolls it all the same, and it
    // stays where it lies in the stack, not active, with its selection.
    const WinHandle icon = shell->desk.driveIcons[0]->handle;
    activate(icon);
    std::vector<WinHandle> stack;
    for (int p = 0; kit.stackedAt(p); ++p) stack.push_back(kit.stackedAt(p));

    hb.wheel(t, w().top + 3, w().left + 5, 1);
    hb.wheel(t + 5, bottom(), right(), 2);  // the frame is the window's too
    run();
    EXPECT_EQ(rowsDown(), 9);
    expectShown();
    EXPECT_EQ(kit.active(), icon);
    EXPECT_EQ(w().active, 0);
    EXPECT_EQ(kit.borderOf(w().handle), kBorderSingle);
    for (size_t p = 0; p < stack.size(); ++p) EXPECT_EQ(kit.stackedAt(static_cast<int>(p)), stack[p]);
    EXPECT_EQ(selected(), picked);
    EXPECT_EQ(w().lastPicked, lastPicked);

    // Up past the top stops there; down past the end stops at the last row.
    hb.wheel(hb.ticks() + 5, w().top + 3, w().left + 5, -5);
    run();
    EXPECT_EQ(rowsDown(), 0);
    hb.wheel(hb.ticks() + 5, w().top + 3, w().left + 5, 40);
    run();
    EXPECT_EQ(rowsDown(), kLowestRow);
    expectShown();
}

// Three rows a notch, at once: a burst of notches scrolls without waiting.
TEST_F(ScrollTest, WheelNotchesScrollAtOnce) {
    open();
    uint32_t scrolledAt = 0;
    hb.onWait = [&](uint32_t now, const Screen&) {
        if (scrolledAt == 0 && rowsDown() == 15) scrolledAt = now;
    };
    for (int k = 0; k < 5; ++k) hb.wheel(t, w().top + 3, w().left + 5, 1);
    run();
    EXPECT_EQ(rowsDown(), 15);
    EXPECT_EQ(scrolledAt, t);
}

TEST_F(ScrollTest, WheelOverAnythingElseDoesNothing) {
    open();
    scrollRows(*shell, 0, 5);
    Kit::Rect del;
    ASSERT_EQ(kit.rectOf(shell->desk.delIcon.handle, del), 1);
    const DriveIcon& drive = *shell->desk.driveIcons[0];
    struct Place { const char* name; int row, col; } places[] = {
        {"the desktop", 20, 50}, {"a menu title", 0, 10}, {"the clock", 0, 74},
        {"a drive icon", drive.top + 1, drive.left + 1}, {"the DEL icon", del.top + 1, del.left + 2},
    };
    for (const Place& p : places) {
        run();
        const Screen before = m.screen;
        const WinHandle active = kit.active();
        const uint32_t u = hb.ticks() + 5;
        hb.wheel(u, p.row, p.col, 1);
        hb.wheel(u + 3, p.row, p.col, -1);
        hb.move(u + 6, 0, 60);  // off any title: a menu opened there closes
        hb.move(u + 9, 12, 40);
        run();
        EXPECT_EQ(rowsDown(), 5) << p.name;
        EXPECT_EQ(kit.active(), active) << p.name;
        for (int r = 1; r < 25; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << p.name << " row " << r;
    }
}

// A notch is never a press: it makes no double click of a click and chooses no menu
// item. Notches turned while a press or a menu is being handled were meant for that,
// as keys typed meanwhile are, and scroll nothing afterwards.
TEST_F(ScrollTest, WheelIsNoPress) {
    open();
    const int row = w().top + 1, col = w().left + 1;
    hb.click(t, row, col);         // picks entry 0, a single click ...
    hb.wheel(t + 2, row, col, 1);  // ... for the notch within the double-click delay is none
    run();
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(shell->desk.dirWindows.size(), 1u);
    EXPECT_EQ(rowsDown(), 0);
    hb.wheel(hb.ticks() + 5, row, col, 1);
    run();
    EXPECT_EQ(rowsDown(), 3);
    EXPECT_EQ(selected(), std::vector<int>{0});

    // The File menu over the window: a notch on an item, then out below and a click on
    // the empty desktop, which closes the menu.
    const int windows = kit.windowCount();
    uint32_t u = hb.ticks() + 5;
    bool menuOpen = false;
    hb.onWait = [&](uint32_t, const Screen&) { menuOpen = menuOpen || kit.windowCount() > windows; };
    hb.move(u, 0, 11);
    hb.move(u + 5, 3, 20);  // "Open", dimmed, over the window
    hb.wheel(u + 8, 3, 20, 2);
    hb.wheel(u + 9, 8, 20, 2);
    hb.move(u + 12, 21, 50);
    hb.click(u + 15, 21, 50);
    run();
    EXPECT_TRUE(menuOpen);
    EXPECT_EQ(kit.windowCount(), windows);
    EXPECT_EQ(rowsDown(), 3);
    EXPECT_EQ(shell->desk.dirWindows.size(), 1u);
}

// --- the scroll keys -------------------------------------------------------------------------

TEST_F(ScrollTest, KeysScrollTheActiveWindow) {
    open();
    select({0, 30, 199});
    const std::vector<int> picked = selected();
    struct Step { const char* name; uint16_t key; int rowsDown; } steps[] = {
        {"Up at the top", 0x4800, 0},     {"Home at the top", 0x4700, 0},
        {"Down", 0x5000, 1},              {"Down again", 0x5000, 2},
        {"Up", 0x4800, 1},                {"PgDn", 0x5100, 13},
        {"PgDn", 0x5100, 25},             {"PgUp", 0x4900, 13},
        {"End", 0x4F00, kLowestRow},      {"Down at the end", 0x5000, kLowestRow},
        {"PgDn at the end", 0x5100, kLowestRow}, {"PgUp", 0x4900, kLowestRow - 12},
        {"PgUp again", 0x4900, kLowestRow - 24},  {"Home", 0x4700, 0},
        {"PgUp at the top", 0x4900, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        hb.key(hb.ticks() + 2, st.key);
        run();
        EXPECT_EQ(rowsDown(), st.rowsDown);
        expectShown();
        EXPECT_EQ(selected(), picked);
        EXPECT_EQ(kit.active(), w().handle);
    }
}

// On a single-column window End goes to the row of the last entry.
TEST_F(ScrollTest, EndStopsAtTheLastRowInEveryLayout) {
    open();
    keyDispatch(*shell, 0x2E00);  // Alt-C: one column
    keyDispatch(*shell, 0x4F00);
    EXPECT_EQ(w().firstShown, kFiles - w().height);
    expectShown();
    keyDispatch(*shell, 0x4700);
    EXPECT_EQ(w().firstShown, 0);
}

TEST_F(ScrollTest, KeysDoNothingOutsideADirectoryWindow) {
    open();
    scrollRows(*shell, 0, 5);
    const WinHandle others[] = {shell->desk.driveIcons[0]->handle, shell->desk.delIcon.handle};
    for (WinHandle h : others) {
        activate(h);
        const Screen before = m.screen;
        for (int key : {0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00}) {
            keyDispatch(*shell, static_cast<uint16_t>(key));
            EXPECT_EQ(rowsDown(), 5) << std::hex << key;
            EXPECT_EQ(kit.active(), h);
            EXPECT_TRUE(m.screen.cells == before.cells) << std::hex << key;
        }
    }
}

} // namespace
} // namespace vd::test
