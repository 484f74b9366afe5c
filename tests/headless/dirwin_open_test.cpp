// Opening directory windows on a drive and closing them.
#include "headless/dirwin_fixture.h"

namespace vd::test {
namespace {

// Adds nothing to the fixture, so each test fills the drive and calls start() itself. That order
// lets a test put files on the disk before the shell runs, or hand start() its own drive list.
class OpenTest : public DirWinTest {};

TEST_F(OpenTest, FirstWindowOnCInTheDefaultView) {
    file("a.txt", 100);
    file("b.txt", 23);
    cdrive.mkdir("sub");
    start();
    // Taken after start(), since the desktop already has entries of its own by then; the later
    // check is for exactly one more.
    int entriesBefore = shell->desk.windowCount();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);

    DirWindow& w = win();
    EXPECT_EQ(w.left, 6);
    // The width counts only the inside: two columns of 12 characters and a gap of 3 make 27. The
    // right border is therefore at 6 + 27 + 1 = 34.
    EXPECT_EQ(w.width, 27);
    EXPECT_EQ(w.columns, 2);
    EXPECT_EQ(w.active, 1);
    // Border at columns 6-34, rows 5-18: double line, the three corner glyphs.
    EXPECT_EQ(cell(5, 6).ch, 0xED);
    EXPECT_EQ(cell(5, 34).ch, 0x0B);
    EXPECT_EQ(cell(18, 34).ch, 0xDA);
    for (int r : {5, 18}) EXPECT_EQ(attr(r, 34), 0x31);
    EXPECT_EQ(cell(18, 6).ch, 0xC8);
    EXPECT_EQ(cell(11, 6).ch, 0xBA);
    EXPECT_EQ(cell(11, 34).ch, 0xBA);
    EXPECT_EQ(attr(11, 6), 0x3F);
    EXPECT_EQ(attr(4, 6), 0x1F);   // desktop above
    EXPECT_EQ(attr(11, 35), 0x1F); // and to the right
    // The title centred, the status line from offset 1.
    EXPECT_EQ(text(5, 16, 8), "\xCD" "C:\\*.*" "\xCD");
    // The title has 6 characters, so centring it in 27 leaves 10 cells before it. It covers
    // columns 17 to 22, and column 18 must have the title's colour.
    EXPECT_EQ(attr(5, 18), 0x4F);
    // 100 + 23 = 123 bytes: the directory SUB adds neither to the file count nor to the bytes.
    EXPECT_EQ(text(18, 7, 22), "2 Files in 123 bytes\xCD\xCD");
    EXPECT_EQ(attr(18, 7), 0x3F);
    // Entries by name, directories first, two columns.
    EXPECT_EQ(text(6, 7, 27), "SUB            A.TXT       ");
    // With two columns the entries run across first, so the third one starts the second row.
    EXPECT_EQ(text(7, 7, 12), "B.TXT       ");

    ASSERT_EQ(shell->desk.windowCount(), entriesBefore + 1);
    const WindowEntry& entry = *shell->desk.windowList.back();
    EXPECT_EQ(entry.kind, kindDirWindow);
    EXPECT_EQ(entry.index, 0);
    EXPECT_EQ(entry.handle, w.handle);
    EXPECT_EQ(kit.active(), w.handle);
    EXPECT_EQ(shell->desk.delIcon.highlight, 0);
}

TEST_F(OpenTest, SuccessiveWindowsStepRightUntilTheEdge) {
    start();
    // left = count + 5 while left + 28 stays within column 79.
    for (int n = 1; n <= 47; ++n) {
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1) << n;
        // Window 46 gets left 51, and 51 + 28 = 79 still fits. Window 47 would need 52 + 28 = 80,
        // so it goes to column 19 instead.
        EXPECT_EQ(win(n - 1).left, n <= 46 ? n + 5 : 19) << n;
    }
    // The 47th window covers columns 19 to 47, which leaves the 46th at column 51 in view on the
    // same row.
    EXPECT_EQ(cell(5, 19).ch, 0xED);
    EXPECT_EQ(cell(5, 47).ch, 0x0B);
    EXPECT_EQ(cell(5, 51).ch, 0xED);  // the 46th window's close corner beside it
}

