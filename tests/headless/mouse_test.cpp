// Press classification, activation, the directory-window press table, selection,
// navigation and drops of a dragged selection.
#include "support/shell_fixture.h"
#include "headless/dirwin_fixture.h"

#include "shell/dispatch/classify.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// --- classification --------------------------------------------------------------------

class ClassifyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        // Script times are absolute ticks. Starting 5 ahead leaves the first event in the future
        // when classify() begins to pump.
        t = hb.ticks() + 5;
    }
    // Lets the main loop's view of the press arrive, then classifies it.
    PressClass classify() {
        while ((shell->core.press = m.mouse()).buttons == 0) m.pump(1);
        // Stamped on the tick at which the press first shows, since the delays in the table below
        // count from the press.
        shell->core.clickTime = m.ticks();
        return classifyPress(*shell);
    }
    uint32_t t = 0;
};

// Pins both limits as inclusive. A release 3 ticks after the press is still Single and one at 4 is
// Hold; a second press 4 ticks after the first is still Double and one at 5 leaves the first press
// Single.
TEST_F(ClassifyTest, TimingTable) {
    struct Step { int dt; int kind; };  // 0 press left, 1 release, 2 press right, 3 press both
    struct Case { const char* name; std::vector<Step> steps; PressClass expect; } cases[] = {
        {"release before the drag delay", {{0, 0}, {2, 1}}, PressClass::Single},
        {"release at the drag delay", {{0, 0}, {3, 1}}, PressClass::Single},
        {"held past the drag delay", {{0, 0}, {4, 1}}, PressClass::Hold},
        {"second press inside the double-click delay", {{0, 0}, {1, 1}, {3, 0}, {4, 1}}, PressClass::Double},
        {"second press at the double-click delay", {{0, 0}, {1, 1}, {4, 0}, {5, 1}}, PressClass::Double},
        {"second press after the double-click delay", {{0, 0}, {1, 1}, {5, 0}, {6, 1}}, PressClass::Single},
        {"right button", {{0, 2}, {10, 1}}, PressClass::Other},
        {"both buttons while held", {{0, 0}, {1, 3}, {6, 1}}, PressClass::Other},
        {"right as the second press", {{0, 0}, {1, 1}, {2, 2}, {8, 1}}, PressClass::Other},
    };
    for (const auto& c : cases) {
        // The whole script is queued before classify() runs, because the release or second press
        // has to arrive while the classification is waiting for it.
        for (const Step& st : c.steps) {
            uint32_t at = t + static_cast<uint32_t>(st.dt);
            switch (st.kind) {
            case 0: hb.press(at, 12, 40); break;
            case 1: hb.release(at, 12, 40); break;
            case 2: hb.press(at, 12, 40, kRightButton); break;
            case 3: hb.mouseReport(at, 12, 40, kLeftButton | kRightButton); break;
            }
        }
        EXPECT_EQ(classify(), c.expect) << c.name;
        while (!hb.scriptDone() || m.mouse().buttons) m.pump(1);
        // The next case starts 10 ticks on, beyond the double-click delay of 4, so its first press
        // cannot pair with the last one of this case.
        t = hb.ticks() + 10;
    }
}

TEST_F(ClassifyTest, RightButtonIsOtherAtOnce) {
    hb.press(t, 12, 40, kRightButton);
    hb.release(t + 30, 12, 40);
    EXPECT_EQ(classify(), PressClass::Other);
    // The clock still stands at the tick of the press: the class was settled without waiting for
    // the release, which is 30 ticks away.
    EXPECT_EQ(m.ticks(), t);
}

TEST_F(ClassifyTest, CtrlAndShift) {
    // With both keys down the gesture decides: a hold sets moveFlag and leaves extendFlag 0, a
    // short click does the reverse. With one key down, hold and click give the same flags.
    struct Case { bool ctrl, shift, hold; int16_t move, extend; } cases[] = {
        {true, false, true, 1, 0},  {false, true, true, 0, 1},  {true, true, true, 1, 0},
        {true, false, false, 1, 0}, {false, true, false, 0, 1}, {true, true, false, 0, 1},
    };
    for (auto c : cases) {
        hb.press(t, 12, 40, kLeftButton, c.ctrl, c.shift);
        // 5 ticks is past the drag delay of 3 and 1 is inside it. The release repeats ctrl and
        // shift, so the keys stay down until the button is up.
        hb.release(t + (c.hold ? 5 : 1), 12, 40, c.ctrl, c.shift);
        EXPECT_EQ(classify(), c.hold ? PressClass::Hold : PressClass::Single);
        EXPECT_EQ(shell->core.moveFlag, c.move) << c.ctrl << c.shift << c.hold;
        EXPECT_EQ(shell->core.extendFlag, c.extend) << c.ctrl << c.shift << c.hold;
        while (!hb.scriptDone() || m.mouse().buttons) m.pump(1);
        t = hb.ticks() + 10;
    }
}

