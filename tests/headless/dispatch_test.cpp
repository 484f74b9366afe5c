// The mouse dispatch end to end in the headless shell: activation, the frame of a
// directory window, the drag indicator, drops on every kind of target, and desktop
// icons held and dropped.
#include "support/shell_fixture.h"

#include "shell/dispatch/classify.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// Drives the shell with scripted mouse and key events and checks what the dispatch makes of them.
// Events are queued at tick times on hb, run() plays them, and the tests then look at the window
// records, icons and screen. The member t is the next free time: it has to be set ahead of
// hb.ticks() again after a run, or new events would lie in the past. SetUp leaves C: with SUB,
// A.TXT, B.TXT and C.TXT, which are entries 0 to 3 of a window opened by openC().
class DispatchTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("sub");
        for (const char* f : {"a.txt", "b.txt", "c.txt"}) cdrive.write(f, "1234567");
        start();
        t = hb.ticks() + 5;
    }
    void openC() {
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        t = hb.ticks() + 5;
    }
    DirWindow& w(int i = 0) { return *shell->desk.dirWindows[i]; }
    // The inverse of the window's layout, valid for entries in view while firstShown is a multiple
    // of columns. In a new window at row 5, column 6 with two columns, entry 3 is at row 5 + 1 + 3
    // / 2 = 7 and column 6 + 1 + 1 * 15 = 22.
    int rowOf(int i, int win = 0) { return w(win).top + 1 + (i - w(win).firstShown) / w(win).columns; }
    int colOf(int i, int win = 0) { return w(win).left + 1 + (i % w(win).columns) * (w(win).columnWidth + 3); }
    // A hold on (row, col), moved to (toRow, toCol) and released there.
    void drag(int row, int col, int toRow, int toCol, bool ctrl = false) {
        // Direct calls between drags may have let the clock run on, so the later of the two times
        // is taken. The button then stays down for five ticks before the pointer moves, which
        // makes the press a hold and not a click.
        t = std::max(t, hb.ticks() + 5);
        hb.press(t, row, col, kLeftButton, ctrl);
        hb.mouseReport(t + 5, toRow, toCol, kLeftButton, ctrl);
        hb.release(t + 6, toRow, toCol, ctrl);
        t += 20;
        run();
        t = hb.ticks() + 5;
    }
    void select(std::initializer_list<int> entries) {
        kit.activate(w().handle);
        clearSelection(*shell, 0);
        // With extendFlag set, the picks add up instead of replacing one another. It is reset
        // afterwards so that the clicks and drags that follow select normally.
        shell->core.extendFlag = 1;
        for (int e : entries) pickEntry(*shell, 0, e);
        shell->core.extendFlag = 0;
    }
    uint32_t t = 0;
};

TEST_F(DispatchTest, DoubleClickOnAnInactiveDriveIconOpensItsWindowAtOnce) {
    // The icon must not be active beforehand, or the test would not show that the first click of
    // the pair both activates it and counts towards the double click.
    ASSERT_NE(kit.active(), shell->desk.driveIcons[0]->handle);
    hb.click(t, 23, 7);
    hb.click(t + 2, 23, 7);
    run();
    ASSERT_EQ(shell->desk.dirWindows.size(), 1u);
    EXPECT_EQ(kit.active(), w().handle);
}

TEST_F(DispatchTest, TheEmptyDesktopDoesNothing) {
    WinHandle before = kit.active();
    Screen screen = m.screen;
    hb.click(t, 12, 40);
    hb.click(t + 2, 12, 40);
    hb.press(t + 10, 12, 40, kRightButton);
    hb.release(t + 12, 12, 40);
    run();
    EXPECT_EQ(kit.active(), before);
    for (int r = 1; r < 25; ++r) EXPECT_EQ(m.screen.rowText(r), screen.rowText(r)) << r;
}