TEST_F(OpenTest, DriveThatCannotBeEnteredLeavesTheListsAsTheyWere) {
    TempDir gone;
    // The directory behind D: still exists here and is removed only after the C: window is open.
    // The failure thus comes from opening the window, not from starting the shell.
    start({{'C', cdrive.path, false}, {'D', gone.path, false}});
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    auto entriesBefore = shell->desk.windowCount();
    ::rmdir(gone.path.c_str());

    EXPECT_EQ(openDirWindow(*shell, 'D'), 0);
    ASSERT_EQ(boxes.size(), 2u);  // the critical-error box, answered Cancel, then the report
    EXPECT_NE(boxes[0].find("Check the drive or diskette"), std::string::npos);
    EXPECT_NE(boxes[1].find("Could not locate requested drive"), std::string::npos);
    EXPECT_EQ(shell->desk.windowCount(), entriesBefore);
    EXPECT_EQ(shell->desk.dirWindows.size(), 1u);
    EXPECT_EQ(count(), 1);
    // The C: window is active and highlighted again.
    EXPECT_EQ(kit.active(), win().handle);
    EXPECT_EQ(win().active, 1);
    EXPECT_EQ(cell(11, 6).ch, 0xBA);
    ASSERT_GE(findWindow(*shell, win().handle, 11), 0);
    ::mkdir(gone.path.c_str(), 0700);
}

// Starts each test with three windows on C:, at left columns 6, 7 and 8, the last one active. The
// handles are kept apart from the windows because a close can put another window into a slot,
// after which win(i) no longer names the same one.
class CloseTest : public DirWinTest {
protected:
    void SetUp() override {
        DirWinTest::SetUp();
        file("a.txt");
        start();
        baseEntries = shell->desk.windowCount();
        for (int i = 0; i < 3; ++i) ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        for (int i = 0; i < 3; ++i) handles[i] = win(i).handle;
    }
    // setActiveHighlight is given no window, so it is called once before the kit's active window
    // changes, to turn the old highlight off, and once after, to turn the new one on.
    void activate(int i) {
        setActiveHighlight(*shell, 0);
        kit.activate(win(i).handle);
        setActiveHighlight(*shell, 1);
    }
    // Finds the desktop's entry by window handle rather than by position. If there is none, the
    // expectation fails and index 0 stands in for -1, so the subscript stays in range and the test
    // can report the failure.
    const WindowEntry& entryOf(int handle) {
        int e = findWindow(*shell, handle, 11);
        EXPECT_GE(e, 0);
        return *shell->desk.windowList[static_cast<size_t>(e < 0 ? 0 : e)];
    }
    int baseEntries = 0;
    int16_t handles[3] = {};
};

TEST_F(CloseTest, LastWindowLosesItsEntryAndTheNextBecomesActive) {
    // Set by hand, with no window really zoomed, to show that closing a window clears it.
    shell->desk.zoom.zoomed = 1;
    EXPECT_EQ(cell(11, 7).ch, 0xB3);  // the middle window is inactive: single line
    closeDirWindow(*shell, win(2));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(shell->desk.dirWindows.size(), 2u);
    EXPECT_EQ(shell->desk.windowCount(), baseEntries + 2);
    EXPECT_EQ(findWindow(*shell, handles[2], 11), -1);
    EXPECT_EQ(shell->desk.zoom.zoomed, 0);
    // The kit's new active window gets the highlight.
    EXPECT_EQ(kit.active(), handles[1]);
    EXPECT_EQ(win(1).active, 1);
    EXPECT_EQ(cell(11, 7).ch, 0xBA);
}

TEST_F(CloseTest, EarlierWindowTakesTheLastIntoItsSlot) {
    // The address is compared after the close: the last window must be the same object in its new
    // slot, not a copy, so pointers to it stay good.
    DirWindow* last = &win(2);
    activate(0);
    closeDirWindow(*shell, win(0));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(&win(0), last);
    EXPECT_EQ(win(1).handle, handles[1]);
    EXPECT_EQ(findWindow(*shell, handles[0], 11), -1);
    const WindowEntry& moved = entryOf(handles[2]);
    EXPECT_EQ(moved.kind, kindDirWindow);
    // The entry has to follow the window from slot 2 to slot 0. With a stale index it would point
    // past the two windows that are left.
    EXPECT_EQ(moved.index, 0);
    EXPECT_EQ(entryOf(handles[1]).index, 1);
    EXPECT_EQ(shell->desk.windowCount(), baseEntries + 2);
}

