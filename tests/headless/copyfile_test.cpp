// The copy engine and its choice box in the headless shell: the box's cells and keys,
// and copies checked byte for byte on disk whatever fails on the way.
#include "headless/copy_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>

namespace vd::test {
namespace {

// Checks the two-button choice box cell by cell and key by key, then runs the copy engine against
// real files while faults, limits and Esc get in its way. The box tests queue input at fixed ticks
// before the box opens, because the call that shows the box returns only once it is answered. The
// copy tests instead fill a table of answers, and the inherited watcher presses the keys as boxes
// come up. After a copy they compare the result code, the recorded boxes and the bytes and names
// on disk, so a leftover partial file shows up as well as a wrong answer.
class ChoiceBoxTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        // Input is scheduled from two ticks after start-up, so that it still lies ahead when the
        // test opens its box.
        t = hb.ticks() + 2;
    }
    // Runs the box and keeps the screen of its first wait.
    int ask(const std::string& message, const std::string& detail, const std::string& first,
            const std::string& second) {
        // The box takes itself off the screen before it returns, so its cells can only be checked
        // on a copy kept from its first wait.
        return keepingFirstScreen(boxScreen, [&] { return choiceBox(*shell, message, detail, first, second); });
    }
    uint32_t t = 0;
    Screen boxScreen;
};

