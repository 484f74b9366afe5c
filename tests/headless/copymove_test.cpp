// Copy and move of a window's selection in the headless shell, checked on disk byte for
// byte: faults in the middle, Esc, moves in place onto existing names, trees with hidden
// files and links, directories into themselves, and the drops that start it all.
#include "headless/copy_fixture.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace vd::test {
namespace {

// The tests run copyMove between two open windows and then compare what lies in the host
// directories behind drives C and D: bytes, names and the boxes shown. A test puts its files on
// disk, opens the windows, selects entries by their short names, sets up answers or a fault hook,
// and runs the copy. The files come before the windows because select works on the entries a
// window has listed. Boxes, answers and the fault hook are kept from one run to the next, so tests
// that loop clear or set them again before they go on. A target on C takes the in-place path for a
// move, while one on D has its files copied and the sources deleted afterwards.
class CopyMoveTest : public TwoDriveCopyTest {};

TEST_F(CopyMoveTest, FilesAndATreeCopiedWithTheBoxesOfTheOperation) {
    put("src/one.txt", pattern(100000, 1));
    put("src/two.txt", pattern(70000, 2));
    put("src/tree/a.txt", "a");
    put("src/tree/sub1/b.txt", "b");
    put("src/tree/sub1/deep/c.txt", "c");
    put("src/tree/d.txt", "d");
    put("src/tree/sub2/e.txt", "e");
    std::filesystem::create_directories(path("dst"));
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"ONE.TXT", "TWO.TXT", "TREE"});
    std::map<std::string, int> creates;
    // The hook serves only as a counter here: returning 0 lets the operation go ahead. The key
    // begins at "/dst/", which drops the changing temporary path in front; a create elsewhere
    // would make find give npos and substr throw.
    dos->setFaultHook([&](const char* op, const std::string& p) {
        if (std::string(op) == "create") ++creates[p.substr(p.find("/dst/"))];
        return 0;
    });
    EXPECT_EQ(copyMove(src, dst), 1);
    EXPECT_EQ(messages("confirm"), std::vector<std::string>{"About to COPY"});
    EXPECT_EQ(slurp("dst/one.txt"), pattern(100000, 1));
    EXPECT_EQ(slurp("dst/two.txt"), pattern(70000, 2));
    for (const char* f : {"tree/a.txt", "tree/sub1/b.txt", "tree/sub1/deep/c.txt", "tree/d.txt", "tree/sub2/e.txt"})
        EXPECT_EQ(slurp(std::string("dst/") + f), slurp(std::string("src/") + f)) << f;
    // Two files picked directly and five inside TREE, at three depths, make seven; a temporary
    // file created under another name would be an eighth key.
    EXPECT_EQ(creates.size(), 7u);
    for (auto& [p, n] : creates) EXPECT_EQ(n, 1) << p;  // each file copied once
    // Both windows read again: the target shows what arrived.
    EXPECT_GE(entry(dst, "TREE"), 0);
    EXPECT_GE(entry(dst, "ONE.TXT"), 0);
    // The selection does not survive a finished run, which is why tests that run twice call select
    // again.
    EXPECT_EQ(win(src).selectedCount, 0);
    EXPECT_EQ(hostNames("src"), (std::vector<std::string>{"one.txt", "tree", "two.txt"}));
}

// Refusing the box makes copyMove return 0, while a run that started returns 1 even if its items
// were skipped or it was aborted part way.
TEST_F(CopyMoveTest, TheConfirmationRefusedChangesNothing) {
    put("src/a.txt", "a");
    std::filesystem::create_directories(path("dst"));
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"A.TXT"});
    confirmAnswer = 0x2E63;
    EXPECT_EQ(copyMove(src, dst), 0);
    EXPECT_TRUE(hostNames("dst").empty());
    // The refusing answer is still set, so a box that came up in spite of the setting would stop
    // the copy and the 1 below would fail. The selection is not made again either: a refusal
    // leaves it standing.
    shell->cfg.confirmCopy = 0;  // no box at all
    boxes.clear();
    EXPECT_EQ(copyMove(src, dst), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(slurp("dst/a.txt"), "a");
}

