// The delete that ends a move to another drive removes only what was copied whole and is
// unchanged: what is appended, created or swapped in while the move runs stays.
#include "headless/copy_fixture.h"

#include <sys/resource.h>

namespace vd::test {
namespace {

namespace fs = std::filesystem;

class MoveDeleteTest : public TwoDriveCopyTest {
protected:
    const std::string changed = "Item(s) changed since they were copied... NOT DELETING THEM";
    // While the second source file under `dir` is opened, the first one (copied by then)
    // is appended to and `made` (when given) is created.
    // The first file's path under src/ comes back once the hook has run.
    std::shared_ptr<std::string> changeFirstAtSecondOpen(const std::string& dir, const std::string& made) {
        auto calls = std::make_shared<int>(0);
        auto first = std::make_shared<std::string>();
        std::string where = path(dir) + "/", add = made.empty() ? "" : path(made);
        dos->setFaultHook([=](const char* op, const std::string& p) {
            if (std::string(op) != "open" || p.rfind(where, 0) != 0) return 0;
            if (++*calls == 1) *first = p;
            if (*calls == 2) {
                std::ofstream(*first, std::ios::app) << "-APPENDED";
                if (!add.empty()) std::ofstream(add) << "NEW";
            }
            return 0;
        });
        return first;
    }
};

TEST_F(MoveDeleteTest, WhatChangedOrAppearedDuringTheCopyStays) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // under src/
        std::vector<const char*> selection;
        std::string dir, made;           // where the change happens, what appears
    };
    const std::vector<Case> cases = {
        {"tree", {"tree/a.txt", "tree/b.txt"}, {"TREE"}, "src/tree", "src/tree/new.txt"},
        {"files", {"a.txt", "b.txt"}, {"A.TXT", "B.TXT"}, "src", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("src"));
        fs::remove_all(dpath("tree"));
        fs::remove(dpath("a.txt"));
        fs::remove(dpath("b.txt"));
        boxes.clear();
        closeAll();
        for (const std::string& f : c.files) put("src/" + f, "DATA " + f);
        int src = openWin("C:\\SRC"), dst = openWin("D:\\");
        for (const char* n : c.selection) select(src, {n});
        auto firstPath = changeFirstAtSecondOpen(c.dir, c.made);
        EXPECT_EQ(copyMove(src, dst, -1, true), 1) << c.what;
        dos->setFaultHook(nullptr);
        // The copies are whole; the first source keeps what was appended to it, the
        // second (unchanged) is gone, and a file made meanwhile is not lost.
        ASSERT_FALSE(firstPath->empty()) << c.what;
        bool aFirst = firstPath->ends_with(c.files[0]);
        const std::string& first = c.files[aFirst ? 0 : 1];
        const std::string& second = c.files[aFirst ? 1 : 0];
        EXPECT_EQ(slurp("src/" + first), "DATA " + first + "-APPENDED") << c.what;
        EXPECT_EQ(dslurp(first), "DATA " + first) << c.what;
        EXPECT_EQ(dslurp(second), "DATA " + second) << c.what;
        EXPECT_FALSE(exists("src/" + second)) << c.what;
        if (!c.made.empty()) {
            EXPECT_EQ(slurp(c.made), "NEW") << c.what;
        }
        EXPECT_EQ(messages("problem"), std::vector<std::string>{changed}) << c.what;
    }
}