// Layout follows from the 40-character message: the frame spans 46 columns (16-61) with the text
// from column 19, and the 12-character path is centred at 19 + (40 - 12) / 2 = 33. A button is its
// label plus four columns, so "Skip Item" takes 13 and "Abort" 9.
TEST_F(ChoiceBoxTest, Cells) {
    Screen before = m.screen;
    int windows = kit.windowCount();
    hb.key(t, 'S');
    ASSERT_EQ(ask("Error opening source file! (bad sector?)", "C:\\DOS\\A.TXT", "Skip Item", "Abort"), 0);
    const Screen& b = boxScreen;
    // w = 40: columns 16-61, rows 8-16, single horizontal and double vertical lines.
    EXPECT_EQ(b.at(8, 16).ch, 0xD6);
    EXPECT_EQ(b.at(8, 61).ch, 0xB7);
    EXPECT_EQ(b.at(16, 16).ch, 0xD3);
    EXPECT_EQ(b.at(16, 61).ch, 0xBD);
    EXPECT_EQ(b.at(8, 16).attr, 0x4F);
    EXPECT_EQ(b.at(9, 17).attr, 0x4E);
    EXPECT_EQ(b.rowText(10, 19, 40), "Error opening source file! (bad sector?)");
    EXPECT_EQ(b.at(10, 19).attr, 0x4F);
    EXPECT_EQ(b.rowText(11, 33, 12), "C:\\DOS\\A.TXT");
    EXPECT_EQ(b.at(11, 33).attr, 0x4F);
    // Buttons from B = 27: 27-39 and 43-51, double lines, three columns apart.
    struct { int left, right; const char* label; int labelCol; } buttons[] = {
        {27, 39, "Skip Item", 29}, {43, 51, "Abort", 45}};
    for (auto& k : buttons) {
        EXPECT_EQ(b.at(13, k.left).ch, 0xC9) << k.label;
        EXPECT_EQ(b.at(13, k.right).ch, 0xBB) << k.label;
        EXPECT_EQ(b.at(15, k.left).ch, 0xC8) << k.label;
        EXPECT_EQ(b.at(15, k.right).ch, 0xBC) << k.label;
        EXPECT_EQ(b.at(13, k.left).attr, 0x4F) << k.label;
        EXPECT_EQ(b.rowText(14, k.labelCol, static_cast<int>(strlen(k.label))), k.label);
        EXPECT_EQ(b.at(14, k.labelCol).attr, 0x4E) << k.label;
    }
    // The rows under the box, the window count and the held boundary must all be as they were
    // before it opened.
    for (int r = 8; r <= 16; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    EXPECT_EQ(kit.windowCount(), windows);
    EXPECT_TRUE(shell->core.boundaryHeld);
}

// The last key of a case must be the one that closes the box, and the keys before it must be
// ignored. In the four-key case Enter, Esc and x do nothing and a picks Abort.
TEST_F(ChoiceBoxTest, HotKeysChooseTheirButtonWhateverThePointer) {
    struct Case {
        std::vector<uint16_t> keys;  // the last one decides
        const char* first;
        const char* second;
        int answer;
    } cases[] = {
        {{'s'}, "Skip Item", "Abort", 0},        {{'S'}, "Skip Item", "Abort", 0},
        {{'a'}, "Skip Item", "Abort", 1},        {{'A'}, "Skip Item", "Abort", 1},
        {{'r'}, "Retry", "Abort", 0},            {{'R'}, "Retry", "Abort", 0},
        {{'c'}, "Continue", "Abort", 0},         {{0x1C0D, 0x011B, 'x', 'a'}, "Retry", "Abort", 1},
        {{'r'}, "Resume", "Abort", 0},           {{'a'}, "Again", "Abort", 0},  // alike: the first
    };
    for (const Case& c : cases) {
        // With the pointer on the second button, a box that let Enter press whatever is under the
        // pointer would answer 1, which the four-key case also expects; the tick check below tells
        // the two apart.
        m.setPointer(14, 48);  // resting on the second button
        uint32_t at = hb.ticks() + 2;
        // Plain characters are below 0x100 and are turned into key codes; larger values such as
        // 0x1C0D are key codes already. One key goes out per tick, so afterwards at - 1 is the
        // tick of the last key.
        for (uint16_t k : c.keys) hb.key(at++, k < 0x100 ? keyCodeForChar(static_cast<uint8_t>(k)) : k);
        EXPECT_EQ(ask("Error opening destination! (write-protected?)", "C:\\X", c.first, c.second), c.answer)
            << c.first << " " << char(c.keys.back());
        EXPECT_GE(hb.ticks(), at - 1);  // no key before the last one closed it
    }
}

TEST_F(ChoiceBoxTest, AClickChoosesOnlyOnAButtonAndClosesAfterTheRelease) {
    // Abort is at columns 42-50. A click on the box's text does nothing; a press on Abort
    // is held for a while before it is released.
    hb.click(t, 10, 30);
    hb.press(t + 5, 14, 46);
    hb.release(t + 15, 14, 46);
    bool shownWhileHeld = true;
    int answer = -1;
    // Samples the screen only strictly between press and release, when the button label must still
    // be there; a box that closed on the press would have lost it.
    hb.onWait = [&](uint32_t now, const Screen& screen) {
        if (now > t + 6 && now < t + 15 && screen.rowText(14, 44, 5) != "Abort") shownWhileHeld = false;
    };
    answer = choiceBox(*shell, "Ran out of disk space on", "C:\\DST\\BIG.DAT", "Continue", "Abort");
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(shownWhileHeld);
    // Ending before t + 15 would mean that the text click at t or the press at t + 5 had closed
    // the box.
    EXPECT_GE(hb.ticks(), t + 15);
}

TEST_F(ChoiceBoxTest, ALongPathIsFittedOntoTheScreen) {
    // The path is 3 + 30 + 1 + 30 + 1 + 8 + 1 + 12 = 86 characters, more than the 73 the detail
    // line may hold.
    std::string longPath = "C:\\" + std::string(30, 'A') + "\\" + std::string(30, 'B') + "\\" +
                           std::string(8, 'C') + "\\LONGNAME.TXT";
    ASSERT_GT(longPath.size(), 73u);
    hb.key(t, 'A');
    ask("Error writing destination! (bad sector?)", longPath, "Skip Item", "Abort");
    // The detail keeps the drive and the tail from a directory boundary, and the box
    // stays inside the screen.
    int left = 0;
    while (left < 80 && boxScreen.at(8, left).ch != 0xD6) ++left;
    int right = left + 1;
    while (right < 80 && boxScreen.at(8, right).ch != 0xB7) ++right;
    // Also covers a missing left corner: left then stops at 80 and right starts at 81, so this
    // fails before the text is cut out.
    ASSERT_LT(right, 80);
    std::string detail = trimmed(boxScreen.rowText(11, left + 1, right - left - 1));
    // The whole first directory gives way to "...", since a cut inside it would show a name that
    // does not exist. What is left is 58 characters.
    EXPECT_EQ(detail, "C:...\\" + std::string(30, 'B') + "\\CCCCCCCC\\LONGNAME.TXT");
    EXPECT_LE(detail.size(), 73u);
}

// --- the copy engine -------------------------------------------------------------------

class CopyFileTest : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        std::filesystem::create_directories(path("dst"));
        start();
    }
    // 0 stop, 1 skipped, 2 copied: CopyResult in its order.
    int copy(const std::string& from, const std::string& to) { return static_cast<int>(copyFile(*shell, from, to)); }
    std::vector<std::string> dstNames() const { return hostNames("dst"); }
};