// Three files copied (or moved) from C:\SRC to D:\DST, where an old B.TXT waits; a
// fault hits B.TXT on the way. What arrives, what stays, and the boxes seen.
struct FaultCase {
    const char* what;
    const char* op;           // fault hook operation
    // Only the file with this ending is hit, so A.TXT and C.TXT go through the same operations
    // undisturbed.
    const char* ending;       // host path ending
    int nth;                  // its nth call fails
    // Zero means that no fault hook is installed for the case, and the three fields before it go
    // unused.
    int err;
    // Empty when no box but the confirmation is expected; the answers are then not queued.
    const char* message;      // the box that asks
    // Taken in order, one for each time the box comes up: R, R, A tries the file again twice and
    // then gives up the whole run.
    std::deque<char> answers;
    // Skipping B.TXT gives "ac", because the run goes on to C.TXT; aborting at B.TXT gives "a",
    // because C.TXT is not reached.
    const char* arrived;      // which of a, b, c arrive with their new bytes
    // The failure then comes from the real permission bits of the old B.TXT and not from the hook,
    // so a retry cannot help.
    bool bReadOnly = false;
};

TEST_F(CopyMoveTest, FaultMatrixForCopyAndMoveToAnotherDrive) {
    const FaultCase cases[] = {
        {"unreadable mid-file, skipped", "read", "/src/b.txt", 2, EIO,
         "Error reading source file (bad sector?)", {'S'}, "ac"},
        {"unreadable mid-file, aborted", "read", "/src/b.txt", 2, EIO,
         "Error reading source file (bad sector?)", {'A'}, "a"},
        {"disk full mid-file, continued", "write", "/dst/b.txt", 2, ENOSPC, "Ran out of disk space on", {'C'}, "ac"},
        {"disk full mid-file, aborted", "write", "/dst/b.txt", 2, EDQUOT, "Ran out of disk space on", {'A'}, "a"},
        {"write error, skipped", "write", "/dst/b.txt", 3, EACCES,
         "Error writing destination! (bad sector?)", {'S'}, "ac"},
        {"destination not opened, retried until it works", "create", "/dst/b.txt", 1, EACCES,
         "Error opening destination! (write-protected?)", {'R'}, "abc"},
        {"read-only destination, retried then aborted", "", "", 0, 0,
         "Error opening destination! (write-protected?)", {'R', 'R', 'A'}, "a", true},
        {"nothing fails", "", "", 0, 0, "", {}, "abc"},
    };
    // The expectations on the target are the same for copy and move; the two differ only in the
    // sources, the confirmation and the closing box.
    for (bool move : {false, true}) {
        for (const FaultCase& c : cases) {
            std::string what = std::string(move ? "move: " : "copy: ") + c.what;
            // A complete move empties the source and a failed case leaves its traces, so both
            // sides are built afresh. The write-protected B.TXT goes too, since removing a file
            // depends on the permissions of its directory.
            std::filesystem::remove_all(path("src"));
            std::filesystem::remove_all(dpath("dst"));
            // A different second argument for each file makes contents that landed under the wrong
            // name show up. The size takes several reads and writes, so that a second or third
            // call exists to fail.
            put("src/a.txt", pattern(200000, 1));
            put("src/b.txt", pattern(200000, 2));
            put("src/c.txt", pattern(200000, 3));
            std::filesystem::create_directories(dpath("dst"));
            std::ofstream(dpath("dst/b.txt")) << "old b";
            if (c.bReadOnly) chmod(dpath("dst/b.txt").c_str(), 0444);
            // Windows of the round before still list the removed files; select needs windows
            // opened on the new ones.
            closeAll();
            int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
            select(src, {"A.TXT", "B.TXT", "C.TXT"});
            if (c.err) failNth(c.op, c.ending, c.nth, c.err);
            else dos->setFaultHook(nullptr);
            boxes.clear();
            answers.clear();
            if (*c.message) answers[c.message] = c.answers;
            EXPECT_EQ(copyMove(src, dst, -1, move), 1) << what;
            // The hook is taken out before the next round opens its windows, so a leftover fault
            // cannot strike there.
            dos->setFaultHook(nullptr);

            std::string arrived = c.arrived;
            EXPECT_EQ(dslurp("dst/a.txt"), pattern(200000, 1)) << what;
            // B.TXT is either wholly new or still the five old bytes. In the disk-full cases one
            // write has already gone through when the second fails, so a copy written straight
            // over the old file would be caught here.
            EXPECT_EQ(dslurp("dst/b.txt"), arrived.find('b') != std::string::npos ? pattern(200000, 2) : "old b") << what;
            if (arrived.find('c') != std::string::npos) {
                EXPECT_EQ(dslurp("dst/c.txt"), pattern(200000, 3)) << what;
            } else {
                EXPECT_FALSE(std::filesystem::exists(dpath("dst/c.txt"))) << what;
            }
            // With "a" the target holds A.TXT and the old B.TXT, two names; with "ac" or "abc" it
            // holds three, as B.TXT is there in either form. A partial or temporary file left
            // behind would raise the count.
            EXPECT_EQ(dnames("dst").size(), arrived.size() == 1 ? 2u : 3u) << what;  // no stray file
            bool whole = arrived == "abc";
            if (*c.message) {
                EXPECT_TRUE(saw(c.message)) << what;
            }
            // A move deletes its sources only when nothing was skipped.
            if (move && whole) {
                EXPECT_TRUE(hostNames("src").empty()) << what;
            } else {
                EXPECT_EQ(slurp("src/a.txt"), pattern(200000, 1)) << what;
                EXPECT_EQ(slurp("src/b.txt"), pattern(200000, 2)) << what;
                EXPECT_EQ(slurp("src/c.txt"), pattern(200000, 3)) << what;
            }
            // Both directions are checked: an incomplete move must say that it kept its sources,
            // and a copy or a complete move must not.
            EXPECT_EQ(saw("Item(s) were skipped... NOT DELETING ORIGINALS"), move && !whole) << what;
            EXPECT_EQ(messages("confirm"), std::vector<std::string>{move ? "About to MOVE" : "About to COPY"}) << what;
        }
    }
}