TEST_F(DispatchTest, RightButtonOnTheZoomAndSizeBoxesScrollsRowByRow) {
    // The files are written before the window opens, because opening reads the directory. They
    // bring it to 44 entries against 24 visible, which leaves room to scroll.
    for (int i = 0; i < 40; ++i) cdrive.write("f" + std::to_string(100 + i) + ".txt", "x");
    openC();
    int right = w().left + w().width + 1, bottom = w().top + w().height + 1;
    hb.press(t, bottom, right, kRightButton);  // held: one row per pass and scroll delay
    hb.release(t + 5, bottom, right);
    run();
    // How many rows the hold scrolls depends on the scroll delay, so the test asks just for some
    // movement in whole rows. The single click further down must move exactly one row back.
    EXPECT_GT(w().firstShown, 0);
    EXPECT_EQ(w().firstShown % w().columns, 0);
    int down = w().firstShown;
    hb.click(hb.ticks() + 5, w().top, right, kRightButton);
    run();
    EXPECT_EQ(w().firstShown, down - w().columns);
    hb.click(hb.ticks() + 5, w().top, w().left, kRightButton);  // the close box ignores it
    run();
    EXPECT_EQ(shell->desk.dirWindows.size(), 1u);
}

TEST_F(DispatchTest, TheTitleMovesOnAHoldOnly) {
    openC();
    int left = w().left;
    hb.click(t, w().top, w().left + 10);  // a click on the title does nothing
    run();
    EXPECT_EQ(w().left, left);
    // The title is held 10 columns from the left border and that distance is kept: released at
    // column 30, the window starts at 30 - 10 = 20.
    drag(w().top, w().left + 10, 8, 30);
    EXPECT_EQ(w().top, 8);
    EXPECT_EQ(w().left, 20);
    // The left and right borders do nothing, whatever the press.
    drag(w().top + 3, w().left, 12, 5);
    drag(w().top + 3, w().left + w().width + 1, 12, 75);
    EXPECT_EQ(w().top, 8);
    EXPECT_EQ(w().left, 20);
}

TEST_F(DispatchTest, AShiftHoldAddsTheEntryForGood) {
    openC();
    pickEntry(*shell, 0, 1);
    // From the second round on, entry 2 is already selected when the hold begins. The count must
    // stay at 2; a hold that toggled the entry would leave 1.
    for (uint32_t held : {5u, 8u, 20u}) {
        hb.press(t, rowOf(2), colOf(2), kLeftButton, false, true);
        hb.release(t + held, rowOf(2), colOf(2), false, true);
        run();
        EXPECT_EQ(w().selectedCount, 2) << held;
        EXPECT_EQ(w().entries[2].selected, 1) << held;
        t = hb.ticks() + 10;
    }
}

TEST_F(DispatchTest, ZoomBoxZoomsAndRestores) {
    openC();
    hb.click(t, w().top, w().left + w().width + 1);
    run();
    EXPECT_EQ(w().top, 1);
    EXPECT_EQ(w().width, 78);
    // The box is at another place now: the record has changed to the zoomed size, so the same
    // expression gives column 0 + 78 + 1 = 79.
    hb.click(hb.ticks() + 5, w().top, w().left + w().width + 1);
    run();
    EXPECT_EQ(w().top, 5);
    EXPECT_EQ(w().left, 6);
    EXPECT_EQ(w().width, 27);
}