TEST_F(CopyFileTest, BytesTimeAndAPlainWritableFile) {
    std::string bytes = pattern(200000);
    put("prog.exe", bytes);
    // UTIME_OMIT leaves the access time alone. The modification time has odd nanoseconds, so a
    // copy that keeps only whole seconds is caught.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1600000001, 987654321}};
    utimensat(AT_FDCWD, path("prog.exe").c_str(), times, 0);
    chmod(path("prog.exe").c_str(), 0555);
    put("empty.txt", "");
    EXPECT_EQ(copy("C:\\PROG.EXE", "C:\\DST\\PROG.EXE"), 2);
    EXPECT_EQ(copy("C:\\EMPTY.TXT", "C:\\DST\\EMPTY.TXT"), 2);
    EXPECT_EQ(slurp("dst/prog.exe"), bytes);
    struct stat st {};
    stat(path("dst/prog.exe").c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    // The source is 0555, yet its copy must be writable by the owner while the execute bits
    // survive.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    EXPECT_EQ(dstNames(), (std::vector<std::string>{"empty.txt", "prog.exe"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CopyFileTest, TheBufferIs65400BytesOrWhatMemoryIsLeft) {
    // Data the kernel cannot move between the two file systems goes through the buffer:
    // a source on shared memory.
    TempDir shmDir("vd-copyfile", "/dev/shm");
    const std::string& shm = shmDir.path;
    std::ofstream(shm + "/exact.bin", std::ios::binary) << pattern(65400);
    std::filesystem::create_directory_symlink(shm, path("shm"));
    int reads = 0;  // chunks asked for
    // The hook only counts here: the comma expression adds one for a read and then yields 0, so no
    // call fails.
    dos->setFaultHook([&](const char* op, const std::string&) { return reads += std::string(op) == "read", 0; });
    // One read of 65400 bytes, then the end.
    EXPECT_EQ(copy("C:\\SHM\\EXACT.BIN", "C:\\DST\\EXACT.BIN"), 2);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(slurp("dst/exact.bin"), pattern(65400));
    // With 1000 bytes to spare: 66 reads of at most 1000 bytes, then the end.
    takeBoundary(*shell);  // held as the main loop holds it; the message box gives it back
    m.alloc.available = 1000;
    reads = 0;
    EXPECT_EQ(copy("C:\\SHM\\EXACT.BIN", "C:\\DST\\SMALL.BIN"), 2);
    // 65400 / 1000 gives 65 full reads and one of 400 bytes, and the read that finds the end makes
    // 67.
    EXPECT_EQ(reads, 67);
    EXPECT_EQ(slurp("dst/small.bin"), pattern(65400));
    EXPECT_EQ(m.alloc.available, 1000u);  // given back
    // Nothing to spare: the allocation fails.
    m.alloc.available = 0;
    EXPECT_EQ(copy("C:\\SHM\\EXACT.BIN", "C:\\DST\\NONE.BIN"), 0);
    m.alloc.reset();
    EXPECT_EQ(messages("problem"),
              std::vector<std::string>{"Critical memory allocation error - Contact authors! - Cancelling"});
    EXPECT_FALSE(exists("dst/none.bin"));
}

TEST_F(CopyFileTest, AnExistingFileIsReplacedAReadOnlyOneAsksRetryOrAbort) {
    put("a.txt", "new");
    put("dst/a.txt", "old, longer");
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\A.TXT"), 2);
    EXPECT_EQ(slurp("dst/a.txt"), "new");
    readOnly("dst/a.txt");
    // Two retries meet the same read-only file and the third answer gives up, hence three boxes
    // and a result of 0. Both letter cases are used on purpose, as either must work.
    answers["Error opening destination! (write-protected?)"] = {'r', 'R', 'a'};
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\A.TXT"), 0);
    ASSERT_EQ(boxes.size(), 3u);
    for (const Box& b : boxes) EXPECT_EQ(b.detail, "C:\\DST\\A.TXT");
    EXPECT_EQ(slurp("dst/a.txt"), "new");
    EXPECT_EQ(dstNames(), std::vector<std::string>{"a.txt"});
}

TEST_F(CopyFileTest, RetryUntilTheDestinationOpens) {
    put("a.txt", "data");
    // Calls 1 and 2 fail and the third succeeds. The single 'R' stays in the queue, so it answers
    // both boxes.
    failNth("create", "/dst/a.txt", 1, EACCES, 2);
    answers["Error opening destination! (write-protected?)"] = {'R'};
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\A.TXT"), 2);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(slurp("dst/a.txt"), "data");
    // A write-protected disk goes through the critical-error box first.
    failNth("create", "/dst/b.txt", 1, EROFS, 1);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\B.TXT"), 2);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].kind, "error");
    EXPECT_EQ(boxes[3].message, "Error opening destination! (write-protected?)");
}

TEST_F(CopyFileTest, FaultsMidFileLeaveTheOldDestinationByteForByte) {
    // Ten full chunks and one of 5 bytes, so a fault at the fourth chunk strikes with data both
    // already copied and still to come.
    std::string bytes = pattern(10 * 65400 + 5);
    put("src.bin", bytes);
    struct Case {
        const char* op;
        const char* ending;
        int err;
        const char* message;
        const char* detail;
        char answer;
        int result;
        int nth = 4;  // the fourth chunk
    } cases[] = {
        {"read", "/src.bin", EIO, "Error reading source file (bad sector?)", "C:\\SRC.BIN", 'S', 1},
        {"read", "/src.bin", EIO, "Error reading source file (bad sector?)", "C:\\SRC.BIN", 'A', 0},
        {"write", "/dst/src.bin", EACCES, "Error writing destination! (bad sector?)", "C:\\DST\\SRC.BIN", 'S', 1},
        {"write", "/dst/src.bin", EIO, "Error writing destination! (bad sector?)", "C:\\DST\\SRC.BIN", 'a', 0},
        {"write", "/dst/src.bin", ENOSPC, "Ran out of disk space on", "C:\\DST\\SRC.BIN", 'C', 1},
        {"write", "/dst/src.bin", EDQUOT, "Ran out of disk space on", "C:\\DST\\SRC.BIN", 'A', 0},
        {"commit", "/dst/src.bin", EACCES, "Error writing destination! (bad sector?)", "C:\\DST\\SRC.BIN", 'S', 1, 1},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh old destination and an empty box list, so no case can
        // pass on what an earlier one left.
        put("dst/src.bin", "the old destination");
        boxes.clear();
        failNth(c.op, c.ending, c.nth, c.err);
        answers[c.message] = {c.answer};
        EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN"), c.result) << c.op << " " << c.err;
        ASSERT_FALSE(boxes.empty()) << c.op << " " << c.err;
        // Only the last box is compared, as a critical-error box can come up before the choice
        // box.
        EXPECT_EQ(boxes.back().message, c.message) << c.op << " " << c.err;
        EXPECT_EQ(boxes.back().detail, c.detail) << c.op << " " << c.err;
        EXPECT_EQ(slurp("dst/src.bin"), "the old destination") << c.op << " " << c.err;
        // Exactly one name in the directory proves that the unfinished copy was removed and not
        // left beside the old file.
        EXPECT_EQ(dstNames(), std::vector<std::string>{"src.bin"}) << c.op << " " << c.err;
        EXPECT_EQ(slurp("src.bin"), bytes);
    }
}

TEST_F(CopyFileTest, AnUnreadableSourceIsSkippedOrStops) {
    put("a.txt", "a");
    // One failing open for each of the two copies: the first is answered with Skip (1), the second
    // with Abort (0).
    failNth("open", "/a.txt", 1, EACCES, 2);
    answers["Error opening source file! (bad sector?)"] = {'S', 'A'};
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\A.TXT"), 1);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\A.TXT"), 0);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].detail, "C:\\A.TXT");
    EXPECT_TRUE(dstNames().empty());
}

