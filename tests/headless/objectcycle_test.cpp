// Tab and Shift-Tab make the desktop's objects active in turn, Enter opens a drive icon,
// and the desktop works from the keyboard alone.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "headless/icon_fixture.h"
#include "support/fork_run.h"

namespace vd::test {
namespace {

constexpr uint16_t kTab = 0x0F09, kShiftTab = 0x0F00, kEnter = 0x1C0D;

// The DEL icon, drive icons A: (no diskette), C: and D:, desktop icons ONE, TWO and
// THREE, and a directory window on C:.
class CycleTest : public IconTest {
protected:
    void SetUp() override {
        IconTest::SetUp();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    }
    // The objects shown, back to front.
    std::vector<WinHandle> objects() {
        std::vector<WinHandle> out;
        for (int p = 0; WinHandle h = kit.stackedAt(p); ++p)
            if (!kit.isHidden(h) && entryOf(h) >= 0) out.push_back(h);
        return out;
    }
    // The objects whose highlight is on, by their own flags and by what the screen shows:
    // a double border, or the reversed colours of an icon.
    std::vector<WinHandle> highlighted() {
        std::vector<WinHandle> out;
        for (WinHandle h : objects()) {
            const WindowEntry& e = *desk().windowList[static_cast<size_t>(entryOf(h))];
            Kit::Rect r;
            kit.rectOf(h, r);
            bool on = false;
            switch (e.kind) {
            case kindDirWindow:
                on = desk().dirWindows[e.index]->active == 1;
                EXPECT_EQ(kit.borderOf(h), on ? kBorderDouble : kBorderSingle);
                break;
            case kindDriveIcon:
                on = drive(e.index).active == 1;
                EXPECT_EQ(kit.borderOf(h), on ? kBorderDouble : kBorderSingle);
                break;
            case kindDesktopIcon:
                on = icon(e.index).active == 1;
                if (kit.windowAt(r.top, r.left) == h) {
                    EXPECT_EQ(attr(r.top, r.left), on ? kIconReversed : kIconAttr);
                }
                break;
            case kindDelIcon:
                on = desk().delIcon.highlight == 1;
                if (kit.windowAt(r.top, r.left) == h) {
                    EXPECT_EQ(attr(r.top, r.left), on ? 0x71 : 0x17);
                }
                break;
            default:
                break;
            }
            if (on) out.push_back(h);
        }
        return out;
    }
    void key(uint16_t code) { keyDispatch(*shell, code); }
};

TEST_F(CycleTest, TabGivesEveryObjectItsTurnInStackingOrder) {
    const std::vector<WinHandle> start = objects();
    ASSERT_EQ(start.size(), 8u);  // DEL, three drives, three desktop icons, the window
    ASSERT_EQ(start.back(), kit.active());
    for (size_t k = 0; k < start.size(); ++k) {
        key(kTab);
        // The object furthest back comes to the front, and it alone is highlighted.
        EXPECT_EQ(kit.active(), start[k]) << k;
        EXPECT_EQ(highlighted(), std::vector<WinHandle>{start[k]}) << k;
    }
    EXPECT_EQ(objects(), start);
}

TEST_F(CycleTest, ShiftTabGoesBackTheSameWay) {
    const std::vector<WinHandle> start = objects();
    const size_t n = start.size();
    for (size_t k = 1; k <= n; ++k) {
        key(kShiftTab);
        // The one that lay right under the front one is in front; the other goes behind all.
        const WinHandle expected = start[(n - 1 + n - k) % n];
        EXPECT_EQ(kit.active(), expected) << k;
        EXPECT_EQ(highlighted(), std::vector<WinHandle>{expected}) << k;
    }
    EXPECT_EQ(objects(), start);
    // Tab undoes Shift-Tab and the other way round, down to the stacking order.
    for (uint16_t first : {kTab, kShiftTab}) {
        key(first);
        key(first == kTab ? kShiftTab : kTab);
        EXPECT_EQ(objects(), start);
        EXPECT_EQ(highlighted(), std::vector<WinHandle>{start.back()});
    }
}

// A hidden object (a desktop icon while it is dragged) has no turn.
TEST_F(CycleTest, HiddenObjectsAreSkipped) {
    const std::vector<WinHandle> start = objects();
    const WinHandle hidden = icon(1).handle;
    activate(hidden);
    setActiveHighlight(*shell, 0);
    kit.hide();
    setActiveHighlight(*shell, 1);
    for (size_t k = 0; k < start.size(); ++k) {
        key(kTab);
        EXPECT_NE(kit.active(), hidden);
    }
    EXPECT_TRUE(kit.isHidden(hidden));
}

TEST_F(CycleTest, EnterOpensTheActiveDriveIconOnly) {
    cdrive.write("NEW.TXT", "x");
    struct Case { const char* name; WinHandle h; bool opens; } cases[] = {
        {"the directory window", desk().dirWindows[0]->handle, false},
        {"a desktop icon", icon(0).handle, false},
        {"the DEL icon", desk().delIcon.handle, false},
        {"the C: drive icon", drive(1).handle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activate(c.h);
        const Screen before = m.screen;
        const int windows = desk().dirWindowCount;
        key(kEnter);
        if (c.opens) {
            ASSERT_EQ(desk().dirWindowCount, windows + 1);
            EXPECT_EQ(kit.active(), desk().dirWindows.back()->handle);
            EXPECT_EQ(desk().dirWindows.back()->path, "C:\\*.*");
        } else {
            EXPECT_EQ(desk().dirWindowCount, windows);
            EXPECT_EQ(kit.active(), c.h);
            EXPECT_TRUE(m.screen.cells == before.cells);
        }
    }
    EXPECT_TRUE(problems.empty());
}

// Without a mouse: the box is acknowledged with Enter, Tab reaches the C: drive icon,
// Enter opens it, Down scrolls it, Del closes it and Alt-X ends the shell.
class NoMouseTest : public ShellTest {};

TEST_F(NoMouseTest, TheDesktopWorksFromTheKeyboard) {
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        cdrive.write(name, "x");
    }
    hb.hasMouse = false;
    makeShell();
    hb.key(5, kEnter);
    startShell(*shell);
    ASSERT_FALSE(kit.mouseMode);
    const WinHandle c = shell->desk.driveIcons[0]->handle;
    for (int k = 0; k < 10 && kit.active() != c; ++k) {
        hb.key(hb.ticks() + 1, kTab);
        run();
    }
    ASSERT_EQ(kit.active(), c);
    hb.key(hb.ticks() + 1, kEnter);
    run();
    ASSERT_EQ(shell->desk.dirWindowCount, 1);
    DirWindow& w = *shell->desk.dirWindows[0];
    hb.key(hb.ticks() + 1, 0x5000);
    run();
    EXPECT_EQ(w.firstShown, w.columns);
    hb.key(hb.ticks() + 1, 0x5300);
    run();
    EXPECT_EQ(shell->desk.dirWindowCount, 0);
    hb.key(hb.ticks() + 1, 0x2D00);
    EXPECT_EQ(exitCodeOf([&] { run(); }), 0);
    EXPECT_EQ(block->quit, 1);
}

} // namespace
} // namespace vd::test