TEST_F(CopyMoveTest, EscResumedThenAbortedMidTree) {
    for (bool move : {false, true}) {
        std::filesystem::remove_all(path("src"));
        std::filesystem::remove_all(dpath("dst"));
        for (int k = 1; k <= 8; ++k) put("src/tree/f" + std::to_string(k) + ".txt", pattern(1000, k));
        std::filesystem::create_directories(dpath("dst"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
        select(src, {"TREE"});
        // Esc typed while the third file is copied, and again during the fifth.
        auto creates = std::make_shared<int>(0);
        // The counter sits behind a shared pointer, so copies of the hook all count in the same
        // place.
        dos->setFaultHook([this, creates](const char* op, const std::string&) {
            // Only the left side of the || counts, once for each create, and the right side just
            // looks at the result. At create 3 the first test holds; at create 5 the first fails
            // and the second holds.
            if (std::string(op) == "create" && (++*creates == 3 || *creates == 5)) kit.stuffKey(0x011B);
            return 0;
        });
        boxes.clear();
        // One box for each Esc: R carries on with the fourth file, A ends the run after the fifth.
        answers["ESC key was pressed"] = {'R', 'A'};
        EXPECT_EQ(copyMove(src, dst, -1, move), 1);
        dos->setFaultHook(nullptr);
        EXPECT_EQ(messages("choice"), (std::vector<std::string>{"ESC key was pressed", "ESC key was pressed"}));
        EXPECT_EQ(dnames("dst/tree").size(), 5u);  // resumed after the third, stopped after the fifth
        // All eight sources remain after the move as well, since between drives nothing is deleted
        // until the whole tree has arrived.
        EXPECT_EQ(hostNames("src/tree").size(), 8u);
        EXPECT_EQ(saw("Item(s) were skipped... NOT DELETING ORIGINALS"), move);
    }
}

TEST_F(CopyMoveTest, AMoveInPlaceOntoExistingNamesAsksWithAndWithoutTheMark) {
    // Builds the same clash of four names for both halves of the test and returns the newly opened
    // windows. The contents carry "new" or "old" and the file name, so each check can tell which
    // side a file came from.
    auto scene = [&] {
        std::filesystem::remove_all(path("src"));
        std::filesystem::remove_all(path("dst"));
        for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            put(std::string("src/") + n, std::string("new ") + n);
            put(std::string("dst/") + n, std::string("old ") + n);
        }
        readOnly("dst/c.txt");
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
        select(src, {"A.TXT", "B.TXT", "C.TXT", "D.TXT"});
        boxes.clear();
        return std::pair{src, dst};
    };
    // Overwrite once, then skip with the mark: the rest are skipped without a question.
    auto [src, dst] = scene();
    // The clicks run across the boxes: the first answers A.TXT, the next two belong to the box for
    // B.TXT. C.TXT and D.TXT must bring no box, for no clicks are left for them.
    overwriteClicks = {"overwrite", "mark", "skip"};
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(messages("overwrite"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(slurp("dst/a.txt"), "new a.txt");
    EXPECT_FALSE(exists("src/a.txt"));
    for (const char* n : {"b.txt", "c.txt", "d.txt"}) {
        EXPECT_EQ(slurp(std::string("dst/") + n), std::string("old ") + n);
        EXPECT_EQ(slurp(std::string("src/") + n), std::string("new ") + n);
    }
    EXPECT_EQ(messages("confirm"), std::vector<std::string>{"About to MOVE"});
    EXPECT_FALSE(saw("Item(s) were skipped"));  // moved in place: no such box

    // Overwrite with the mark: every further clash is overwritten, a read-only one skipped.
    std::tie(src, dst) = scene();
    // Three clicks on the mark leave it set, where two would leave it clear and the question would
    // come again for B.TXT.
    overwriteClicks = {"mark", "mark", "mark", "overwrite"};  // marked, cleared, marked again
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(messages("overwrite").size(), 1u);
    for (const char* n : {"a.txt", "b.txt", "d.txt"}) {
        EXPECT_EQ(slurp(std::string("dst/") + n), std::string("new ") + n) << n;
        EXPECT_FALSE(exists(std::string("src/") + n)) << n;
    }
    EXPECT_EQ(slurp("dst/c.txt"), "old c.txt");
    EXPECT_EQ(slurp("src/c.txt"), "new c.txt");
    // The list is compared whole, so the write-protected file must bring this one message and no
    // closing box about skipped items.
    EXPECT_EQ(messages("problem"), std::vector<std::string>{"C:\\DST\\C.TXT is read-only - Skipping"});
}

TEST_F(CopyMoveTest, OntoItselfThroughASecondWindowIsSkipped) {
    put("src/a.txt", "mine");
    // The link gives the directory a second DOS path. Comparing the path texts would not notice
    // that source and target are the same file.
    std::filesystem::create_directory_symlink(path("src"), path("alias"));
    int src = openWin("C:\\SRC"), same = openWin("C:\\SRC"), alias = openWin("C:\\ALIAS");
    for (int target : {same, alias}) {
        for (bool move : {false, true}) {
            boxes.clear();
            select(src, {"A.TXT"});
            EXPECT_EQ(copyMove(src, target, -1, move), 1);
            // The message names the file as the target window spells it, so through the link it
            // says ALIAS although the source is SRC.
            std::string dest = target == same ? "C:\\SRC\\A.TXT" : "C:\\ALIAS\\A.TXT";
            EXPECT_EQ(messages("problem"),
                      std::vector<std::string>{dest + (move ? " cannot be moved onto itself!  Skipping..."
                                                            : " cannot be copied onto itself!  Skipping...")});
            // Opening the target for writing would have emptied the source, as they are one file;
            // its four bytes show that the check comes first.
            EXPECT_EQ(slurp("src/a.txt"), "mine");
            EXPECT_EQ(hostNames("src"), std::vector<std::string>{"a.txt"});
        }
    }
}

// Copying D below itself would add to the tree while it is being walked. The cases cover the
// directory itself, a subdirectory, and both again through a link whose path text does not begin
// with that of D.
TEST_F(CopyMoveTest, ADirectoryIntoItselfOrItsOwnSubdirectoryIsCancelled) {
    put("d/sub/f.txt", "f");
    std::filesystem::create_directory_symlink(path("d"), path("alias"));
    struct Case {
        const char* target;
        bool move;
    } cases[] = {{"C:\\D", false}, {"C:\\D\\SUB", false}, {"C:\\ALIAS", false}, {"C:\\ALIAS\\SUB", true},
                 {"C:\\D\\SUB", true}};
    for (const Case& c : cases) {
        closeAll();
        int root = openWin("C:\\"), target = openWin(c.target);
        select(root, {"D"});
        boxes.clear();
        EXPECT_EQ(copyMove(root, target, -1, c.move), 1) << c.target;
        // A move ends as any cancelled move does: its sources kept, and said so.
        std::vector<std::string> said{"Cannot move a directory into itself!  Cancelling..."};
        if (c.move) said.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(messages("problem"), said) << c.target;
        EXPECT_EQ(hostNames("d"), std::vector<std::string>{"sub"}) << c.target;
        EXPECT_EQ(hostNames("d/sub"), std::vector<std::string>{"f.txt"}) << c.target;
    }
}

// Hidden files are not carried along, and a directory can only be removed once it is empty. So
// .hidden keeps SUB, and SUB keeps TREE.
TEST_F(CopyMoveTest, ATreeMovedInPlaceLeavesItsHiddenFileAndTheDirectoriesAboveIt) {
    put("src/tree/x.txt", "x");
    put("src/tree/sub/.hidden", "h");
    put("src/tree/sub/y.txt", "y");
    put("src/tree/sub2/z.txt", "z");
    std::filesystem::create_directories(path("dst"));
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(slurp("dst/tree/x.txt"), "x");
    EXPECT_EQ(slurp("dst/tree/sub/y.txt"), "y");
    EXPECT_EQ(slurp("dst/tree/sub2/z.txt"), "z");
    // SUB2 is gone because its only file moved; X.TXT has left as well.
    EXPECT_EQ(hostNames("src/tree"), std::vector<std::string>{"sub"});
    EXPECT_EQ(hostNames("src/tree/sub"), std::vector<std::string>{".hidden"});
    EXPECT_FALSE(exists("dst/tree/sub/.hidden"));
    // To another drive: copied, then the sources deleted; the hidden file stays there too.
    put("src/two/.hidden", "h");
    put("src/two/w.txt", "w");
    std::filesystem::create_directories(dpath("dst"));
    closeAll();
    src = openWin("C:\\SRC");
    dst = openWin("D:\\DST");
    select(src, {"TWO"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(dslurp("dst/two/w.txt"), "w");
    EXPECT_EQ(hostNames("src/two"), std::vector<std::string>{".hidden"});
}

TEST_F(CopyMoveTest, LinksInATreeAreCopiedAndMovedAsLinks) {
    put("outside/o.txt", "outside");
    put("src/tree/t.txt", "t");
    // This link leads back to the directory that holds it, so a walk that entered links would go
    // round in it.
    std::filesystem::create_directory_symlink(path("src/tree"), path("src/tree/loop"));
    std::filesystem::create_directory_symlink(path("outside"), path("src/tree/out"));
    std::filesystem::create_directories(dpath("dst"));
    int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst, -1, false), 1);
    EXPECT_EQ(dslurp("dst/tree/t.txt"), "t");
    // Copied as links with their own text, never entered: nothing of outside is copied.
    EXPECT_EQ(dnames("dst/tree"), (std::vector<std::string>{"loop", "out", "t.txt"}));
    EXPECT_EQ(std::filesystem::read_symlink(dpath("dst/tree/out")), path("outside"));
    // The copy on D still points into the source tree on C: the text of the link is not adapted to
    // its new place.
    EXPECT_EQ(std::filesystem::read_symlink(dpath("dst/tree/loop")), path("src/tree"));
    // Moved in place, the links move as links and what they name stays where it is.
    std::filesystem::create_directories(path("dst"));
    dst = openWin("C:\\DST");
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path("dst/tree/out")));
    // The link now names a directory that has moved away. is_symlink looks at the link itself and
    // not at what it points to, so it still holds.
    EXPECT_TRUE(std::filesystem::is_symlink(path("dst/tree/loop")));
    EXPECT_EQ(slurp("outside/o.txt"), "outside");
    EXPECT_EQ(slurp("dst/tree/t.txt"), "t");
    EXPECT_FALSE(exists("src/tree"));
    // A selected link to a directory moves as itself too.
    std::filesystem::create_directory_symlink(path("outside"), path("src/link"));
    // The link was made after the earlier window was opened, so a new window is needed to list it.
    src = openWin("C:\\SRC");
    select(src, {"LINK"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path("dst/link")));
    EXPECT_EQ(hostNames("outside"), std::vector<std::string>{"o.txt"});
}

// Entries are picked by their short aliases, yet the host names must arrive unchanged, spaces and
// case included, both by copying to another drive and by moving in place.
TEST_F(CopyMoveTest, LongNamesArriveAsTheyAre) {
    put("src/My Photos/My Document.docx", "doc");
    put("src/Read Me Please.txt", "readme");
    std::filesystem::create_directories(dpath("dst"));
    std::filesystem::create_directories(path("dst"));
    int src = openWin("C:\\SRC"), ddst = openWin("D:\\DST"), cdst = openWin("C:\\DST");
    select(src, {"MYPHOT~1", "README~1.TXT"});
    EXPECT_EQ(copyMove(src, ddst), 1);
    EXPECT_EQ(dslurp("dst/My Photos/My Document.docx"), "doc");
    EXPECT_EQ(dslurp("dst/Read Me Please.txt"), "readme");
    select(src, {"MYPHOT~1", "README~1.TXT"});
    EXPECT_EQ(copyMove(src, cdst, -1, true), 1);
    EXPECT_EQ(slurp("dst/My Photos/My Document.docx"), "doc");
    EXPECT_EQ(slurp("dst/Read Me Please.txt"), "readme");
    EXPECT_TRUE(hostNames("src").empty());
}

TEST_F(CopyMoveTest, ADirectoryOfTheSameHostNameUnderAnotherAliasIsSkippedToo) {
    // Two long names with one 6-character base take hashed aliases in the source; alone
    // in the target the same name is MYDOCU~1.
    put("src/My Documents/r.txt", "new");
    put("src/My Documents Old/o.txt", "o");
    put("dst/My Documents/r.txt", "old");
    std::filesystem::create_directories(dpath("dst/My Documents"));
    std::ofstream(dpath("dst/My Documents/r.txt")) << "old";
    int src = openWin("C:\\SRC"), cdst = openWin("C:\\DST"), ddst = openWin("D:\\DST");
    std::string alias;
    // The alias is hashed, so it is not written out here; it is found by asking for the host name
    // behind each entry.
    for (int k = 0; k < win(src).entryCount; ++k) {
        std::string host;
        std::string p = std::string("C:\\SRC\\") + win(src).entries[k].name;
        if (dos->longName(p, host) && host == "My Documents") alias = win(src).entries[k].name;
    }
    ASSERT_FALSE(alias.empty());
    // With equal aliases on both sides a plain comparison of short names would find the clash, and
    // the test would prove nothing.
    ASSERT_NE(alias, "MYDOCU~1");
    // Covers a copy and a move to the other drive and a move in place.
    for (auto [target, move] : {std::pair{ddst, false}, std::pair{ddst, true}, std::pair{cdst, true}}) {
        boxes.clear();
        select(src, {alias.c_str()});
        EXPECT_EQ(copyMove(src, target, -1, move), 1);
        std::vector<std::string> expected{"Directory of same name exists... SKIPPING"};
        // A directory skipped for its name brings this box even when moving in place, unlike the
        // files skipped through the overwrite question.
        if (move) expected.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(messages("problem"), expected) << move;
        EXPECT_EQ(slurp("src/My Documents/r.txt"), "new");
    }
    EXPECT_EQ(slurp("dst/My Documents/r.txt"), "old");
    EXPECT_EQ(dslurp("dst/My Documents/r.txt"), "old");
    // The existing directory is left alone and not merged with the one of the same name.
    EXPECT_EQ(hostNames("dst/My Documents"), std::vector<std::string>{"r.txt"});
}

TEST_F(CopyMoveTest, SameNameDirectoryMissingTargetAndTheScratchFile) {
    put("src/tree/a.txt", "a");
    put("dst/tree/b.txt", "b");
    put("VARTEMP.OUT", "scratch");
    // The start directory is set to the place where the scratch file was just put, which is where
    // it is looked for.
    block->startDrive = 2;
    std::strcpy(block->startPath, "\\");
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst), 1);
    EXPECT_EQ(messages("problem"), std::vector<std::string>{"Directory of same name exists... SKIPPING"});
    EXPECT_EQ(hostNames("dst/tree"), std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(exists("VARTEMP.OUT"));  // a regular file goes
    // The directory is empty, so an attempt to remove it would succeed; that it stays shows that
    // the kind of entry is checked.
    std::filesystem::create_directories(path("vartemp.out"));
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst), 1);
    EXPECT_TRUE(exists("vartemp.out"));  // a directory of that name stays
    // A target directory gone meanwhile: the box, and its window is closed.
    std::filesystem::remove_all(path("dst"));
    (void)chdir("/");  // the shell stood in it
    boxes.clear();
    select(src, {"TREE"});
    // Counted after the directory is gone but before the run, so that the one window less is due
    // to copyMove.
    size_t windows = shell->desk.dirWindows.size();
    EXPECT_EQ(copyMove(src, dst), 0);
    EXPECT_EQ(messages("problem"), std::vector<std::string>{"Target path not found... CANCELLING"});
    EXPECT_EQ(shell->desk.dirWindows.size(), windows - 1);
}