TEST_F(CopyFileTest, ARealFileSizeLimitIsADiskFull) {
    put("src.bin", pattern(1 << 20));
    put("dst/src.bin", "kept");
    answers["Ran out of disk space on"] = {'C'};
    // The limit applies to a whole process and its hard value cannot simply be raised again, so
    // the copy runs in a child and the test itself stays unlimited.
    pid_t pid = fork();
    if (pid == 0) {
        rlimit lim{200000, 200000};
        setrlimit(RLIMIT_FSIZE, &lim);
        int r = copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN");
        // The child's boxes are in its own memory, so it must check them itself and report through
        // the exit code: 0 for success, otherwise 10 plus the copy result. _exit keeps it from
        // running the test program's remaining tests and clean-up.
        _exit(r == 1 && saw("Ran out of disk space on") ? 0 : 10 + r);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by the file-size signal, instead of getting an error from its write, would
    // fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp("dst/src.bin"), "kept");
    EXPECT_EQ(dstNames(), std::vector<std::string>{"src.bin"});
}

// Comparing paths as text would catch only the first of the three names. The others reach the same
// file through a symbolic link and through "..", and must be refused before the destination is
// touched.
TEST_F(CopyFileTest, OntoItselfIsSkippedHoweverItIsNamed) {
    put("a.txt", "mine");
    std::filesystem::create_directory_symlink(cdrive.path, path("dst/up"));
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\A.TXT"), 1);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\UP\\A.TXT"), 1);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\DST\\..\\A.TXT"), 1);
    EXPECT_EQ(messages("problem"),
              (std::vector<std::string>{"C:\\A.TXT cannot be copied onto itself!  Skipping...",
                                        "C:\\DST\\UP\\A.TXT cannot be copied onto itself!  Skipping...",
                                        "C:\\DST\\..\\A.TXT cannot be copied onto itself!  Skipping..."}));
    EXPECT_EQ(slurp("a.txt"), "mine");
}

