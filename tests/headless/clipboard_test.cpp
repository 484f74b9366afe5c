// The clipboard by keys: Ctrl-C or Ctrl-X in one directory window, Ctrl-V in another or
// on a drive icon, through the boxes of a drop, checked on disk; its refusals; and
// entries deleted, renamed or replaced after they were taken.
#include "headless/copy_fixture.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class ClipboardTest : public TwoDriveCopyTest {
protected:
    void SetUp() override {
        TwoDriveCopyTest::SetUp();
        scene();
    }
    // C:\SRC holds A.TXT, "Long Name.txt" and TREE (B.TXT, SUB\C.TXT); C:\DST and D:\ are
    // empty; no window is open.
    void scene() {
        // A window closes as the active one.
        while (!shell->desk.dirWindows.empty()) {
            kit.activate(win(0).handle);
            closeDirWindow(*shell, win(0));
        }
        fs::remove_all(path("src"));
        fs::remove_all(path("dst"));
        for (const auto& e : fs::directory_iterator(ddrive.path)) fs::remove_all(e.path());
        put("src/a.txt", pattern(70000, 1));
        put("src/Long Name.txt", "long\n");
        put("src/tree/b.txt", "b");
        put("src/tree/sub/c.txt", "c");
        fs::create_directories(path("dst"));
        boxes.clear();
    }
    // `key` with window `i` active (-1: the D: drive icon).
    void keyIn(int i, uint16_t key) {
        ASSERT_EQ(kit.activate(i >= 0 ? win(i).handle : driveIcon('D')), 1);
        keyDispatch(*shell, key);
    }
    WinHandle driveIcon(char letter) const {
        for (const auto& icon : shell->desk.driveIcons)
            if (icon->letter == letter) return icon->handle;
        ADD_FAILURE() << "no drive icon " << letter;
        return 0;
    }
    // The host names the clipboard holds, sorted.
    Names taken() const {
        Names names;
        for (const ClipItem& item : shell->clip.items) names.push_back(item.host);
        std::sort(names.begin(), names.end());
        return names;
    }
    const Names kAll{"Long Name.txt", "a.txt", "tree"};
};