// --- a window on C: with a few files ---------------------------------------------------------

class DirMouseTest : public ShellTest {
protected:
    // The entries are made before the window opens, so its first listing has them. Each file holds
    // 5 bytes, from which the byte totals checked below follow: 10 for two files, 20 for all four.
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("sub");
        for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"}) cdrive.write(f, "12345");
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        t = hb.ticks() + 5;
    }
    // Looked up afresh on each call, so it needs an open window; once the list is empty, neither
    // this nor rowOf() and colOf() may be used.
    DirWindow& w() { return *shell->desk.dirWindows[0]; }
    // Screen cell of entry i in the two-column names-only layout.
    int rowOf(int i) { return w().top + 1 + i / w().columns; }
    // Entries run across before they run down, and each column takes its width plus a 3-cell gap.
    // With two columns, entry 3 is in the second row, at left + 1 + columnWidth + 3.
    int colOf(int i) { return w().left + 1 + (i % w().columns) * (w().columnWidth + 3); }
    // Queues the click without running it; the effect shows after run(). The 10 ticks added to t
    // keep two calls in a row from becoming a double click.
    void clickEntry(int i, bool shift = false) {
        hb.click(t, rowOf(i), colOf(i), kLeftButton, false, shift);
        t += 10;
    }
    std::vector<std::string> selected() { return selectedNames(w()); }
    uint32_t t = 0;
};

TEST_F(DirMouseTest, SelectionRules) {
    // Entries by name, directories first: SUB, A.TXT, B.TXT, C.TXT, D.TXT.
    ASSERT_STREQ(w().entries[1].name, "A.TXT");
    clickEntry(1);
    clickEntry(2);
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"B.TXT"}));
    clickEntry(3, true);
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"B.TXT", "C.TXT"}));
    clickEntry(4);
    run();
    // The plain click replaced one entry, not the whole selection: B.TXT went, while C.TXT stayed
    // beside the new D.TXT.
    EXPECT_EQ(selected(), (std::vector<std::string>{"C.TXT", "D.TXT"}));
    EXPECT_EQ(w().selectedBytes, 10);
    // rowOf(0) is top + 1, so this reads row top + height + 1, the bottom border, where the
    // summary stands.
    EXPECT_NE(text(rowOf(0) + w().height, w().left + 1, 24).find("2 Selected in 10 bytes"), std::string::npos);
    clickEntry(3);  // a selected entry is deselected whatever else is selected
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"D.TXT"}));
    clickEntry(0);  // a directory counts, but adds no bytes
    clickEntry(4, true);
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"SUB", "D.TXT"}));
    EXPECT_EQ(w().selectedCount, 2);
    EXPECT_EQ(w().selectedBytes, 5);
    // The result tells whether there was anything to clear: 1 for the two selected entries, then 0
    // for the empty selection.
    EXPECT_EQ(clearSelection(*shell, 0), 1);
    EXPECT_EQ(clearSelection(*shell, 0), 0);
    EXPECT_NE(text(w().top + w().height + 1, w().left + 1, 24).find("4 Files in 20 bytes"), std::string::npos);
}

TEST_F(DirMouseTest, SpaceTogglesAllButDotEntries) {
    // Gives SUB an entry besides "." and "..". Without it entryCount - 2 would be 0 and the toggle
    // would have nothing to select.
    cdrive.mkdir("sub/inner");
    enterDirectory(*shell, 0, 0);
    ASSERT_STREQ(w().entries[0].name, ".");
    toggleAll(*shell, 0);
    EXPECT_EQ(w().selectedCount, w().entryCount - 2);
    EXPECT_EQ(w().entries[0].selected, 0);
    EXPECT_EQ(w().entries[1].selected, 0);
    pickEntry(*shell, 0, 1);  // ".." cannot be picked
    EXPECT_EQ(w().entries[1].selected, 0);
    toggleAll(*shell, 0);
    EXPECT_EQ(w().selectedCount, 0);
    EXPECT_NE(text(w().top + w().height + 1, w().left + 1, 20).find("Files in"), std::string::npos);
}