TEST_F(DispatchTest, DragIndicatorTextMarkAndLimits) {
    openC();
    struct Seen { int row, col; std::string text; uint8_t mark; };
    std::vector<Seen> seen;
    // Looks at the screen during each wait, since the indicator is gone once run() returns. The
    // box is recognised by its top line on row r - 1: the mark in its first cell and the corner 13
    // columns further on. Its 12 characters of text are on row r.
    hb.onWait = [&](uint32_t, const Screen& screen) {
        for (int r = 2; r < 25; ++r)
            for (int c = 0; c + 13 < 80; ++c)
                if (screen.at(r - 1, c).attr == 0x0E && screen.at(r - 1, c + 1).ch == 0xC4 &&
                    screen.at(r - 1, c + 13).ch == 0xBF)
                    seen.push_back({r - 1, c, screen.rowText(r, c + 1, 12), screen.at(r - 1, c).ch});
    };
    // The indicator appears during the hold, before the first report at t + 5, which is why the
    // first one seen has the block although that report has Ctrl down.
    hb.press(t, rowOf(1), colOf(1));
    hb.mouseReport(t + 5, 10, 40, kLeftButton, true);   // Ctrl down: M
    hb.mouseReport(t + 6, 11, 40, kLeftButton, false);  // Ctrl up: the block again
    hb.move(t + 7, 24, 79);                             // held at the box's limits
    hb.release(t + 8, 24, 79);
    run();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().text, "   1 Item   ");
    EXPECT_EQ(seen.front().mark, 0xDB);
    bool sawM = false;
    for (auto& s : seen) sawM |= s.mark == 'M';
    EXPECT_TRUE(sawM);
    EXPECT_EQ(seen.back().mark, 0xDB);
    // The box is 14 columns wide and three rows high, so on a screen ending at row 24, column 79
    // its upper left corner can get no further than row 22, column 66.
    EXPECT_EQ(seen.back().row, 22);
    EXPECT_EQ(seen.back().col, 66);
    EXPECT_EQ(shell->core.moveFlag, 0);
    // The drop acted where the box last stood (the desktop), not at the release report.
    EXPECT_EQ(m.mouse().row, 22);
    ASSERT_EQ(shell->desk.desktopIcons.size(), 1u);
    EXPECT_EQ(shell->desk.desktopIcons[0]->top, 22);
    EXPECT_EQ(shell->desk.desktopIcons[0]->left, 66);
}

TEST_F(DispatchTest, DropOnTheDesktopMakesAnIconOnlyForOneFile) {
    openC();
    drag(rowOf(1), colOf(1), 3, 50);
    ASSERT_EQ(shell->desk.desktopIcons.size(), 1u);
    EXPECT_EQ(shell->desk.desktopIcons[0]->top, 3);
    EXPECT_EQ(shell->desk.desktopIcons[0]->left, 50);
    EXPECT_EQ(shell->desk.desktopIcons[0]->label, "A.TXT");
    EXPECT_EQ(w().selectedCount, 0);
    // Holding an entry that is already selected drags the whole selection, here two files. That
    // makes no icon, yet the drop still clears the selection.
    select({1, 2});
    drag(rowOf(1), colOf(1), 6, 50);
    EXPECT_EQ(shell->desk.desktopIcons.size(), 1u);
    EXPECT_EQ(w().selectedCount, 0);
    select({0});
    drag(rowOf(0), colOf(0), 6, 50);  // a directory makes no icon
    EXPECT_EQ(shell->desk.desktopIcons.size(), 1u);
}

TEST_F(DispatchTest, DropOnADesktopIconKeepsTwoAndTakesOne) {
    openC();
    drag(rowOf(1), colOf(1), 3, 50);  // the icon at row 3, columns 50-63
    kit.activate(w().handle);
    select({2, 3});
    drag(rowOf(2), colOf(2), 3, 52);
    // Two files on one icon start nothing, and the selection is left as it was.
    EXPECT_EQ(w().selectedCount, 2);
    EXPECT_EQ(shell->desk.droppedIcon, -1);
    // The icon's file, a document, runs through its relation.
    auto edit = std::make_unique<Relation>();
    edit->extension1 = ".TXT";
    edit->programName = "EDIT.COM";
    edit->programPath = "C:\\*.*";
    shell->desk.relations.push_back(std::move(edit));
    std::vector<std::string> runs;
    // Stands in for starting a program: it records the last argument, which carries the command
    // line, and returns 0 without running anything.
    shell->startProgram = [&](bool, const std::string&, const std::vector<std::string>& argv) {
        runs.push_back(argv.back());
        return 0;
    };
    shell->cfg.runMode = 1;
    ::setenv("COMSPEC", "/stand-in/varcmd", 1);
    select({3});
    drag(rowOf(3), colOf(3), 3, 52);
    EXPECT_EQ(w().selectedCount, 0);
    // The command names A.TXT, the file behind the icon. The dragged C.TXT does not appear in it.
    EXPECT_EQ(runs, std::vector<std::string>{"EDIT.COM C:\\A.TXT"});
    EXPECT_EQ(shell->desk.droppedIcon, -1) << "set for the run, reset by it";
    ::unsetenv("COMSPEC");
}

