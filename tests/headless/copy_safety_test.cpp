// The copy engine's guarantees as the user meets them in the headless shell: a source
// that changes while it is copied is told and kept (a move then keeps every original),
// a special file is skipped with a message, and a source whose read would block still
// answers Esc.
#include "headless/copy_fixture.h"

#include <sys/wait.h>

#include <filesystem>

namespace vd::test {
namespace {

constexpr const char* kChanged = "Source file changed while it was being copied!";

class CopySafetyTest : public TwoDriveCopyTest {
protected:
    void SetUp() override {
        TwoDriveCopyTest::SetUp();
        std::filesystem::create_directories(path("dst"));
    }
    // 0 stop, 1 skipped, 2 copied: CopyResult in its order.
    int copy(const std::string& from, const std::string& to) { return static_cast<int>(copyFile(*shell, from, to)); }
    // The source grows at the read of its second chunk.
    void growAtSecondRead(const std::string& ending, const std::string& rel) {
        onCall("read", ending, [this, rel](int call) {
            if (call == 2) std::ofstream(path(rel), std::ios::app | std::ios::binary) << "appended";
            return 0;
        });
    }
};

TEST_F(CopySafetyTest, AChangedSourceAsksSkipOrAbortAndNothingIsPutInPlace) {
    struct Case {
        size_t size;
        bool replaces;
        char answer;
        int result;
    } cases[] = {
        {1000, false, 'S', 1}, {1000, true, 'A', 0}, {300000, false, 'A', 0}, {300000, true, 'S', 1},
    };
    for (const Case& c : cases) {
        std::string what = std::to_string(c.size) + (c.replaces ? " replacing" : "") + " " + c.answer;
        std::filesystem::remove_all(path("dst"));
        put("src.bin", pattern(c.size));
        if (c.replaces) put("dst/src.bin", "old");
        else std::filesystem::create_directories(path("dst"));
        boxes.clear();
        answers[kChanged] = {c.answer};
        growAtSecondRead("/src.bin", "src.bin");
        EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN"), c.result) << what;
        dos->setFaultHook(nullptr);
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_EQ(boxes[0].kind, "choice") << what;
        EXPECT_EQ(boxes[0].message, kChanged) << what;
        EXPECT_EQ(boxes[0].detail, "C:\\SRC.BIN") << what;
        EXPECT_EQ(slurp("src.bin"), pattern(c.size) + "appended") << what;
        if (c.replaces) {
            EXPECT_EQ(slurp("dst/src.bin"), "old") << what;
        }
        EXPECT_EQ(hostNames("dst"), c.replaces ? std::vector<std::string>{"src.bin"} : std::vector<std::string>{})
            << what;
    }
}

TEST_F(CopySafetyTest, AMoveWithASourceThatChangedKeepsEveryOriginal) {
    std::filesystem::create_directories(dpath("dst"));
    put("src/a.txt", pattern(2000, 1));
    put("src/b.txt", pattern(2000, 2));
    put("src/c.txt", pattern(2000, 3));
    growAtSecondRead("/src/b.txt", "src/b.txt");
    answers[kChanged] = {'S'};
    int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
    select(src, {"A.TXT", "B.TXT", "C.TXT"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    dos->setFaultHook(nullptr);
    EXPECT_EQ(messages("choice"), std::vector<std::string>{kChanged});
    EXPECT_TRUE(saw("Item(s) were skipped... NOT DELETING ORIGINALS"));
    EXPECT_EQ(slurp("src/a.txt"), pattern(2000, 1));
    EXPECT_EQ(slurp("src/b.txt"), pattern(2000, 2) + "appended");
    EXPECT_EQ(slurp("src/c.txt"), pattern(2000, 3));
    EXPECT_EQ(dnames("dst"), (std::vector<std::string>{"a.txt", "c.txt"}));
}

TEST_F(CopySafetyTest, ATreeArrivesWithItsPermissionBitsUnderTheUmask) {
    mode_t saved = umask(022);
    put("src/tree/pub.txt", "public");
    put("src/tree/ro.txt", "read-only");
    put("src/tree/private/secret.txt", "secret");
    put("src/tree/private/run.sh", "#!/bin/sh");
    struct { const char* rel; mode_t mode, arrives; } modes[] = {
        {"tree/private/secret.txt", 0600, 0600}, {"tree/private/run.sh", 0750, 0750},
        {"tree/pub.txt", 0644, 0644},            {"tree/ro.txt", 0444, 0644},  // never read-only
        {"tree/private", 0700, 0700},            {"tree", 0750, 0750},
    };
    for (auto& k : modes) ASSERT_EQ(chmod(path("src/" + std::string(k.rel)).c_str(), k.mode), 0) << k.rel;
    std::filesystem::create_directories(dpath("dst"));
    int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
    select(src, {"TREE"});
    EXPECT_EQ(copyMove(src, dst), 1);
    for (auto& k : modes) {
        struct stat st {};
        ASSERT_EQ(lstat(dpath("dst/" + std::string(k.rel)).c_str(), &st), 0) << k.rel;
        EXPECT_EQ(st.st_mode & 07777, k.arrives) << k.rel;
    }
    EXPECT_EQ(dslurp("dst/tree/private/secret.txt"), "secret");
    umask(saved);
}

TEST_F(CopySafetyTest, ASpecialFileIsSkippedWithAMessageAndStays) {
    // Listings leave such files out; one can still come to stand under a listed name.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);  // no writer: opening it to read would block
    std::filesystem::create_symlink(path("pipe"), path("topipe"));
    std::filesystem::create_symlink("/dev/null", path("device"));
    EXPECT_EQ(copy("C:\\PIPE", "C:\\DST\\PIPE"), 1);
    EXPECT_EQ(copy("C:\\TOPIPE", "C:\\DST\\TOPIPE"), 1);
    EXPECT_EQ(copy("C:\\DEVICE", "C:\\DST\\DEVICE"), 1);
    EXPECT_EQ(messages("problem"), (std::vector<std::string>{"C:\\PIPE is not a regular file!  Skipping...",
                                                             "C:\\TOPIPE is not a regular file!  Skipping...",
                                                             "C:\\DEVICE is not a regular file!  Skipping..."}));
    EXPECT_EQ(std::filesystem::status(path("pipe")).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(hostNames("dst").empty());
}

TEST_F(CopySafetyTest, ASourceWhoseReadWouldBlockStillAnswersEsc) {
    // A pipe with a writer and no data takes the source's place as its first chunk is
    // read: its reads would block as those of /proc/kmsg do.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    int readEnd = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    int writeEnd = open(path("pipe").c_str(), O_WRONLY);
    ASSERT_GE(readEnd, 0);
    ASSERT_GE(writeEnd, 0);
    put("src.bin", pattern(1000));
    put("dst/src.bin", "old");
    answers["ESC key was pressed"] = {'R', 'A'};
    onCall("read", "/src.bin", [&](int call) {
        if (call == 1) {
            for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code ec;
                if (std::filesystem::read_symlink(e.path(), ec) == std::filesystem::path(path("src.bin")))
                    dup2(readEnd, std::stoi(e.path().filename()));
            }
        }
        if (call == 3 || call == 6) hb.key(hb.ticks(), 0x011B);
        return 0;
    });
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN"), 0);
    dos->setFaultHook(nullptr);
    EXPECT_EQ(messages("choice"), (std::vector<std::string>{"ESC key was pressed", "ESC key was pressed"}));
    EXPECT_EQ(slurp("dst/src.bin"), "old");
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"src.bin"});
    EXPECT_EQ(slurp("src.bin"), pattern(1000));
    close(readEnd);
    close(writeEnd);
}

TEST_F(CopySafetyTest, ADeleteRemovesWhatADeadCopyLeftInTheTreeAndListsAnyOther) {
    // The copy of a process that is gone, as a kill leaves it; and a name of that kind no
    // process of this boot made.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string boot;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
    boot.resize(8);
    char ns[64] = {};
    ASSERT_GT(readlink("/proc/self/ns/pid", ns, sizeof ns - 1), 0);
    std::string nsId(ns + 5, strlen(ns) - 6);  // "pid:[N]"
    std::string stale = ".vdcopy-" + boot + "-" + nsId + "-" + std::to_string(dead) + "-42-0badc0de";
    put("src/tree/sub/" + stale, "left by a kill");
    put("src/tree/other/.vdcopy-0123456789ab", "someone's");
    int src = openWin("C:\\SRC");
    select(src, {"TREE"});
    shell->cfg.confirmDelete = 0;
    shell->core.moveFlag = 0;
    deleteSelection(*shell, src);
    // The dead copy went with its directory; the other is a hidden file, and keeps its own.
    EXPECT_FALSE(exists("src/tree/sub"));
    EXPECT_EQ(slurp("src/tree/other/.vdcopy-0123456789ab"), "someone's");
    EXPECT_EQ(hostNames("src/tree"), std::vector<std::string>{"other"});
}

} // namespace
} // namespace vd::test
