// Tree copies and deletes that handle a directory's plain files by several threads at
// once (no fault hook set, as in use): what arrives is what the copy engine alone makes,
// file by file (content, permission bits, time, holes, links as links); Esc is answered
// between the files; a file that fails is told alone and leaves nothing behind; a delete
// stops at the first read-only file as before.
#include "headless/copy_fixture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr int kPlainFiles = 40;

class TreeAtOnceTest : public TwoDriveCopyTest {
protected:
    std::string mounted;

    void TearDown() override {
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        if (::chdir("/") != 0) {}
        TwoDriveCopyTest::TearDown();
    }
    static std::string fileName(int k) { return "f" + std::to_string(k) + ".dat"; }
    // Mounts of this test go into a mount namespace of this process alone.
    static void privateMounts() {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            FAIL() << "needs root (CAP_SYS_ADMIN) for a private mount namespace (unshare -m): " << std::strerror(errno);
    }
    // SRC\TREE: plain files of many sizes and modes with times of their own (read-only
    // ones too, which a move's delete keeps), in the tree and in a subdirectory, beside a
    // file with holes, a link and a hidden file.
    void scene(bool readOnly = false) {
        fs::remove_all(path("src"));
        const size_t sizes[] = {0, 1, 4096, kCopyBufferSize, kCopyBufferSize + 1, 200000};
        const mode_t modes[] = {0644, 0600, 0755, readOnly ? 0444u : 0640u};
        for (int k = 0; k < kPlainFiles; ++k) {
            for (const char* dir : {"src/tree/", "src/tree/sub/"}) {
                std::string rel = dir + fileName(k);
                put(rel, pattern(sizes[k % 6], static_cast<unsigned>(k)));
                chmod(path(rel).c_str(), modes[k % 4]);
                timeval t[2] = {{1600000000 + k, 0}, {1500000000 + 7 * k, 123456}};
                utimes(path(rel).c_str(), t);
            }
        }
        int fd = open(path("src/tree/holes.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "end", 3, 8 << 20), 3);
        close(fd);
        fs::create_symlink(fileName(1), path("src/tree/link"));
        put("src/tree/.hidden", "hidden");
    }
    struct stat info(const std::string& hostPath) const {
        struct stat st {};
        EXPECT_EQ(lstat(hostPath.c_str(), &st), 0) << hostPath;
        return st;
    }
    // SRC\TREE copied (or moved) into an empty D:\DST; the result of copyMove.
    int send(bool move) {
        fs::remove_all(dpath("dst"));
        fs::create_directories(dpath("dst"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
        select(src, {"TREE"});
        boxes.clear();
        return copyMove(src, dst, -1, move);
    }
    // No copy under a hidden name anywhere below D:\DST.
    void noCopiesLeft() const {
        for (auto it = fs::recursive_directory_iterator(dpath("dst")); it != fs::recursive_directory_iterator(); ++it)
            EXPECT_EQ(it->path().filename().string().rfind(".vdcopy-", 0), std::string::npos) << it->path();
    }
};

TEST_F(TreeAtOnceTest, WhatArrivesIsWhatTheEngineMakesFileByFile) {
    mode_t mask = umask(022);
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        scene(!move);
        std::map<std::string, struct stat> before;
        std::map<std::string, std::string> content;
        for (const char* dir : {"tree/", "tree/sub/"})
            for (int k = 0; k < kPlainFiles; ++k) {
                std::string rel = dir + fileName(k);
                before[rel] = info(path("src/" + rel));
                content[rel] = slurp("src/" + rel);
            }
        EXPECT_EQ(send(move), 1);
        EXPECT_TRUE(messages("choice").empty());
        EXPECT_TRUE(messages("problem").empty());
        for (const auto& [rel, was] : before) {
            SCOPED_TRACE(rel);
            struct stat now = info(dpath("dst/" + rel));
            EXPECT_EQ(dslurp("dst/" + rel), content[rel]);
            // The source's bits under the umask; a copy is never read-only.
            mode_t bits = was.st_mode & 0777 & ~0022u;
            EXPECT_EQ(now.st_mode & 0777, (bits & 0600) == 0600 ? bits : bits | 0600);
            EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
            EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        }
        // The file with holes went through the engine, which keeps them.
        struct stat holes = info(dpath("dst/tree/holes.bin"));
        EXPECT_EQ(holes.st_size, (8 << 20) + 3);
        EXPECT_LT(holes.st_blocks * 512, 1 << 20);
        EXPECT_EQ(fs::read_symlink(dpath("dst/tree/link")), fileName(1));
        EXPECT_EQ(dnames("dst"), Names{"tree"});
        noCopiesLeft();
        // A move removes what it copied, and keeps what it does not copy (the hidden file).
        EXPECT_EQ(exists("src/tree/sub/" + fileName(0)), !move);
        EXPECT_TRUE(exists("src/tree/.hidden"));
    }
    umask(mask);
}

TEST_F(TreeAtOnceTest, EscIsAnsweredBetweenTheFiles) {
    struct Case {
        const char* what;
        char answer;
        bool whole;
    } cases[] = {{"resumed", 'R', true}, {"aborted", 'A', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        answers["ESC key was pressed"] = {c.answer};
        // Typed once the progress box shows.
        bool typed = false;
        hb.onPresent = [&](uint32_t, const Screen& screen) {
            for (int r = 0; r < screen.rows() && !typed; ++r)
                if (screen.rowText(r).find("Files to go:") != std::string::npos) typed = true, kit.stuffKey(keys::Esc);
        };
        EXPECT_EQ(send(true), 1);
        hb.onPresent = nullptr;
        EXPECT_TRUE(typed);
        EXPECT_EQ(messages("choice"), Names{"ESC key was pressed"});
        EXPECT_EQ(dnames("dst"), Names{"tree"});
        EXPECT_EQ(dnames("dst/tree/sub").size(), c.whole ? size_t(kPlainFiles) : 0u);
        // Aborted, the move keeps every original.
        EXPECT_EQ(exists("src/tree/sub/" + fileName(0)), !c.whole);
        noCopiesLeft();
    }
}

TEST_F(TreeAtOnceTest, AFileThatFailsIsToldAloneAndLeavesNothing) {
    // A small file system of its own.
    ASSERT_NO_FATAL_FAILURE(privateMounts());
    fs::create_directories(dpath("small"));
    ASSERT_EQ(mount("tmpfs", dpath("small").c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    mounted = dpath("small");
    for (int k = 0; k < 12; ++k) put("src/tree/" + fileName(k), pattern(200000, static_cast<unsigned>(k)));
    closeAll();
    int src = openWin("C:\\SRC"), dst = openWin("D:\\SMALL");
    select(src, {"TREE"});
    answers["Ran out of disk space on"] = {'A'};
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_EQ(messages("choice"), Names{"Ran out of disk space on"});
    // What arrived is whole; the move kept every original.
    Names arrived = namesIn(dpath("small/tree"));
    EXPECT_LT(arrived.size(), 12u);
    for (const std::string& n : arrived) {
        EXPECT_EQ(n.rfind(".vdcopy-", 0), std::string::npos) << n;
        EXPECT_EQ(readText(dpath("small/tree/" + n)), slurp("src/tree/" + n)) << n;
    }
    EXPECT_EQ(hostNames("src/tree").size(), 12u);
}

TEST_F(TreeAtOnceTest, AFileThatHoldsMoreThanItsSizeSaysArrivesWhole) {
    // A kernel file tells a size of 0 and still gives its text.
    const char* kernelFile = "/proc/sys/kernel/ostype";
    std::string text = readText(kernelFile);
    ASSERT_FALSE(text.empty());
    ASSERT_NO_FATAL_FAILURE(privateMounts());
    fs::remove_all(path("src"));
    for (int k = 0; k < 4; ++k) put("src/tree/" + fileName(k), pattern(100, static_cast<unsigned>(k)));
    ASSERT_EQ(mount(kernelFile, path("src/tree/" + fileName(2)).c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounted = path("src/tree/" + fileName(2));
    EXPECT_EQ(send(false), 1);
    EXPECT_EQ(dslurp("dst/tree/" + fileName(2)), text);
    for (int k : {0, 1, 3}) EXPECT_EQ(dslurp("dst/tree/" + fileName(k)), slurp("src/tree/" + fileName(k)));
    noCopiesLeft();
}

TEST_F(TreeAtOnceTest, ADeleteRemovesTheFilesBeforeTheFirstReadOnlyOneAndStopsThere) {
    for (int k = 0; k < kPlainFiles; ++k) put("tree/" + fileName(k), "x");
    closeAll();
    int w = openWin("C:\\");
    // The listing's order decides which come before the read-only one.
    std::vector<TreeEntry> listed;
    TreeDir top, dir;
    ASSERT_TRUE(dos->openTree("C:\\TREE", dir));
    ASSERT_TRUE(dos->listTree(dir, listed));
    const std::string locked = listed[listed.size() / 2].host;
    chmod(path("tree/" + locked).c_str(), 0444);
    select(w, {"TREE"});
    shell->cfg.confirmDelete = 0;
    shell->core.moveFlag = 0;
    deleteSelection(*shell, w);
    EXPECT_EQ(messages("problem").size(), 1u);
    Names left;
    for (size_t k = listed.size() / 2; k < listed.size(); ++k) left.push_back(listed[k].host);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(hostNames("tree"), left);
}

} // namespace
} // namespace vd::test