TEST_F(DirMouseTest, GapPicksTheEntryBeforeItAndRightOfTheLastColumnNothing) {
    hb.click(t, rowOf(0), colOf(0) + 14);  // the last blank of the gap after SUB
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"SUB"}));
    clearSelection(*shell, 0);
    w().multiColumn = 0;
    // The new multiColumn takes effect through the layout. rowOf(1) below depends on it: with one
    // column, entry 1 moves down to top + 2.
    layoutWindow(*shell, 0);
    hb.click(hb.ticks() + 5, rowOf(1), colOf(0) + 16);  // right of the only column
    run();
    EXPECT_TRUE(selected().empty());
}

TEST_F(DirMouseTest, DoubleClickEntersAndDotDotLeaves) {
    hb.click(t, rowOf(0), colOf(0));
    // 2 ticks after the first press, inside the double-click delay of 4.
    hb.click(t + 2, rowOf(0), colOf(0));
    run();
    EXPECT_EQ(w().path, "C:\\SUB\\*.*");
    ASSERT_STREQ(w().entries[1].name, "..");
    hb.click(hb.ticks() + 5, rowOf(1), colOf(1));
    hb.click(hb.ticks() + 7, rowOf(1), colOf(1));
    run();
    EXPECT_EQ(w().path, "C:\\*.*");
}

TEST_F(DirMouseTest, NavigationKeepsTheTemplate) {
    cdrive.mkdir("dos");
    cdrive.write("dos/x.exe", "1");
    w().path = "C:\\DOS\\*.EXE";
    readDirectory(*shell, w(), 0);
    ASSERT_STREQ(w().entries[1].name, "..");
    // Entry 1 is "..", so this goes up: DOS is dropped from the path and *.EXE stays.
    enterDirectory(*shell, 0, 1);
    EXPECT_EQ(w().path, "C:\\*.EXE");
    ASSERT_STREQ(w().entries[1].name, "SUB");  // DOS, SUB
    enterDirectory(*shell, 0, 1);
    ASSERT_STREQ(w().entries[0].name, ".");
    enterDirectory(*shell, 0, 0);  // "." re-reads the same directory
    EXPECT_EQ(w().path, "C:\\SUB\\*.EXE");
}

TEST_F(DirMouseTest, LeaveDoesNothingWhenDotDotIsNotAmongTheFirstTwo) {
    enterDirectory(*shell, 0, 0);  // C:\SUB: ".", ".."
    // Makes the name ".x", so neither of the first two entries reads ".." and the path must stay
    // as it is.
    w().entries[1].name[1] = 'x';  // as if a sort had moved ".." further down
    leaveDirectory(*shell, 0);
    EXPECT_EQ(w().path, "C:\\SUB\\*.*");
}

TEST_F(DirMouseTest, VanishedDirectoryGoesToTheRoot) {
    enterDirectory(*shell, 0, 0);
    std::string sub = cdrive.path + "/sub";
    ASSERT_EQ(::rmdir(sub.c_str()), 0);
    std::string seen;
    // The message is caught while the box is on screen, because enterDirectory() returns after it
    // has been answered.
    hb.onWait = [&](uint32_t, const Screen& screen) {
        if (seen.empty() && screen.rowText(11, 0, 80).find("No such directory") != std::string::npos)
            seen = screen.rowText(11, 0, 80);
    };
    // Queued before the call, since the box waits for its key inside enterDirectory().
    hb.key(hb.ticks() + 2, 0x1C0D);
    enterDirectory(*shell, 0, 0);
    EXPECT_NE(seen.find("No such directory - About to re-read disk"), std::string::npos);
    EXPECT_EQ(w().path, "C:\\*.*");
}

TEST_F(DirMouseTest, FirstPressOnAnInactiveWindowOnlyActivatesIt) {
    // Activate the DEL icon by a click, then click an entry of the window.
    hb.click(t, 23, 62);
    // hb.click() does not advance t as clickEntry() does, so the gap before the next click is
    // added by hand.
    t += 10;
    run();
    EXPECT_EQ(kit.active(), shell->desk.delIcon.handle);
    clickEntry(1);
    run();
    EXPECT_EQ(kit.active(), w().handle);
    EXPECT_TRUE(selected().empty());
    clickEntry(1);
    run();
    EXPECT_EQ(selected(), (std::vector<std::string>{"A.TXT"}));
}