// Taken by Ctrl-C or Ctrl-X, put by Ctrl-V into a window on another drive, onto a drive
// icon (its root) and into a window on the same drive (a move renames there).
TEST_F(ClipboardTest, CopiedAndMovedIntoAWindowOrOntoADriveIcon) {
    struct Case {
        const char* what;
        bool move;
        const char* target;  // a window's directory; "" for the D: drive icon
    } cases[] = {
        {"copy into D:\\", false, "D:\\"},
        {"move into D:\\", true, "D:\\"},
        {"copy onto the D: icon", false, ""},
        {"move onto the D: icon", true, ""},
        {"move into C:\\DST", true, "C:\\DST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        const std::string target = c.target;
        int src = openWin("C:\\SRC");
        int dst = target.empty() ? -1 : openWin(target);
        select(src, {"A.TXT", "LONGNA~1.TXT", "TREE"});
        keyIn(src, c.move ? keys::CtrlX : keys::CtrlC);
        EXPECT_EQ(taken(), kAll);
        keyIn(dst, keys::CtrlV);
        EXPECT_EQ(messages("confirm"), Names{c.move ? "About to MOVE" : "About to COPY"});
        EXPECT_EQ(messages("problem"), Names{});
        auto there = [&](const std::string& rel) { return target[0] == 'C' ? slurp("dst/" + rel) : dslurp(rel); };
        EXPECT_TRUE(there("a.txt") == pattern(70000, 1));
        EXPECT_EQ(there("Long Name.txt"), "long\n");
        EXPECT_EQ(there("tree/b.txt"), "b");
        EXPECT_EQ(there("tree/sub/c.txt"), "c");
        EXPECT_EQ(hostNames("src"), c.move ? Names{} : kAll);
        // A move empties the clipboard; a copy keeps it for another Ctrl-V.
        EXPECT_EQ(taken(), c.move ? Names{} : kAll);
        // The windows show what changed ("." and ".." stay).
        EXPECT_EQ(win(src).entryCount, c.move ? 2 : 5);
        if (dst >= 0) {
            EXPECT_GE(entry(dst, "TREE"), 0);
        }
    }
}

// The refusals of a drop: a directory into itself, a file onto itself. Nothing changes;
// a move says, as a drop's does, that it kept its sources.
TEST_F(ClipboardTest, IntoItselfAndOntoItselfAreRefused) {
    const std::string intoItself = "Cannot move a directory into itself!  Cancelling...";
    const std::string kept = "Item(s) were skipped... NOT DELETING ORIGINALS";
    struct Case {
        const char* what;
        uint16_t take;
        const char* entry;
        const char* target;
        Names problems;
    } cases[] = {
        {"copy into itself", keys::CtrlC, "TREE", "C:\\SRC\\TREE", {intoItself}},
        {"move into itself", keys::CtrlX, "TREE", "C:\\SRC\\TREE\\SUB", {intoItself, kept}},
        {"copy onto itself", keys::CtrlC, "A.TXT", "C:\\SRC", {"C:\\SRC\\A.TXT cannot be copied onto itself!  Skipping..."}},
        {"move onto itself", keys::CtrlX, "A.TXT", "C:\\SRC", {"C:\\SRC\\A.TXT cannot be moved onto itself!  Skipping..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        int src = openWin("C:\\SRC");
        select(src, {c.entry});
        keyIn(src, c.take);
        keyIn(openWin(c.target), keys::CtrlV);
        EXPECT_EQ(messages("problem"), c.problems);
        EXPECT_EQ(hostNames("src"), kAll);
        EXPECT_EQ(hostNames("src/tree"), (Names{"b.txt", "sub"}));
        EXPECT_EQ(hostNames("src/tree/sub"), Names{"c.txt"});
        EXPECT_TRUE(slurp("src/a.txt") == pattern(70000, 1));
    }
}

// An entry deleted, renamed or replaced after Ctrl-C is told at Ctrl-V, and nothing is
// taken in its place; the other entries go as they would.
TEST_F(ClipboardTest, AnEntryGoneOrReplacedSinceItWasTakenIsToldAndLeftOut) {
    const std::string gone = "C:\\SRC\\A.TXT is no longer there!  Skipping...";
    const std::string other = "C:\\SRC\\A.TXT was replaced since it was taken!  Skipping...";
    enum class Change { deleted, renamed, replaced };
    struct Case {
        const char* what;
        bool move;
        Change change;
        Names problems;
        Names src;  // what C:\SRC holds afterwards
    } cases[] = {
        {"deleted", false, Change::deleted, {gone}, {"Long Name.txt", "tree"}},
        {"renamed", false, Change::renamed, {gone}, {"Long Name.txt", "tree", "z.txt"}},
        {"replaced", false, Change::replaced, {other}, {"Long Name.txt", "a.txt", "tree"}},
        {"replaced, then moved", true, Change::replaced,
         {other, "Item(s) were skipped... NOT DELETING ORIGINALS"}, {"Long Name.txt", "a.txt", "tree"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\");
        select(src, {"A.TXT", "LONGNA~1.TXT"});
        keyIn(src, c.move ? keys::CtrlX : keys::CtrlC);
        switch (c.change) {
        case Change::deleted:
            fs::remove(path("src/a.txt"));
            break;
        case Change::renamed:
            fs::rename(path("src/a.txt"), path("src/z.txt"));
            break;
        case Change::replaced:
            // Written beside it and renamed over it: another file under the same name.
            put("src/new.tmp", "other");
            fs::rename(path("src/new.tmp"), path("src/a.txt"));
            break;
        }
        keyIn(dst, keys::CtrlV);
        EXPECT_EQ(messages("problem"), c.problems);
        EXPECT_EQ(dnames(""), Names{"Long Name.txt"});
        EXPECT_EQ(dslurp("Long Name.txt"), "long\n");
        EXPECT_EQ(hostNames("src"), c.src);
        if (c.change == Change::replaced) {
            EXPECT_EQ(slurp("src/a.txt"), "other");
        }
    }
}

// With nothing selected Ctrl-C takes the cursor entry; with neither, or on "..", it
// takes nothing and the clipboard keeps what it held. Ctrl-V with nothing held does
// nothing.
TEST_F(ClipboardTest, TheCursorEntryIsTakenWhenNothingIsSelected) {
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    keyIn(dst, keys::CtrlV);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dnames(""), Names{});

    win(src).cursor = entry(src, "A.TXT");
    keyIn(src, keys::CtrlC);
    EXPECT_EQ(taken(), Names{"a.txt"});
    win(src).cursor = kNoCursor;
    keyIn(src, keys::CtrlX);
    win(src).cursor = entry(src, "..");
    keyIn(src, keys::CtrlX);
    EXPECT_EQ(taken(), Names{"a.txt"});
    EXPECT_FALSE(shell->clip.move);
    keyIn(dst, keys::CtrlV);
    EXPECT_TRUE(dslurp("a.txt") == pattern(70000, 1));
}

} // namespace
} // namespace vd::test
