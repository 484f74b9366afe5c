// A move by rename on one drive that fails says which file stayed and why, asks about
// overwriting only when the name is taken, and never loses the file it was to replace.
#include "headless/copy_fixture.h"

namespace vd::test {
namespace {

// Moves files between two windows on C: while chosen renames are made to fail, then checks both
// the boxes shown and the host files left behind. Each test lays out files, opens source and
// destination windows, selects entries and runs copyMove; refuseRenames, where used, must come
// before that call, and its hook is cleared after it.
class InPlaceMoveTest : public TwoDriveCopyTest {
protected:
    // Every rename of a host path with one of these endings fails with EPERM.
    void refuseRenames(std::vector<std::string> endings) {
        // The endings are captured by value because the hook is called long after this function
        // has returned. A nonzero result is the errno the operation fails with, and 0 lets it
        // proceed.
        dos->setFaultHook([endings](const char* op, const std::string& p) {
            if (std::string(op) != "rename") return 0;
            for (const std::string& e : endings)
                if (p.ends_with(e)) return EPERM;
            return 0;
        });
    }
};

TEST_F(InPlaceMoveTest, AFailedRenameIsToldAndTheFileStays) {
    put("src/tree/a.txt", "A");
    put("src/tree/b.txt", "B");
    put("src/f.txt", "F");
    put("dst/keep.txt", "K");
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"TREE", "F.TXT"});
    // The leading slash makes an ending match a whole file name. A rename of the directory
    // src/tree itself would match neither ending and take a.txt along, so the results below need
    // the tree moved file by file.
    refuseRenames({"/a.txt", "/f.txt"});
    overwriteClicks = {"overwrite"};
    // The result is 1 even though two files are skipped.
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    dos->setFaultHook(nullptr);
    EXPECT_TRUE(messages("overwrite").empty());
    EXPECT_EQ(messages("problem"), (std::vector<std::string>{"C:\\SRC\\TREE\\A.TXT could not be moved!  Skipping...",
                                                             "C:\\SRC\\F.TXT could not be moved!  Skipping..."}));
    EXPECT_EQ(slurp("src/tree/a.txt"), "A");
    EXPECT_EQ(slurp("src/f.txt"), "F");
    EXPECT_EQ(slurp("dst/tree/b.txt"), "B");
    EXPECT_FALSE(exists("src/tree/b.txt"));
    // The exact list also shows that the failed move left no f.txt in the destination.
    EXPECT_EQ(hostNames("dst"), (std::vector<std::string>{"keep.txt", "tree"}));
}

TEST_F(InPlaceMoveTest, OverwriteThatFailsKeepsTheDestination) {
    put("src/f.txt", "NEW");
    put("dst/f.txt", "OLD");
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"F.TXT"});
    refuseRenames({"/f.txt"});
    overwriteClicks = {"overwrite"};
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    dos->setFaultHook(nullptr);
    EXPECT_EQ(messages("overwrite"), std::vector<std::string>{"F.TXT"});
    EXPECT_EQ(messages("problem"), std::vector<std::string>{"C:\\SRC\\F.TXT could not be moved!  Skipping..."});
    // Removing the old file before the rename had succeeded would lose it here.
    EXPECT_EQ(slurp("dst/f.txt"), "OLD");
    EXPECT_EQ(slurp("src/f.txt"), "NEW");
}

TEST_F(InPlaceMoveTest, OverwriteReplacesALinkItselfNotWhatItNames) {
    put("src/f.txt", "NEW");
    put("victim.txt", "VICTIM");
    std::filesystem::create_directories(path("dst"));
    std::filesystem::create_symlink(path("victim.txt"), path("dst/f.txt"));
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"F.TXT"});
    overwriteClicks = {"overwrite"};
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(messages("overwrite"), std::vector<std::string>{"F.TXT"});
    EXPECT_TRUE(messages("problem").empty());
    // Reading dst/f.txt follows a link, so its text alone could not tell a replaced link from a
    // write into victim.txt.
    EXPECT_FALSE(std::filesystem::is_symlink(path("dst/f.txt")));
    EXPECT_EQ(slurp("dst/f.txt"), "NEW");
    EXPECT_EQ(slurp("victim.txt"), "VICTIM");
    EXPECT_FALSE(exists("src/f.txt"));
}

} // namespace
} // namespace vd::test