TEST_F(CopyFileTest, TheLongNameGoesWithTheCopy) {
    // The source is asked for by its short DOS name, but the copy must arrive under the full host
    // name.
    put("My Document.docx", "long");
    EXPECT_EQ(copy("C:\\MYDOCU~1.DOC", "C:\\DST\\MYDOCU~1.DOC"), 2);
    EXPECT_EQ(dstNames(), std::vector<std::string>{"My Document.docx"});
    EXPECT_EQ(slurp("dst/My Document.docx"), "long");
}

TEST_F(CopyFileTest, ABigFileShowsItsBarAndTakesEscBetweenChunks) {
    const size_t size = (40u << 20) + 123;
    put("big.dat", pattern(size));
    put("dst/big.dat", "old big");
    progressBox(*shell, "COPYING...", 1, 0);
    // The copy draws its bar in the window named here, so the progress box must be open and active
    // first.
    shell->ops.progress = kit.active();
    // Bars as presented: screen row 12, columns 29-48.
    std::vector<std::string> bars;
    int escs = 0;
    hb.onPresent = [&](uint32_t, const Screen& screen) {
        std::string bar = screen.rowText(12, 29, 20);
        // Only changes are kept, so repeated presents of the same bar count once.
        if (bars.empty() || bars.back() != bar) bars.push_back(bar);
        EXPECT_EQ(screen.at(12, 29).attr, 0x71);
        // Counts the filled cells at the left; no other character found means that all 20 are
        // filled.
        size_t filled = bar.find_first_not_of('\xDB');
        if (filled == std::string::npos) filled = 20;
        // Esc goes in once at five cells and once more at twelve. The first is answered with
        // Retry's key and the copy must go on, or the second would never be reached; the second
        // aborts.
        if ((escs == 0 && filled >= 5) || (escs == 1 && filled >= 12)) {
            ++escs;
            hb.key(hb.ticks(), 0x011B);
        }
    };
    answers["ESC key was pressed"] = {'R', 'A'};
    EXPECT_EQ(copy("C:\\BIG.DAT", "C:\\DST\\BIG.DAT"), 0);
    hb.onPresent = nullptr;
    ASSERT_GE(bars.size(), 12u);
    EXPECT_EQ(bars.front(), std::string(20, '\xB0'));
    EXPECT_EQ(bars[1], "\xDB" + std::string(19, '\xB0'));
    EXPECT_EQ(messages("choice"), (std::vector<std::string>{"ESC key was pressed", "ESC key was pressed"}));
    EXPECT_EQ(boxes[0].detail, "");
    EXPECT_EQ(slurp("dst/big.dat"), "old big");  // Abort: the unfinished copy is gone
    EXPECT_EQ(dstNames(), std::vector<std::string>{"big.dat"});
    EXPECT_EQ(text(12, 29, 20), std::string(20, ' '));  // the row is empty again

    // Resumed to its end, the copy is whole.
    boxes.clear();
    escs = 5;
    // The earlier queue has run down to its last entry, 'A', which would stay and abort this copy
    // too, so it is replaced.
    answers["ESC key was pressed"] = {'R'};
    hb.key(hb.ticks(), 0x011B);
    EXPECT_EQ(copy("C:\\BIG.DAT", "C:\\DST\\BIG.DAT"), 2);
    EXPECT_EQ(messages("choice"), std::vector<std::string>{"ESC key was pressed"});
    // A chunk lost or written twice around the pause would show in this comparison, since the
    // pattern varies with position.
    EXPECT_EQ(slurp("dst/big.dat"), pattern(size));
}

} // namespace
} // namespace vd::test