TEST_F(MoveDeleteTest, ASourceDirectorySwappedForALinkIsNotEntered) {
    // After the copy of a file (and of a tree) the source directory is renamed away and
    // a link to another directory with the same names put in its place.
    struct Case {
        const char* what;
        std::vector<const char*> selection;
        std::string moved;  // under src/ and victim/
        std::string swapped;  // the directory swapped, under C:
    };
    const std::vector<Case> cases = {
        {"file", {"A.TXT"}, "a.txt", "src"},
        {"tree", {"TREE"}, "tree/a.txt", "src"},
        {"inside the tree", {"TREE"}, "tree/a.txt", "src/tree"},
    };
    for (const Case& c : cases) {
        for (const char* d : {"src", "src.old", "victim", "tree.old"}) fs::remove_all(path(d));
        fs::remove_all(dpath("tree"));
        fs::remove(dpath("a.txt"));
        boxes.clear();
        closeAll();
        put("src/" + c.moved, "MINE");
        put("victim/" + c.moved, "VICTIM");
        std::string victim = path(c.swapped == "src" ? "victim" : "victim/tree");
        int src = openWin("C:\\SRC"), dst = openWin("D:\\");
        for (const char* n : c.selection) select(src, {n});
        std::string s = path(c.swapped);
        auto done = std::make_shared<bool>(false);
        dos->setFaultHook([s, victim, done](const char* op, const std::string&) {
            if (std::string(op) == "commit" && !*done) {
                *done = true;
                ::rename(s.c_str(), (s + ".old").c_str());
                ::symlink(victim.c_str(), s.c_str());
            }
            return 0;
        });
        EXPECT_EQ(copyMove(src, dst, -1, true), 1) << c.what;
        dos->setFaultHook(nullptr);
        EXPECT_TRUE(*done) << c.what;
        EXPECT_EQ(slurp("victim/" + c.moved), "VICTIM") << c.what;
        EXPECT_EQ(dslurp(c.moved), "MINE") << c.what;
        std::string old = c.swapped == "src" ? "src.old/" + c.moved : "src/tree.old/a.txt";
        EXPECT_EQ(slurp(old), "MINE") << c.what;
        EXPECT_EQ(messages("problem"), std::vector<std::string>{changed}) << c.what;
    }
}

TEST_F(MoveDeleteTest, AnUnchangedMoveDeletesEverythingItCopied) {
    put("src/tree/sub/deep.txt", "deep");
    put("src/tree/top.txt", "top");
    fs::create_symlink("top.txt", path("src/tree/link"));
    put("src/one.txt", "one");
    // A window shows a link to a file as the file: its data is copied, the link goes.
    put("keep/target.txt", "target");
    fs::create_symlink("../keep/target.txt", path("src/lnk.txt"));
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    select(src, {"TREE", "ONE.TXT", "LNK.TXT"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(dslurp("tree/sub/deep.txt"), "deep");
    EXPECT_EQ(dslurp("one.txt"), "one");
    EXPECT_EQ(dslurp("lnk.txt"), "target");
    EXPECT_EQ(slurp("keep/target.txt"), "target");
    EXPECT_EQ(fs::read_symlink(dpath("tree/link")), "top.txt");
    EXPECT_EQ(hostNames("src"), std::vector<std::string>{});
    EXPECT_TRUE(messages("problem").empty());
}

// A tree far deeper than the directories a process may hold open is moved whole: the
// delete holds a few levels open and opens the others again on its way back.
TEST_F(MoveDeleteTest, ATreeDeeperThanTheOpenFileLimitIsMovedWhole) {
    constexpr int kDepth = 300;
    constexpr rlim_t kOpenFiles = 128;
    std::string chain = "src/deep";
    for (int level = 0; level < kDepth; ++level) chain += "/dd";
    put(chain + "/bottom.txt", "bottom");
    put("src/deep/top.txt", "top");
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    select(src, {"DEEP"});
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = kOpenFiles;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    int result = copyMove(src, dst, -1, true);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dslurp(chain.substr(4) + "/bottom.txt"), "bottom");
    EXPECT_EQ(dslurp("deep/top.txt"), "top");
    EXPECT_EQ(hostNames("src"), std::vector<std::string>{});
    EXPECT_TRUE(messages("problem").empty());
}

TEST_F(MoveDeleteTest, ALinkReplacedAfterItsCopyStays) {
    put("src/tree/a.txt", "a");
    fs::create_symlink("a.txt", path("src/tree/link"));
    put("src/z.txt", "z");
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    select(src, {"TREE", "Z.TXT"});
    std::string link = path("src/tree/link");
    auto done = std::make_shared<bool>(false);
    // Z.TXT comes after the tree: by its open the link has been copied.
    dos->setFaultHook([link, done](const char* op, const std::string& p) {
        if (std::string(op) == "open" && p.ends_with("/src/z.txt") && !*done) {
            *done = true;
            ::unlink(link.c_str());
            ::symlink("elsewhere", link.c_str());
        }
        return 0;
    });
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    dos->setFaultHook(nullptr);
    EXPECT_TRUE(*done);
    EXPECT_EQ(fs::read_symlink(path("src/tree/link")), "elsewhere");
    EXPECT_EQ(fs::read_symlink(dpath("tree/link")), "a.txt");
    EXPECT_FALSE(exists("src/tree/a.txt"));
    EXPECT_FALSE(exists("src/z.txt"));
    EXPECT_EQ(messages("problem"), std::vector<std::string>{changed});
}

} // namespace
} // namespace vd::test