TEST_F(CopyMoveTest, EveryWindowOnAnAffectedDirectoryIsReadAgain) {
    put("src/a.txt", "a");
    std::filesystem::create_directories(path("dst"));
    std::filesystem::create_directory_symlink(path("dst"), path("alias"));
    // The third window shows the target directory under another path, so it is only refreshed if
    // directories are matched by what they are and not by their path text.
    int src = openWin("C:\\SRC"), dst = openWin("C:\\DST"), third = openWin("C:\\ALIAS");
    int progress = 0;
    hb.onPresent = [&](uint32_t, const Screen&) { ++progress; };
    select(src, {"A.TXT"});
    EXPECT_EQ(copyMove(src, dst), 1);
    EXPECT_GE(entry(third, "A.TXT"), 0);
    EXPECT_GE(progress, 2);  // the progress box and its count, each a frame
    // The source window is the active one afterwards, though the target was opened later.
    EXPECT_EQ(kit.active(), win(src).handle);
}

TEST_F(CopyMoveTest, TheOverwriteQuestionCellsMarkAndMouseOnly) {
    Screen before = m.screen;
    int windows = kit.windowCount();
    uint32_t t = hb.ticks() + 2;
    // The loop moves t on by four, and the mouse events below count from there. With the clock at
    // 0, the keys come at 2 to 5, the clicks at 8 and 11, the press at 16 and the release at 20.
    // All are queued beforehand because askOverwrite does not return until it is answered.
    for (uint16_t k : {uint16_t(0x1F73), uint16_t(0x1C0D), uint16_t(0x011B), uint16_t(0x184F)}) hb.key(t++, k);
    // Row 12 lies between the line with the mark and the top of the button frames in row 13.
    hb.click(t + 2, 12, 40);   // on the box, not on a button
    hb.click(t + 5, 11, 24);   // the mark
    hb.press(t + 10, 14, 44);  // Overwrite, held
    hb.release(t + 14, 14, 44);
    std::vector<Screen> seen;
    // Keeps the screen at each wait. The first one shows the box before any click has taken
    // effect, so the mark is still blank in it.
    hb.onWait = [&](uint32_t, const Screen& screen) { seen.push_back(screen); };
    // The Overwrite button together with the mark gives the answer for all further clashes.
    EXPECT_EQ(askOverwrite(*shell, "REPORT.TXT"), Overwrite::overwriteAll);
    hb.onWait = nullptr;
    ASSERT_FALSE(seen.empty());
    const Screen& b = seen.front();
    EXPECT_EQ(b.at(7, 14).ch, 0xD6);
    EXPECT_EQ(b.at(17, 64).ch, 0xBD);
    EXPECT_EQ(b.at(7, 14).attr, 0x4F);
    EXPECT_EQ(b.at(9, 15).attr, 0x4E);
    // Nineteen characters from column 30 end in column 48, centred on 39, the middle of the box
    // from 14 to 64.
    EXPECT_EQ(b.rowText(7, 30, 19), "File already exists");
    EXPECT_EQ(b.at(7, 30).attr, 0x4E);
    EXPECT_EQ(b.rowText(9, 34, 10), "REPORT.TXT");
    EXPECT_EQ(b.at(9, 34).attr, 0x4F);
    EXPECT_EQ(b.rowText(11, 23, 32), "[ ] Repeat for future occurences");
    EXPECT_EQ(b.at(11, 23).attr, 0x47);
    EXPECT_EQ(b.at(11, 24).ch, ' ');
    EXPECT_EQ(b.at(11, 24).attr, 0x4F);
    EXPECT_EQ(b.at(13, 29).ch, 0xC9);
    EXPECT_EQ(b.at(15, 34).ch, 0xBC);
    EXPECT_EQ(b.rowText(14, 30, 4), "Skip");
    // The frame spans columns 39 to 49 and rows 13 to 15, so the press at row 14, column 44 falls
    // inside it.
    EXPECT_EQ(b.at(13, 39).ch, 0xC9);
    EXPECT_EQ(b.at(15, 49).ch, 0xBC);
    EXPECT_EQ(b.rowText(14, 40, 9), "Overwrite");
    EXPECT_EQ(b.at(14, 40).attr, 0x4E);
    // The keys did nothing; the mark shows its diamond; the box waited for the release.
    bool marked = false;
    for (const Screen& sc : seen) marked |= sc.at(11, 24).ch == 0x04;
    EXPECT_TRUE(marked);
    // The press alone does not answer: the box must last until the button is let go at t + 14.
    EXPECT_GE(hb.ticks(), t + 14);
    // The box covered rows 7 to 17, and their text must be back once it has closed.
    for (int r = 7; r <= 17; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    EXPECT_EQ(kit.windowCount(), windows);
}

// The drops that start a copy or move, through the mouse.
TEST_F(CopyMoveTest, DropsOntoAnotherWindowAndOntoASubdirectoryOfTheSame) {
    put("src/a.txt", "a");
    put("src/b.txt", "b");
    put("src/c.txt", "c");
    put("src/sub/keep.txt", "k");
    std::filesystem::create_directories(path("dst"));
    auto [src, dst] = sideBySide();
    // sideBySide returns a value and so cannot end the test with a fatal assertion; a failure
    // recorded in it stops the test here, before cells are worked out from its windows.
    ASSERT_FALSE(HasFailure());
    // Entries run along the rows, inside the frame. With two columns and nothing scrolled, entry 3
    // is in the second row and second column: top + 2 and left + 1 + columnWidth + 3.
    auto rowOf = [&](int i, int k) { return win(i).top + 1 + (k - win(i).firstShown) / win(i).columns; };
    // Taking k modulo the columns without firstShown is right as long as the first entry shown
    // begins a row.
    auto colOf = [&](int i, int k) { return win(i).left + 1 + (k % win(i).columns) * (win(i).columnWidth + 3); };
    uint32_t t = hb.ticks() + 5;
    // Queues press, movement and release, then lets the shell work through them. The next drag
    // begins at least 40 ticks after this one did and 5 ticks after the clock.
    auto drag = [&](int k, int row, int col, bool ctrl) {
        hb.press(t, rowOf(src, k), colOf(src, k), kLeftButton, ctrl);
        hb.mouseReport(t + 5, row, col, kLeftButton, ctrl);
        hb.release(t + 6, row, col, ctrl);
        t += 40;
        run();
        t = std::max(t, hb.ticks() + 5);
    };
    // Two files selected, dragged onto the other window: copied.
    select(src, {"A.TXT", "B.TXT"});
    drag(entry(src, "A.TXT"), 9, 55, false);
    EXPECT_EQ(messages("confirm"), std::vector<std::string>{"About to COPY"});
    EXPECT_EQ(slurp("dst/a.txt"), "a");
    EXPECT_EQ(slurp("dst/b.txt"), "b");
    EXPECT_TRUE(exists("src/a.txt"));
    EXPECT_EQ(win(src).selectedCount, 0);
    // With Ctrl: moved.
    select(src, {"C.TXT"});
    drag(entry(src, "C.TXT"), 9, 55, true);
    // The boxes are not cleared between the drops, so only the latest confirmation counts.
    EXPECT_EQ(messages("confirm").back(), "About to MOVE");
    EXPECT_EQ(slurp("dst/c.txt"), "c");
    EXPECT_FALSE(exists("src/c.txt"));
    EXPECT_GE(entry(dst, "C.TXT"), 0);
    // Onto a directory entry of the source window itself: copied into that directory.
    select(src, {"A.TXT"});
    // Looked up only now, because the move of C.TXT had the window read again and places in the
    // list may have shifted.
    int sub = entry(src, "SUB");
    drag(entry(src, "A.TXT"), rowOf(src, sub), colOf(src, sub), false);
    EXPECT_EQ(slurp("src/sub/a.txt"), "a");
    EXPECT_EQ(win(src).selectedCount, 0);
}

} // namespace
} // namespace vd::test