TEST_F(CloseTest, ClosingEveryWindowFreesTheListAndTheNextStartsAgain) {
    // Goes from the end because each close shortens the list. Counting upwards, two closes would
    // leave one window and win(2) would not exist.
    for (int i = 2; i >= 0; --i) closeDirWindow(*shell, win(i));
    EXPECT_TRUE(shell->desk.dirWindows.empty());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(shell->desk.windowCount(), baseEntries);
    EXPECT_EQ(attr(11, 6), 0x1F);
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    // The position depends on the number of open windows, so with the list empty the next one is
    // number 1 again: 1 + 5 = 6.
    EXPECT_EQ(win().left, 6);
    EXPECT_EQ(shell->desk.windowList.back()->index, 0);
}

TEST_F(CloseTest, RefusedShrinkIsReportedAndTheWindowStillGoes) {
    m.teletyped.clear();
    m.alloc.failNth(2);  // the WindowList shrinks first, then dirWindows
    closeDirWindow(*shell, win(2));
    EXPECT_EQ(m.teletyped, std::string(40, ' ') + "Woe Bessy2");
    // The refusal only costs the smaller array: the window is gone from the count and from the
    // list all the same.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(shell->desk.dirWindows.size(), 2u);
}

TEST_F(CloseTest, PointerGoesBackWhereItWasAfterTheRelease) {
    // The press is at row 6, column 8; the pointer then moves to row 12, column 40 and the button
    // is let go there. The loop below pumps only until the button is down, so the close begins
    // while it is still held.
    hb.press(hb.ticks() + 1, 6, 8);
    hb.move(hb.ticks() + 3, 12, 40);
    hb.release(hb.ticks() + 5, 12, 40);
    while (m.mouse().buttons == 0) m.pump(1);
    closeDirWindow(*shell, win(2));
    MouseState ms = m.mouse();
    EXPECT_EQ(ms.buttons, 0);
    EXPECT_EQ(ms.row, 6);
    EXPECT_EQ(ms.col, 8);
    EXPECT_TRUE(m.pointerShown());
}

TEST_F(CloseTest, GrowthFailureClosesTheWindowWithItsMessage) {
    // With a.txt the root now has 41 names, too many for 32 records, so the read has to ask for
    // more room at least twice.
    for (int i = 0; i < 40; ++i) file("f" + std::to_string(i) + ".dat");
    DirWindow* survivor = &win(2);
    activate(0);
    m.alloc.failNth(2);  // room for 16 passes, room for 32 is refused
    EXPECT_EQ(readDirectory(*shell, win(0), 0), 0);
    EXPECT_TRUE(sawBox("No available RAM, man!  Hang loose."));
    EXPECT_EQ(count(), 2);
    // The failed read closes the window it was reading into, and the last window takes slot 0.
    // From here on win(0) is another window than the one passed in.
    EXPECT_EQ(&win(0), survivor);
    EXPECT_EQ(findWindow(*shell, handles[0], 11), -1);
    EXPECT_EQ(entryOf(handles[2]).index, 0);
    EXPECT_EQ(shell->desk.windowCount(), baseEntries + 2);
}

// Every allocation of an open may fail: the open then reports and changes nothing.
TEST_F(OpenTest, EachFailedAllocationLeavesTheDesktopAsItWas) {
    // Twenty names do not fit the first 16 records, so the growth of the listing is among the
    // allocations made to fail.
    for (int i = 0; i < 20; ++i) file("f" + std::to_string(i) + ".dat");
    start();
    int entries = shell->desk.windowCount();
    int opened = 0;
    for (uint64_t nth = 1; nth <= 12; ++nth) {
        boxes.clear();
        m.alloc.failNth(nth);
        int ok = openDirWindow(*shell, 'C');
        // Disarms the failure. Otherwise a number beyond the requests of this open would stay
        // pending and hit a later one.
        m.alloc.reset();
        // Windows that did open stay open, so the expected counts rise with each success instead
        // of returning to the start.
        opened += ok;
        EXPECT_EQ(count(), opened) << nth;
        EXPECT_EQ(static_cast<int>(shell->desk.dirWindows.size()), opened) << nth;
        EXPECT_EQ(shell->desk.windowCount(), entries + opened) << nth;
        if (!ok) {
            EXPECT_EQ(boxes.size(), 1u) << nth;
        }
    }
    // Both outcomes must occur in the twelve rounds; if all opened or all failed, the loop would
    // have tested only one side.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 12);
}

}  // namespace
}  // namespace vd::test
