// Deleting a window's selection: trees removed depth first, what stays (hidden files,
// read-only files, the directories above them, whatever a link points to), the
// confirmation, the progress counts, a vanished directory and the current drive.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "headless/dirwin_fixture.h"
#include "shell/fileops/fileops.h"

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Fixture whose host temp directories stand in for drives C: and D:. A test puts its files first
// and then calls open, because select, reread and remove need the started shell and its window.
// Files put after that show in the window only once it is read again.
class DeleteTest : public DirWinTest {
protected:
    // Never mapped to a drive letter, so the shell can get at its files only by following a link
    // out of C:.
    TempDir ddrive, outside;
    // The host working directory follows the DOS one into the drives: leave them first.
    void TearDown() override {
        // The empty branch consumes the result, since some C libraries mark chdir as a call whose
        // result must be used.
        if (::chdir("/") != 0) {}
        DirWinTest::TearDown();
    }

    // C: and D: with a window on `letter`, the current drive the other one.
    void open(char letter = 'C') {
        start({DriveMapEntry{'C', cdrive.path, false}, DriveMapEntry{'D', ddrive.path, false}});
        ASSERT_EQ(openDirWindow(*shell, letter), 1);
        // Drives count from A: as 0, so 3 is D: and 2 is C:. Starting on the other drive makes a
        // delete that relies on the current drive show up.
        dos->selectDrive(letter == 'C' ? 3 : 2);
        // Input is scheduled relative to t, which lies a little ahead of the clock so that no
        // event falls in the past.
        t = hb.ticks() + 2;
    }
    const TempDir& drive(char letter) const { return letter == 'C' ? cdrive : ddrive; }
    void put(const std::string& rel, const std::string& content = "x") {
        fs::create_directories(fs::path(cdrive.path + "/" + rel).parent_path());
        std::ofstream(cdrive.path + "/" + rel) << content;
    }
    bool exists(const std::string& rel) const {
        // symlink_status looks at the link itself: a link whose target is gone still exists, and a
        // removed link is gone even though its target remains.
        return fs::exists(fs::symlink_status(cdrive.path + "/" + rel));
    }
    // The host needs write permission on the directory, not on the file, to unlink it. A refusal
    // to delete such a file therefore comes from the code under test.
    void readOnly(const std::string& rel) { ::chmod((cdrive.path + "/" + rel).c_str(), 0444); }
    // Picks entries by their upper case DOS names, with the extend flag set so that each pick adds
    // to the ones before. The count at the end catches a misspelt or unlisted name as well as a
    // selection left over from earlier.
    void select(const Names& wanted) {
        kit.activate(win().handle);
        shell->core.extendFlag = 1;
        for (int i = 0; i < win().entryCount; ++i)
            for (const auto& n : wanted)
                if (n == win().entries[i].name) pickEntry(*shell, 0, i);
        shell->core.extendFlag = 0;
        ASSERT_EQ(win().selectedCount, static_cast<int>(wanted.size()));
    }
    void reread() {
        kit.activate(win().handle);
        readDirectory(*shell, win(), 0);
    }
    // Deletes without the confirmation.
    void remove() {
        // The setting stays off for the rest of the test, so a test about the question calls
        // deleteSelection itself.
        shell->cfg.confirmDelete = 0;
        deleteSelection(*shell, 0);
    }
    uint32_t t = 0;
};

