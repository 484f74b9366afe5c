// File icons made from a directory window's entry, and their removal.
#include "support/shell_fixture.h"

#include <cstring>

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/desktopicons.h"

namespace vd::test {
namespace {

// Makes icons by calling makeFileIcon directly, with the entry selected and the pointer placed as
// a finished drag would leave them. Messages shown in boxes are collected in problems.
class FileIconTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* name : {"A.TXT", "README.TXT", "ZZ.BAT"}) cdrive.write(name, "12345");
        start();
        // A value that the new icons must take over; the first test finds it again in icon.pause.
        block->pauseAfterRun = 1;
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        answerProblemBoxes();
    }
    DirWindow& win() { return *shell->desk.dirWindows[0]; }
    // Returns an int, so a fatal ASSERT cannot be used here. An unknown name is recorded as a
    // failure, and entry 0 keeps the caller going.
    int entryNamed(const char* name) {
        for (int i = 0; i < win().entryCount; ++i)
            if (std::strcmp(win().entries[i].name, name) == 0) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    // The file picked in the window and dropped with the pointer at (row, col).
    int drop(const char* name, int row, int col) {
        int e = entryNamed(name);
        // An entry that is already selected is not picked a second time, so its selection is left
        // as it is.
        if (!win().entries[e].selected) pickEntry(*shell, 0, e);
        // makeFileIcon takes no position; it reads the pointer, which therefore has to be set
        // first.
        m.setPointer(row, col);
        makeFileIcon(*shell, 0, e);
        return e;
    }
    int entryOf(const DesktopIcon& icon) { return findWindow(*shell, icon.handle, 11); }

};