TEST_F(DirMouseTest, FrameCorners) {
    // width and height measure the inside of the window; the frame adds one cell on each side.
    int right = w().left + w().width + 1;
    int bottom = w().top + w().height + 1;
    // The right button on the size box scrolls (nothing to scroll here), on the
    // close box does nothing.
    hb.click(t, w().top, w().left, kRightButton);
    run();
    ASSERT_EQ(shell->desk.dirWindows.size(), 1u);
    hb.click(hb.ticks() + 5, bottom, right, kRightButton);
    hb.click(hb.ticks() + 12, bottom, w().left + 3);  // the bottom border does nothing
    run();
    ASSERT_EQ(shell->desk.dirWindows.size(), 1u);
    // The close box closes.
    hb.click(hb.ticks() + 5, w().top, w().left);
    run();
    EXPECT_TRUE(shell->desk.dirWindows.empty());
}

TEST_F(DirMouseTest, DragIndicatorCountsAndMarks) {
    std::vector<std::string> tops;
    hb.onWait = [&](uint32_t, const Screen& screen) {
        for (int r = 1; r < 25; ++r) {
            std::string row = screen.rowText(r, 0, 80);
            if (row.find("Item") != std::string::npos) tops.push_back(screen.rowText(r - 1, 0, 80) + "|" + row);
        }
    };
    pickEntry(*shell, 0, 1);
    // Acts as Shift would, so the second pick adds to the first and two entries are dragged. It is
    // reset before the press.
    shell->core.extendFlag = 1;
    pickEntry(*shell, 0, 2);
    shell->core.extendFlag = 0;
    hb.press(t, rowOf(1), colOf(1));
    // The button has been down for 5 ticks by now, longer than the drag delay, so the press counts
    // as a hold and starts a drag.
    hb.move(t + 5, 10, 40);
    hb.mouseReport(t + 6, 10, 41, kLeftButton, true);  // Ctrl
    hb.move(t + 7, 24, 79);                            // beyond the limits
    hb.release(t + 8, 24, 79, true);
    run();
    ASSERT_FALSE(tops.empty());
    EXPECT_NE(tops.front().find("2 Items"), std::string::npos);
    bool sawBlock = false, sawM = false;
    // The marks are sought over all collected frames, as the pointer position and the Ctrl state
    // change during the drag.
    for (auto& r : tops) {
        if (r.find("\xDB") != std::string::npos) sawBlock = true;
        if (r.find("M\xC4") != std::string::npos) sawM = true;
    }
    EXPECT_TRUE(sawBlock);
    EXPECT_TRUE(sawM);
    EXPECT_EQ(shell->core.moveFlag, 1);
}

// keeps tells whether both picked entries are still selected after the drop. An answer of 0 queues
// no key.
struct DropCase {
    const char* name;
    int row, col;       // release cell; -1 = on entry `entry`
    int entry;
    bool keeps;
    uint16_t answer = 0;  // a key for the box the drop opens
};

TEST_F(DirMouseTest, DropsAndTheSelectionAfterwards) {
    DropCase cases[] = {
        {"empty desktop, two selected", 3, 60, 0, false},
        {"drive icon", 22, 16, 0, false},
        {"DEL icon, its confirmation cancelled", 22, 62, 0, false, 0x2E63},
        {"same window, a file", -1, -1, 4, true},
        {"same window, the dragged entry", -1, -1, 1, true},
        {"same window, a directory, its confirmation cancelled", -1, -1, 0, false, 0x2E63},
    };
    for (const auto& c : cases) {
        clearSelection(*shell, 0);
        // A drop may leave something else active, and a press on an inactive window would merely
        // activate it instead of starting the drag.
        kit.activate(w().handle);
        shell->core.extendFlag = 1;
        pickEntry(*shell, 0, 1);
        pickEntry(*shell, 0, 2);
        shell->core.extendFlag = 0;
        int row = c.row < 0 ? rowOf(c.entry) : c.row;
        int col = c.col < 0 ? colOf(c.entry) : c.col;
        uint32_t at = hb.ticks() + 5;
        hb.press(at, rowOf(1), colOf(1));
        hb.move(at + 5, row, col);
        hb.release(at + 6, row, col);
        // 4 ticks after the release, so the key comes when the drop has opened its box.
        if (c.answer) hb.key(at + 10, c.answer);
        run();
        EXPECT_EQ(w().selectedCount, c.keeps ? 2 : 0) << c.name << " at " << m.mouse().row << "," << m.mouse().col;
        kit.activate(w().handle);
    }
}

}  // namespace
}  // namespace vd::test
