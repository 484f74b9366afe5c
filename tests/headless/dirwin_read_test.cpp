// Reading directories under a template, Select Template, Update Window and the sort
// order of a re-read.
#include <sys/time.h>

#include "headless/dirwin_fixture.h"

namespace vd::test {
namespace {

using Names = std::vector<std::string>;

// Gives the tests one window on C: and two ways to read it again: directly, through reread(), or
// through the Select Template dialog with scripted keys.
class ReadTest : public DirWinTest {
protected:
    // Tests create their files before this call when the first listing should show them. The
    // ASSERT leaves only this helper, not the test that called it.
    void open() {
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    }
    // Puts the path and template straight into the window and reads, without a dialog. Returns
    // what readDirectory returns, 1 for a complete listing.
    int reread(const std::string& path) {
        win().path = path;
        return readDirectory(*shell, win(), 0);
    }
    // Types `typed` into the Select Template dialog and ends it with `last`.
    void selectTemplateTyping(const std::string& typed, uint16_t last = 0x1C0D) {
        // The keys are scheduled first, one per tick, because selectTemplate waits for input
        // itself and returns only when the dialog has ended.
        uint32_t t = hb.ticks() + 1;
        // The cast keeps characters from 0x80 up from turning into negative values where char is
        // signed.
        for (char c : typed) hb.key(t++, keyCodeForChar(static_cast<uint8_t>(c)));
        hb.key(t, last);
        selectTemplate(*shell);
    }
};

TEST_F(ReadTest, SubdirectoryWithExeTemplate) {
    cdrive.mkdir("dos");
    cdrive.mkdir("dos/sub2");
    cdrive.mkdir("dos/sub1.x");
    // The file named just "exe" has no extension and must not match *.EXE. Directories are listed
    // whatever the template, as SUB1.X and SUB2 show.
    for (const char* f : {"dos/a.exe", "dos/b.exe", "dos/c.com", "dos/readme", "dos/exe"}) file(f, 3);
    open();
    ASSERT_EQ(reread("C:\\DOS\\*.EXE"), 1);
    EXPECT_EQ(names(), (Names{".", "..", "SUB1.X", "SUB2", "A.EXE", "B.EXE"}));
    // Entries 0 to 3 are the directories, so index 4 is the first file.
    EXPECT_EQ(win().entries[4].size, 3);
    EXPECT_EQ(win().entries[2].size, 0);
    EXPECT_EQ(win().entries[2].isFile, 0);
    // The title has 12 characters, and (27 - 12) / 2 = 7 cells come before it, which puts its
    // start at left + 1 + 7.
    EXPECT_EQ(text(5, win().left + 8, 12), "C:\\DOS\\*.EXE");
    // Inside row 12 is the bottom border, just below the 12 rows of entries. Two files of 3 bytes
    // give 6.
    EXPECT_EQ(inside(0, 12, 0, 20), "2 Files in 6 bytes\xCD\xCD");
}

TEST_F(ReadTest, ReadOnlyDirectoryIsADirectory) {
    // The write permission is taken away before the window opens, so the first listing already
    // meets the read-only directory.
    std::string ro = cdrive.mkdir("locked");
    ::chmod(ro.c_str(), 0555);
    open();
    ASSERT_EQ(names(), (Names{"LOCKED"}));
    EXPECT_EQ(win().entries[0].isFile, 0);
}

// A root has no "." and ".." entries, so unlike a subdirectory it can come out with no entry at
// all. The listing then holds no memory either.
TEST_F(ReadTest, EmptyRootListsNothing) {
    open();
    EXPECT_EQ(win().entryCount, 0);
    EXPECT_TRUE(win().entries.empty());
    EXPECT_EQ(win().allocated, 0u);
    EXPECT_EQ(inside(0, 12, 0, 18), "0 Files in 0 bytes");
    EXPECT_EQ(inside(0, 0, 0, 27), std::string(27, ' '));
}

// The array grows by 16 records whenever the stored count reaches one short of the
// room; each step, and the final trim, asks the allocation point once.
TEST_F(ReadTest, GrowthStepsAskTheAllocationPoint) {
    // Entries listed in a subdirectory ("." and ".." included) and names not matching.
    struct Case { int listed, others; uint64_t requests; } cases[] = {
        {3, 0, 2},      // room for 16, then the trim
        {15, 0, 2},     // the 15th entry is the last: no need to grow
        {16, 500, 3},   // grown once, to 32, though 500 names do not match
        {32, 0, 4},     // 16, 32, 48
    };
    // Opened before the loop so that the requests made for the window itself are not counted.
    open();
    int dir = 0;
    for (const auto& c : cases) {
        std::string d = "d" + std::to_string(++dir);
        cdrive.mkdir(d);
        // The two dot entries make up the rest: for 16 listed entries, 14 files are written.
        for (int i = 0; i < c.listed - 2; ++i) file(d + "/f" + std::to_string(i) + ".bak");
        for (int i = 0; i < c.others; ++i) file(d + "/g" + std::to_string(i) + ".txt");
        uint64_t before = m.alloc.requests;
        std::string path = "C:\\D" + std::to_string(dir) + "\\*.BAK";
        ASSERT_EQ(reread(path), 1);
        EXPECT_EQ(win().entryCount, c.listed) << path;
        EXPECT_EQ(win().allocated, static_cast<size_t>(c.listed));
        // For 32 entries the requests are 16 records, 32 when 15 are stored and another name
        // comes, 48 when 31 are stored, and the trim to 32: four in all.
        EXPECT_EQ(m.alloc.requests - before, c.requests) << path;
    }
}

TEST_F(ReadTest, FailedTrimKeepsTheCompleteListing) {
    for (int i = 0; i < 3; ++i) file("f" + std::to_string(i));
    open();
    m.teletyped.clear();
    m.alloc.failNth(2);  // room for 16 passes, the trim to 3 records fails
    ASSERT_EQ(readDirectory(*shell, win(), 0), 1);
    EXPECT_EQ(m.teletyped, "\nBig problemo! - tell them Vardeck authors!");
    EXPECT_EQ(win().entryCount, 3);
    // The read succeeds with the larger block still in place, so allocated may exceed entryCount
    // after a failed trim.
    EXPECT_EQ(win().allocated, 16u);
}

TEST_F(ReadTest, SelectTemplateDialog) {
    cdrive.mkdir("sub");
    cdrive.mkdir("sub/inner");
    for (const char* f : {"sub/a.bak", "sub/b.bak", "sub/c.txt", "sub/readme"}) file(f);
    open();
    ASSERT_EQ(reread("C:\\SUB\\*.*"), 1);
    std::vector<std::string> dialog;
    uint8_t borderAttr = 0, textAttr = 0, interiorAttr = 0;
    // Keeps the handler that was set before, and the new one passes each wait on to it, so the
    // dialog is only observed on the way.
    auto answer = hb.onWait;
    hb.onWait = [&](uint32_t now, const Screen& screen) {
        size_t at = screen.rowText(9).find("Enter search");
        // The picture is taken once, at the first wait that shows the dialog; the five cases open
        // it again and again.
        if (dialog.empty() && at != std::string::npos) {
            // Rows 7 to 17 give the 11 lines checked below, so dialog[n] is screen row 7 + n. The
            // 36 columns are two corners and 34 line characters.
            for (int r = 7; r <= 17; ++r) dialog.push_back(screen.rowText(r, 22, 36));
            borderAttr = screen.at(7, 22).attr;
            textAttr = screen.at(9, static_cast<int>(at)).attr;
            interiorAttr = screen.at(15, 30).attr;
        }
        answer(now, screen);
    };
    struct Case { std::string typed; uint16_t last; const char* path; Names listed; } cases[] = {
        {"C:\\TMP\\*.BAK", 0x1C0D, "C:\\SUB\\*.BAK", {".", "..", "INNER", "A.BAK", "B.BAK"}},
        {".txt", 0x1C0D, "C:\\SUB\\*.TXT", {".", "..", "INNER", "C.TXT"}},
        {"", 0x1C0D, "C:\\SUB\\*.*", {".", "..", "INNER", "A.BAK", "B.BAK", "C.TXT", "README"}},
        {"r*", 0x1C0D, "C:\\SUB\\R*", {".", "..", "INNER", "README"}},
        {"*.BAK", 0x011B, "C:\\SUB\\*.*", {".", "..", "INNER", "A.BAK", "B.BAK", "C.TXT", "README"}},
    };
    // The cases run one after another in the same window. A drive and path typed in are dropped,
    // ".txt" becomes "*.TXT", and empty input means "*.*". Ended with 0x011B, the typed text is
    // ignored and the template becomes "*.*", not the "R*" of the case before.
    for (const auto& c : cases) {
        selectTemplateTyping(c.typed, c.last);
        EXPECT_EQ(win().path, c.path) << c.typed;
        EXPECT_EQ(names(), c.listed) << c.typed;
    }
    ASSERT_EQ(dialog.size(), 11u);
    EXPECT_EQ(dialog[0], "\xDA" + std::string(34, '\xC4') + "\xBF");
    EXPECT_NE(dialog[2].find("Enter search template."), std::string::npos);
    EXPECT_NE(dialog[3].find("Wildcards okay, no path or drive."), std::string::npos);
    EXPECT_EQ(dialog[6].substr(0, 13), "\xB3 Template:  ");
    EXPECT_EQ(borderAttr, 0x7E);
    EXPECT_EQ(textAttr, 0x17);
    EXPECT_EQ(interiorAttr, 0x71);
    EXPECT_FALSE(m.screen.cursorVisible);
    EXPECT_TRUE(shell->core.boundaryHeld);
    // The dialog must hand control back to the directory window it was opened from.
    EXPECT_EQ(kit.active(), win().handle);
}

// A large directory keeps the shell busy: the title that says so reaches the terminal
// before the reading starts, for a new window as for a re-read.
TEST_F(ReadTest, ReadingTitleIsPresentedBeforeTheRead) {
    file("one.txt");
    std::vector<std::string> presented;
    // Set before open(), so that the first read is caught too. Row 5 is the title row of the first
    // window.
    hb.onPresent = [&](uint32_t, const Screen& screen) { presented.push_back(screen.rowText(5)); };
    open();
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_NE(presented[0].find("Reading files in..."), std::string::npos) << presented[0];
    // Once the read is over the ordinary title has replaced the notice.
    EXPECT_EQ(text(5, 0, 80).find("Reading files in..."), std::string::npos);

    presented.clear();
    ASSERT_EQ(reread("C:\\*.*"), 1);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_NE(presented[0].find("Reading files in..."), std::string::npos) << presented[0];
}

TEST_F(ReadTest, UpdateWindowShowsTheRootWithAllFiles) {
    cdrive.mkdir("dos");
    file("dos/x.exe");
    file("top.txt");
    open();
    ASSERT_EQ(reread("C:\\DOS\\*.EXE"), 1);
    // Both parts of the path are reset: the directory DOS goes back to the root, and *.EXE to *.*.
    updateWindow(*shell, 0);
    EXPECT_EQ(win().path, "C:\\*.*");
    EXPECT_EQ(names(), (Names{"DOS", "TOP.TXT"}));
}

// Sets the access and the modification time to the same second, so that the order by date does not
// depend on when the files were written.
void touch(const std::string& path, int64_t unixSeconds) {
    struct timeval tv[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
    ::utimes(path.c_str(), tv);
}

TEST_F(ReadTest, SortOrderChangeReReads) {
    // The directory's name sorts after the others, yet it must come first in each order.
    cdrive.mkdir("zdir");
    touch(cdrive.write("big.txt", std::string(300, 'x')), 700000000);
    touch(cdrive.write("a.com", std::string(20, 'x')), 800000000);
    touch(cdrive.write("new", ""), 900000000);
    open();
    struct Case { int order; Names listed; } cases[] = {
        {1, {"ZDIR", "A.COM", "BIG.TXT", "NEW"}},
        {2, {"ZDIR", "BIG.TXT", "A.COM", "NEW"}},
        {3, {"ZDIR", "NEW", "A.COM", "BIG.TXT"}},
        {4, {"ZDIR", "NEW", "A.COM", "BIG.TXT"}},
    };
    // Order 2 follows the rising times. Orders 3 and 4 give the same list, because the sizes 0, 20
    // and 300 and the extensions none, COM and TXT rise together in these files.
    for (const auto& c : cases) {
        file("late.tmp");  // the new order comes with a fresh read from the disk
        setSortOrder(*shell, c.order);
        // Only the disk loses the file; the listing already read still has its name.
        std::remove((cdrive.path + "/late.tmp").c_str());
        EXPECT_EQ(win().sortOrder, c.order);
        Names got = names();
        // Exactly one LATE.TMP proves that the disk was read again. It is taken out before the
        // comparison, as its place depends on the order.
        EXPECT_EQ(std::erase(got, "LATE.TMP"), 1u) << c.order;
        EXPECT_EQ(got, c.listed) << c.order;
    }
    // Orders 0 and 7 keep the order of the directory search.
    Names searched;
    FindData fd;
    // The expected names come from a search of the same path, not from a fixed list, so the test
    // holds whatever order the search returns.
    for (bool more = dos->findFirst("C:\\*.*", kAttrDirectory, fd); more; more = dos->findNext(fd))
        searched.push_back(fd.name);
    for (int order : {0, 7}) {
        setSortOrder(*shell, order);
        EXPECT_EQ(names(), searched) << order;
    }
}

}  // namespace
}  // namespace vd::test