TEST_F(FileIconTest, IconAtThePointerCell) {
    // The middle of the screen and two opposite corners. The last one is the furthest that fits,
    // as an icon 14 columns wide then ends at 66 + 13 = 79.
    struct Case { int row, col; } cases[] = {{10, 40}, {1, 0}, {24, 66}};
    auto& icons = shell->desk.desktopIcons;
    for (auto c : cases) {
        SCOPED_TRACE(c.row * 100 + c.col);
        size_t n = icons.size();
        int e = drop("README.TXT", c.row, c.col);
        ASSERT_EQ(icons.size(), n + 1);
        ASSERT_EQ(shell->desk.desktopIconCount, static_cast<int>(n + 1));
        const DesktopIcon& icon = *icons.back();
        EXPECT_EQ(icon.label, "README.TXT");
        EXPECT_EQ(icon.runFile, "README.TXT");
        EXPECT_EQ(icon.iconPath, "C:\\*.*");
        EXPECT_EQ(icon.top, c.row);
        EXPECT_EQ(icon.left, c.col);
        EXPECT_EQ(icon.active, 0);
        EXPECT_EQ(icon.pause, 1);
        Kit::Rect r;
        ASSERT_EQ(kit.rectOf(icon.handle, r), 1);
        EXPECT_EQ(r.top, c.row);
        EXPECT_EQ(r.bottom, c.row);
        EXPECT_EQ(r.left, c.col);
        EXPECT_EQ(r.right, c.col + 13);
        EXPECT_EQ(kit.borderOf(icon.handle), kBorderNone);
        // Registered under its slot.
        int we = entryOf(icon);
        ASSERT_GE(we, 0);
        EXPECT_EQ(shell->desk.windowList[we]->kind, kindDesktopIcon);
        // The desktop's entry holds the icon's position in desktopIcons, which is what ties the
        // two lists together.
        EXPECT_EQ(shell->desk.windowList[we]->index, static_cast<int>(n));
        // Deselected in its window, which is active again.
        EXPECT_EQ(win().entries[e].selected, 0);
        EXPECT_EQ(win().selectedCount, 0);
        EXPECT_EQ(win().selectedBytes, 0);
        EXPECT_EQ(win().lastPicked, -1);
        EXPECT_EQ(kit.active(), win().handle);
        EXPECT_TRUE(m.pointerShown());
        // The label centred in 0x74.
        EXPECT_EQ(text(c.row, c.col, 14), "  README.TXT  ");
        for (int col = c.col; col < c.col + 14; ++col) EXPECT_EQ(attr(c.row, col), 0x74);
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(FileIconTest, OtherSelectedEntriesStay) {
    int a = entryNamed("A.TXT");
    pickEntry(*shell, 0, a);
    shell->core.extendFlag = 1;
    int z = entryNamed("ZZ.BAT");
    pickEntry(*shell, 0, z);
    shell->core.extendFlag = 0;
    m.setPointer(3, 3);
    makeFileIcon(*shell, 0, z);
    EXPECT_EQ(win().entries[a].selected, 1);
    EXPECT_EQ(win().entries[z].selected, 0);
    EXPECT_EQ(win().selectedCount, 1);
    // Each file has 5 bytes, so of the 10 selected bytes 5 must be left.
    EXPECT_EQ(win().selectedBytes, 5);
    // The last picked entry has just been deselected, so the mark falls back to the one still
    // selected.
    EXPECT_EQ(win().lastPicked, a);
}

TEST_F(FileIconTest, EachMemoryFailureLeavesNoIcon) {
    // Requests in order: the record, the icon's window, the list slot, the WindowList
    // entry and the WindowList's slot.
    struct Case { int failAt; const char* msg; } cases[] = {
        {1, "Not enough RAM for file icon slot"},
        {2, "Not enough RAM to open file icon window"},
        {3, "*** Wow man, no RAM *** - Can't allocate array"},
        {4, "No free memory for file icon"},
        {5, "No free memory for file icon"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.failAt);
        problems.clear();
        int windows = kit.windowCount();
        int entries = shell->desk.windowCount();
        int e = entryNamed("A.TXT");
        // A failed attempt leaves the entry selected, so in practice only the first round picks
        // it.
        if (!win().entries[e].selected) pickEntry(*shell, 0, e);
        m.setPointer(10, 40);
        m.alloc.failNth(static_cast<uint64_t>(c.failAt));
        makeFileIcon(*shell, 0, e);
        m.alloc.reset();
        EXPECT_EQ(problems, std::vector<std::string>{c.msg});
        EXPECT_EQ(shell->desk.desktopIconCount, 0);
        // In the last two cases the icon was already in the list when memory ran out, so it must
        // be taken out again.
        EXPECT_TRUE(shell->desk.desktopIcons.empty());
        EXPECT_EQ(shell->desk.windowCount(), entries);
        // From the third case on the icon's window was open before the failure and has to be
        // closed again.
        EXPECT_EQ(kit.windowCount(), windows);
        // Column 45 would lie within the icon's 14 columns, so nothing of it may be left on the
        // screen.
        EXPECT_NE(attr(10, 45), 0x74);
        EXPECT_TRUE(m.pointerShown());
        // The end of the drag clears the selection, not the icon maker.
        EXPECT_EQ(win().entries[e].selected, 1);
    }
}

// --- removal ---------------------------------------------------------------------------------

class RemoveIconTest : public FileIconTest {
protected:
    // Puts three icons into slots 0, 1 and 2, one below the other at column 40, in the order
    // A.TXT, README.TXT, ZZ.BAT.
    void SetUp() override {
        FileIconTest::SetUp();
        drop("A.TXT", 2, 40);
        drop("README.TXT", 3, 40);
        drop("ZZ.BAT", 4, 40);
        ASSERT_EQ(shell->desk.desktopIconCount, 3);
    }
    // Looks the icon up by slot on each call, so after a removal the same number can mean another
    // icon.
    DesktopIcon& icon(int i) { return *shell->desk.desktopIcons[i]; }
    // As the dispatch and the icon dialog leave it: the icon active, or hidden while
    // it was dragged.
    void prepare(int i, bool hidden) {
        setActiveHighlight(*shell, 0);
        kit.activate(icon(i).handle);
        setActiveHighlight(*shell, 1);
        // hide() is given no handle, so the icon must have been made active before.
        if (hidden) kit.hide();
    }

    // Runs the same checks for an icon in view and a hidden one; the end state must not differ.
    void removeFirst(bool hidden) {
        int entries = shell->desk.windowCount();
        WinHandle gone = icon(0).handle;
        prepare(0, hidden);
        EXPECT_EQ(removeDesktopIcon(*shell, entryOf(icon(0))), 1);
        ASSERT_EQ(shell->desk.desktopIconCount, 2);
        ASSERT_EQ(shell->desk.desktopIcons.size(), 2u);
        // The last icon fills the gap instead of the others moving up: A, README, ZZ becomes ZZ,
        // README.
        EXPECT_EQ(icon(0).label, "ZZ.BAT");
        EXPECT_EQ(icon(1).label, "README.TXT");
        for (int i = 0; i < 2; ++i) {
            int we = entryOf(icon(i));
            ASSERT_GE(we, 0);
            // The entry of the moved icon must change from 2 to 0, while that of README.TXT stays
            // 1.
            EXPECT_EQ(shell->desk.windowList[we]->index, i);
            EXPECT_EQ(shell->desk.windowList[we]->kind, kindDesktopIcon);
        }
        EXPECT_EQ(shell->desk.windowCount(), entries - 1);
        EXPECT_EQ(findWindow(*shell, gone, 11), -1);
        EXPECT_FALSE(kit.isOpen(gone));
        EXPECT_EQ(attr(2, 45), 0x1F);  // the desktop shows where it was
        // The window now in front is a registered one and carries the highlight.
        EXPECT_GE(findWindow(*shell, kit.active(), 11), 0);
    }
};

TEST_F(RemoveIconTest, RemovingTheFirstMovesTheLastIntoItsSlot) { removeFirst(false); }
TEST_F(RemoveIconTest, RemovingAHiddenIconShowsItFirst) { removeFirst(true); }

TEST_F(RemoveIconTest, RemovingEveryIconEmptiesTheList) {
    for (int left : {2, 1, 0}) {
        SCOPED_TRACE(left);
        // Takes the last icon each time, so no other has to move and the indices of the rest must
        // stay as they are.
        int last = shell->desk.desktopIconCount - 1;
        prepare(last, false);
        removeDesktopIcon(*shell, entryOf(icon(last)));
        EXPECT_EQ(shell->desk.desktopIconCount, left);
        for (int i = 0; i < left; ++i) EXPECT_EQ(shell->desk.windowList[entryOf(icon(i))]->index, i);
    }
    EXPECT_TRUE(shell->desk.desktopIcons.empty());
    // Shrinking the list down to nothing must not be reported as a failed allocation.
    EXPECT_EQ(m.teletyped.find("messup"), std::string::npos);
}

TEST_F(RemoveIconTest, ShrinkFailureIsPrintedAndTheIconStillGoes) {
    prepare(1, false);
    m.teletyped.clear();
    m.alloc.failNth(2);  // the WindowList shrinks first, then the icon list
    removeDesktopIcon(*shell, entryOf(icon(1)));
    m.alloc.reset();
    EXPECT_EQ(m.teletyped, "\nBig messup sizing down file icon array!");
    EXPECT_EQ(shell->desk.desktopIconCount, 2);
    // The array could not be made smaller, yet the last icon was still moved into the freed slot
    // 1.
    EXPECT_EQ(icon(1).label, "ZZ.BAT");
}

} // namespace
} // namespace vd::test