TEST_F(DispatchTest, DropOnAnotherWindowClearsTheSelection) {
    openC();
    openC();  // a second window, one column to the right, in front
    ASSERT_EQ(shell->desk.dirWindows.size(), 2u);
    zoomWindow(*shell, 1);
    zoomWindow(*shell, 1);  // and back
    // Move the second window out of the first one's way.
    kit.activate(w(1).handle);
    // Held 10 columns in and released at column 50, the second window starts at column 40, clear
    // of the first one's right border at 34. Otherwise it would cover the entries clicked and
    // dragged below.
    drag(w(1).top, w(1).left + 10, 5, 50);
    ASSERT_GT(w(1).left, w(0).left + w(0).width + 1);
    hb.click(t, w(0).top + 1, w(0).left + 1);  // activate the first window
    t += 10;
    run();
    select({1});
    // The key has to be queued before drag(), which plays the script to its end. The release comes
    // 6 ticks after the press and this key 10 ticks after it, so it meets the confirmation box and
    // not the drag.
    hb.key(std::max(t, hb.ticks() + 5) + 10, 0x2E63);  // the copy's confirmation cancelled
    drag(rowOf(1), colOf(1), w(1).top + 2, w(1).left + 3);
    EXPECT_EQ(w(0).selectedCount, 0);
}

TEST_F(DispatchTest, DesktopIconHeldAndDroppedOnDelDisappearsElsewhereItMoves) {
    openC();
    drag(rowOf(1), colOf(1), 3, 50);
    ASSERT_EQ(shell->desk.desktopIcons.size(), 1u);
    WinHandle icon = shell->desk.desktopIcons[0]->handle;
    hb.click(t, 3, 55);  // activate the icon
    t += 10;
    run();
    ASSERT_EQ(kit.active(), icon);
    drag(3, 55, 10, 30);  // moves, shown again with its label reversed
    ASSERT_EQ(shell->desk.desktopIcons.size(), 1u);
    // The drop on DEL below removes this icon, so di may be used only up to that drag.
    const DesktopIcon& di = *shell->desk.desktopIcons[0];
    EXPECT_EQ(di.top, 10);
    EXPECT_FALSE(kit.isHidden(icon));
    EXPECT_NE(text(10, di.left, 14).find("A.TXT"), std::string::npos);
    EXPECT_EQ(attr(10, di.left), 0x47);
    drag(10, 30, 23, 63);  // onto the DEL icon
    EXPECT_TRUE(shell->desk.desktopIcons.empty());
    // Besides the icon's record, its window must be gone from the shell's lookup; a handle left
    // there would name a closed window.
    EXPECT_EQ(findWindow(*shell, icon, 11), -1);
}

TEST_F(DispatchTest, DriveIconDroppedOnDelJustMoves) {
    hb.click(t, 23, 7);  // activate C:
    t += 10;
    run();
    // The release point is on the DEL icon, where a desktop icon would be removed. The drive icon
    // must survive, with both its record and its window entry.
    drag(22, 5, 22, 61);
    ASSERT_EQ(shell->desk.driveIcons.size(), 1u);
    EXPECT_EQ(shell->desk.driveIcons[0]->left, 61);
    EXPECT_EQ(shell->desk.driveIcons[0]->top, 22);
    EXPECT_NE(findWindow(*shell, shell->desk.driveIcons[0]->handle, 11), -1);
}

TEST_F(DispatchTest, DoubleClickOnDotDotKeepsTheTemplate) {
    cdrive.mkdir("dos");
    cdrive.write("dos/x.exe", "1");
    openC();
    // The path is set before readDirectory, which takes the directory and the template from the
    // record. Going up through \"..\" then has to drop DOS and keep *.EXE.
    w().path = "C:\\DOS\\*.EXE";
    readDirectory(*shell, w(), 0);
    ASSERT_STREQ(w().entries[1].name, "..");
    hb.click(t, rowOf(1), colOf(1));
    hb.click(t + 2, rowOf(1), colOf(1));
    run();
    EXPECT_EQ(w().path, "C:\\*.EXE");
}

}  // namespace
}  // namespace vd::test