// The recorded calls fix the whole order: the files of a level go before its subdirectories are
// entered, and a directory goes only once everything below it has gone.
TEST_F(DeleteTest, ATreeSeveralLevelsDeepGoesFilesFirstDirectoriesBottomUp) {
    put("tree/one.txt");
    put("tree/a/two.txt");
    put("tree/a/b/three.txt");
    put("tree/a/b/c/four.txt");
    // An empty directory at the bottom has no file to unlink, so it is the first one removed.
    fs::create_directories(cdrive.path + "/tree/a/b/c/d");
    put("keep.txt");
    open();
    std::vector<std::string> ops;
    // The hook sees each operation with its host path, and returning 0 lets it go ahead. Cutting
    // off the drive path and its slash leaves names such as tree/a/two.txt.
    dos->setFaultHook([&](const char* op, const std::string& p) {
        std::string o = op;
        if (o == "unlink" || o == "rmdir") ops.push_back(o + " " + p.substr(cdrive.path.size() + 1));
        return 0;
    });
    select({"TREE"});
    remove();
    EXPECT_FALSE(exists("tree"));
    EXPECT_TRUE(exists("keep.txt"));
    EXPECT_EQ(ops, (Names{"unlink tree/one.txt", "unlink tree/a/two.txt", "unlink tree/a/b/three.txt",
                          "unlink tree/a/b/c/four.txt", "rmdir tree/a/b/c/d", "rmdir tree/a/b/c",
                          "rmdir tree/a/b", "rmdir tree/a", "rmdir tree"}));
    EXPECT_EQ(names(), (Names{"KEEP.TXT"}));
    EXPECT_EQ(win().selectedCount, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DeleteTest, SiblingsAndSelectedFilesGoTogether) {
    for (const char* f : {"t/x/1", "t/x/2", "t/y/1", "t/y/z/1", "t/3", "u/4", "f.txt", "g.txt"}) put(f);
    open();
    select({"T", "U", "F.TXT"});
    remove();
    EXPECT_EQ(names(), (Names{"G.TXT"}));
    EXPECT_EQ(fs::directory_iterator(cdrive.path)->path().filename(), "g.txt");
}

// .hidden keeps t/b, and t/b in turn keeps t. The branches without a hidden file, t/b/c and t/e,
// go completely, and no message box appears.
TEST_F(DeleteTest, AHiddenFileKeepsItselfAndTheDirectoriesAboveIt) {
    put("t/x.txt");
    put("t/b/y.txt");
    put("t/b/.hidden", "secret");
    put("t/b/c/z.txt");
    put("t/e/w.txt");
    put("t/e/f/v.txt");
    open();
    select({"T"});
    remove();
    EXPECT_TRUE(exists("t/b/.hidden"));
    for (const char* gone : {"t/x.txt", "t/b/y.txt", "t/b/c", "t/e"}) EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_EQ(names(), (Names{"T"}));
    EXPECT_TRUE(boxes.empty());
}

// Within A, ok.txt goes first and then sub is entered, where locked.txt stops everything. What
// would have come later stays: the directory below sub, the selected B and the selected Z.TXT.
TEST_F(DeleteTest, AReadOnlyFileInsideASelectedDirectoryCancels) {
    put("a/ok.txt");
    put("a/sub/locked.txt", "keep");
    put("a/sub/deeper/later.txt");
    readOnly("a/sub/locked.txt");
    put("b/notyet.txt");
    put("z.txt");
    open();
    select({"A", "B", "Z.TXT"});
    int windows = kit.windowCount();
    remove();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(sawBox("Could not delete LOCKED.TXT. (Read Only?) CANCELLING...")) << boxes[0];
    EXPECT_FALSE(exists("a/ok.txt"));  // deleted before stays deleted
    for (const char* kept : {"a/sub/locked.txt", "a/sub/deeper/later.txt", "b/notyet.txt", "z.txt"})
        EXPECT_TRUE(exists(kept)) << kept;
    // The progress box is closed, the window read again, the current directory the window's.
    EXPECT_EQ(kit.windowCount(), windows);
    EXPECT_EQ(kit.active(), win().handle);
    EXPECT_EQ(names(), (Names{"A", "B", "Z.TXT"}));
    std::string cur;
    ASSERT_EQ(dos->getCurrentDir(driveOfLetter('C'), cur), 1);
    EXPECT_EQ(cur, "");
}

TEST_F(DeleteTest, AFileThatGoesMeanwhileCountsAsDeleted) {
    put("t/a.txt");
    put("t/b.txt");
    open();
    // On the first unlink inside t the hook removes b.txt behind the shell's back, through the
    // host call, which does not come through the hook again. Deleting b.txt then finds nothing,
    // yet t must still be emptied and removed without a message.
    dos->setFaultHook([&](const char* op, const std::string& p) {
        if (std::string(op) == "unlink" && p.find("/t/") != std::string::npos) ::unlink((cdrive.path + "/t/b.txt").c_str());
        return 0;
    });
    select({"T"});
    remove();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(exists("t"));
}

TEST_F(DeleteTest, AReadOnlyFileSelectedDirectlyStaysSilently) {
    put("locked.txt");
    put("other.txt");
    put("last.txt");
    readOnly("locked.txt");
    open();
    select({"LAST.TXT", "LOCKED.TXT", "OTHER.TXT"});
    remove();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(names(), (Names{"LOCKED.TXT"}));
}

// Covers a link that is itself selected, links at two depths of a selected tree, and a link to a
// file. Entering any of the directory links would delete files outside the drive.
TEST_F(DeleteTest, ALinkIsRemovedAsALinkNeverEntered) {
    // Outside the drive: a directory with files and a subdirectory, reached by links.
    std::ofstream(outside.path + "/precious.txt") << "keep";
    fs::create_directories(outside.path + "/sub");
    std::ofstream(outside.path + "/sub/deep.txt") << "keep";
    put("tree/file.txt");
    put("tree/inner/file.txt");
    fs::create_directory_symlink(outside.path, cdrive.path + "/tree/home");
    fs::create_directory_symlink(outside.path, cdrive.path + "/tree/inner/again");
    fs::create_directory_symlink(outside.path + "/sub", cdrive.path + "/direct");
    fs::create_symlink(outside.path + "/precious.txt", cdrive.path + "/tree/tofile");
    open();
    ASSERT_EQ(names(), (Names{"DIRECT", "TREE"}));  // links to directories show as directories
    select({"DIRECT", "TREE"});
    remove();
    EXPECT_FALSE(exists("tree"));
    EXPECT_FALSE(exists("direct"));
    EXPECT_TRUE(boxes.empty());
    // Reading the content back catches a target that was emptied as well as one that was deleted.
    std::ifstream a(outside.path + "/precious.txt"), b(outside.path + "/sub/deep.txt");
    std::string sa, sb;
    a >> sa;
    b >> sb;
    EXPECT_EQ(sa, "keep");
    EXPECT_EQ(sb, "keep");
}

TEST_F(DeleteTest, AVanishedDirectoryShowsTheRootAndDeletesNothing) {
    put("gone/x.txt");
    put("root.txt");
    open();
    // Points the window at the subdirectory directly, so the next read lists X.TXT from there.
    win().path = "C:\\GONE\\*.*";
    reread();
    select({"X.TXT"});
    fs::remove_all(cdrive.path + "/gone");
    put("gone");  // a file by that name now: still no such directory
    // The flag must be cleared on this early way out too, or a later delete would pass for the end
    // of a move and skip its question.
    shell->core.moveFlag = 1;
    remove();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(sawBox("No such directory - About to re-read disk"));
    EXPECT_EQ(win().path, "C:\\*.*");
    EXPECT_EQ(names(), (Names{"GONE", "ROOT.TXT"}));
    EXPECT_EQ(shell->core.moveFlag, 0);
    EXPECT_TRUE(m.pointerShown());
}

// One way of answering the question and whether it deletes. Key codes carry the scan code in the
// high byte and the character in the low one: 0x2E43 is the C key with 'C'.
struct Answer {
    const char* name;
    std::vector<uint16_t> keys;  // typed in turn
    int clickCol;                // a click on row 14 at this column after the keys, or 0
    bool deletes;
};

TEST_F(DeleteTest, TheConfirmationDecides) {
    Answer answers[] = {
        {"C", {0x2E43}, 0, false},        {"c", {0x2E63}, 0, false},
        {"O", {0x184F}, 0, true},         {"o", {0x186F}, 0, true},
        {"Enter", {0x1C0D}, 0, true},     {"click OK", {}, 32, true},
        {"click Cancel", {}, 44, false},  {"Esc, then c", {0x011B, 0x2E63}, 0, false},
        {"Esc, then Enter", {0x011B, 0x1C0D}, 0, true},
    };
    put("sub/in.txt");
    open();
    for (const auto& a : answers) {
        // An earlier case may have deleted the files, so each case puts them back before reading
        // the window again.
        put("one.txt");
        put("two.txt");
        put("sub/in.txt");
        reread();
        select({"ONE.TXT", "SUB", "TWO.TXT"});
        Screen before = m.screen;
        std::string title;
        // Keeps only the first wait: the separators alone make title non-empty after that. The box
        // must therefore be complete before the shell first waits for input.
        hb.onWait = [&](uint32_t, const Screen& sc) {
            if (title.empty()) title = sc.rowText(8, 28, 22) + "|" + sc.rowText(10, 28, 22) + "|" + sc.rowText(11, 28, 22);
        };
        uint32_t at = hb.ticks() + 2;
        // Keys come one tick apart. In the Esc cases the first key leaves the box open and the
        // second decides.
        for (uint16_t k : a.keys) hb.key(at++, k);
        if (a.clickCol) hb.click(at, 14, a.clickCol);
        deleteSelection(*shell, 0);
        hb.onWait = nullptr;
        // 0xC4 is the horizontal line of the PC character set. The literal is split before "About"
        // because the A would otherwise be read as another hex digit of the escape. SUB counts as
        // one directory, and the file inside it is not added to the two files.
        EXPECT_EQ(title, "\xC4\xC4\xC4" "About to DELETE\xC4\xC4\xC4\xC4|    2 Files           |    1 Directories     ") << a.name;
        EXPECT_EQ(exists("one.txt"), !a.deletes) << a.name;
        EXPECT_EQ(exists("sub"), !a.deletes) << a.name;
        EXPECT_TRUE(m.pointerShown()) << a.name;
        if (!a.deletes) {
            // Nothing redrawn: the selection is still shown as it was.
            EXPECT_EQ(win().selectedCount, 3) << a.name;
            for (int r = 1; r < 25; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << a.name << " row " << r;
        } else {
            EXPECT_EQ(names(), (Names{})) << a.name;
        }
        // A cancelled case leaves three entries selected, which would upset the count that select
        // checks in the next case.
        kit.activate(win().handle);
        clearSelection(*shell, 0);
    }
}

// Either condition alone suppresses the question: in the second case confirmDelete is on, but
// moveFlag overrides it and is used up by the delete.
TEST_F(DeleteTest, NoQuestionWhenOffOrWhileAMoveIsFinished) {
    struct { const char* name; int confirm; int moveFlag; } cases[] = {
        {"confirmDelete off", 0, 0}, {"the end of a move", 1, 1}};
    open();
    for (auto c : cases) {
        put("one.txt");
        reread();
        select({"ONE.TXT"});
        shell->cfg.confirmDelete = static_cast<int16_t>(c.confirm);
        shell->core.moveFlag = static_cast<int16_t>(c.moveFlag);
        bool asked = false;
        hb.onWait = [&](uint32_t, const Screen& sc) { asked |= sc.rowText(8).find("About to") != std::string::npos; };
        deleteSelection(*shell, 0);
        hb.onWait = nullptr;
        EXPECT_FALSE(asked) << c.name;
        EXPECT_FALSE(exists("one.txt")) << c.name;
        EXPECT_EQ(shell->core.moveFlag, 0) << c.name;
    }
}

TEST_F(DeleteTest, EveryCountIsPresentedAsItChanges) {
    put("dir/x");
    put("f1");
    put("f2");
    open();
    select({"DIR", "F1", "F2"});
    Names shown;
    // Records the file and directory counts each time the progress box is presented, so a count
    // presented twice or skipped would change the list.
    hb.onPresent = [&](uint32_t, const Screen& sc) {
        if (sc.rowText(10).find("DELETING...") != std::string::npos)
            shown.push_back(sc.rowText(11, 49, 3) + "/" + sc.rowText(13, 49, 3));
    };
    remove();
    hb.onPresent = nullptr;
    // Starts with two files and one directory. DIR goes first, giving 2/0, and then each file
    // takes one off. The file inside DIR never shows in the counts.
    EXPECT_EQ(shown, (Names{"  2/  1", "  2/  0", "  1/  0", "  0/  0"}));
}

TEST_F(DeleteTest, AfterADeleteTheCurrentDriveIsTheWindowsDrive) {
    // Each round drops the previous shell and starts a new one, with the current drive again set
    // to the other letter.
    for (char letter : {'C', 'D'}) {
        shell.reset();
        std::ofstream(drive(letter).path + "/x.txt") << "x";
        open(letter);
        ASSERT_NE(dos->currentDrive(), letter - 'A');
        select({"X.TXT"});
        remove();
        EXPECT_EQ(dos->currentDrive(), letter - 'A') << letter;
        EXPECT_FALSE(fs::exists(drive(letter).path + "/x.txt")) << letter;
        kit.closeAll();
    }
}

TEST_F(DeleteTest, DroppedOnTheDelIconWithTheConfirmation) {
    put("a.txt");
    put("b.txt");
    open();
    select({"A.TXT", "B.TXT"});
    // Drag A.TXT (entry 0) onto the DEL icon, then answer OK.
    int row = win().top + 1, col = win().left + 1;
    // The press lands on the first entry, the report moves the pointer to the icon with the button
    // still down, and the release there drops the selection. The 'o' key is timed after the
    // release, when the question is up.
    hb.press(t, row, col);
    hb.mouseReport(t + 5, 23, 63, kLeftButton);
    hb.release(t + 6, 23, 63);
    hb.key(t + 10, 0x186F);
    run();
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(exists("b.txt"));
    EXPECT_EQ(win().entryCount, 0);
    EXPECT_EQ(win().selectedCount, 0);
    EXPECT_EQ(kit.active(), win().handle);
}

// The delete is started by a drop, so control comes back to the mouse handling after its window
// has closed. The run must still end normally, with a.txt gone and no window left.
TEST_F(DeleteTest, AWindowClosedByAFailedRereadIsLeftAlone) {
    put("a.txt");
    put("b.txt");
    open();
    select({"A.TXT"});
    shell->cfg.confirmDelete = 0;
    // The re-read after the delete finds no memory: the window closes.
    hb.onPresent = [&](uint32_t, const Screen&) { m.alloc.failNth(1); };
    int row = win().top + 1, col = win().left + 1;
    hb.press(t, row, col);
    hb.mouseReport(t + 5, 23, 63, kLeftButton);
    hb.release(t + 6, 23, 63);
    run();
    hb.onPresent = nullptr;
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_TRUE(exists("b.txt"));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(sawBox("No available RAM, man!  Hang loose."));
}

}  // namespace
}  // namespace vd::test
