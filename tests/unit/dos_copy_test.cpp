// Copies through the DOS stand-in: a new file that takes the destination's place only
// when it is complete, the side a failure is on, same-file refusal, directory identity.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "unit/dos_copy_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Each copy runs through the same calls in one order: open a source, createCopy with its handle,
// copyData until it returns zero or less, then commitCopy to put the result in place, or close to
// drop it. Some tests leave this to the fixture's copy helper, while others make the calls
// themselves so they can look or interfere between two steps. Failures come from a fault hook that
// answers with an errno, and a critical handler decides whether the failed step is tried again.
// Results are judged mostly on the host's side, by the names and bytes left in the directories.
class DosCopy : public test::DosDriveTest {
protected:
    // Host names in a directory, hidden ones included.
    std::vector<std::string> hostNames(const std::string& rel) const {
        std::vector<std::string> out;
        // The iterator leaves out "." and "..", and its order is unspecified, so tests compare the
        // whole vector only where at most one name is expected and otherwise check its size.
        for (auto& e : fs::directory_iterator(path(rel))) out.push_back(e.path().filename());
        return out;
    }
    static std::string pattern(size_t n) {
        std::string s(n, '\0');
        // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is
        // (1792 + 1) & 0xFF = 1. Bytes 65400 apart differ by 76 or 77, so a chunk of that size
        // that is lost, doubled or swapped shows in the comparison.
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        return s;
    }
};

TEST_F(DosCopy, BytesTimeToTheNanosecondAndExecuteBitsArrive) {
    std::string data = pattern(3 * 65400 + 17);
    put("prog", data);
    // UTIME_OMIT leaves the access time alone; the second entry sets the modification time, with a
    // nanosecond part that would be lost if only whole seconds were carried over.
    timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("prog").c_str(), times, 0), 0);
    ASSERT_EQ(chmod(path("prog").c_str(), 0555), 0);  // read-only and executable
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\PROG", "C:\\DST\\PROG", fault));
    EXPECT_EQ(slurp("dst/prog"), data);
    struct stat st {};
    ASSERT_EQ(stat(path("dst/prog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    EXPECT_TRUE(st.st_mode & S_IWUSR);  // never read-only
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"prog"});
}

TEST_F(DosCopy, EmptyAndSmallFilesAndTheFallbackAcrossFileSystems) {
    put("empty", "");
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\EMPTY", "C:\\DST\\EMPTY", fault));
    EXPECT_TRUE(fs::exists(path("dst/empty")));
    EXPECT_EQ(fs::file_size(path("dst/empty")), 0u);
    // Another file system (shared memory): read and write where the kernel will not copy.
    if (!test::TempDir::possibleIn("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    // Declared before the Dos that has a drive on it, so it is destroyed after that Dos; shm is a
    // reference into it.
    test::TempDir shmDir("vd-dos-copy", "/dev/shm");
    const std::string& shm = shmDir.path;
    Dos two({{'C', root, false}, {'D', shm, false}});
    std::string data = pattern(200000);
    put("big", data);
    int in = two.open("C:\\BIG", Dos::kRead);
    int out = two.createCopy("D:\\BIG", in);
    ASSERT_GE(out, 0);
    // A buffer this small takes at least 200 rounds for the 200000 bytes, and no round may report
    // more than the buffer holds.
    char buf[1000];
    long n;
    while ((n = two.copyData(in, out, buf, sizeof buf, fault)) > 0) EXPECT_LE(n, 1000);
    // The loop also ends on a negative result, so this check tells the end of the data from a
    // failure.
    EXPECT_EQ(n, 0);
    ASSERT_TRUE(two.commitCopy(out));
    two.close(in);
    std::ifstream got(shm + "/big", std::ios::binary);
    std::stringstream ss;
    ss << got.rdbuf();
    EXPECT_EQ(ss.str(), data);
}

TEST_F(DosCopy, TheCopyIsHiddenUntilCommittedAndGoneWhenClosed) {
    put("a.txt", pattern(200000));
    put("dst/old.txt", "old");
    // Lists the directory through the DOS calls, to be set against hostNames, which sees the
    // host's entries. The one FindData carries the search from findFirst on to findNext.
    auto listed = [&] {
        std::vector<std::string> out;
        FindData f;
        for (int ok = dos->findFirst("C:\\DST\\*.*", 0x37, f); ok; ok = dos->findNext(f)) out.push_back(f.name);
        return out;
    };
    const std::vector<std::string> before{".", "..", "OLD.TXT"};
    int in = dos->open("C:\\A.TXT", Dos::kRead);
    // A new file of more than one write has no name at all until it is committed ...
    int out = dos->createCopy("C:\\DST\\A.TXT", in);
    ASSERT_GE(out, 0);
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"old.txt"});
    // Closing without a commit gives the copy up. The source handle stays open and, as no data was
    // copied, still stands at the start for the next createCopy.
    dos->close(out);
    // ... one that replaces a file has a hidden name that no listing shows.
    out = dos->createCopy("C:\\DST\\OLD.TXT", in);
    ASSERT_GE(out, 0);
    // The old file and the hidden one beside it; the old file must keep its name and content until
    // a commit.
    EXPECT_EQ(hostNames("dst").size(), 2u);
    EXPECT_EQ(listed(), before);
    dos->close(out);
    dos->close(in);
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(slurp("dst/old.txt"), "old");
}

TEST_F(DosCopy, ASmallNewFileHasNoNameUntilCommittedAndNoneWhenTheCopyFails) {
    put("small.txt", "abc");
    int in = dos->open("C:\\SMALL.TXT", Dos::kRead);
    int out = dos->createCopy("C:\\DST\\SMALL.TXT", in);
    ASSERT_GE(out, 0);
    EXPECT_TRUE(hostNames("dst").empty());
    dos->close(out);  // not committed
    EXPECT_TRUE(hostNames("dst").empty());
    // A file put in its place meanwhile is not the copy's to remove.
    out = dos->createCopy("C:\\DST\\SMALL.TXT", in);
    ASSERT_GE(out, 0);
    // Moves the source itself onto the destination's name while it is open as in. The handle stays
    // valid, and closing the uncommitted copy must not remove the file that now has that name.
    ASSERT_EQ(::rename(path("small.txt").c_str(), path("dst/small.txt").c_str()), 0);
    dos->close(out);
    EXPECT_EQ(slurp("dst/small.txt"), "abc");
    dos->close(in);
    // A failed commit removes it too.
    put("b.txt", "b");
    // A hook returns the errno to fail with, or 0 to let the operation go on. The name is compared
    // as a std::string because == on two char pointers would compare addresses.
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "commit" ? EIO : 0; });
    CopyFault fault;
    EXPECT_FALSE(copy("C:\\B.TXT", "C:\\DST\\B.TXT", fault));
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"small.txt"});
}

TEST_F(DosCopy, AFileThatAppearsMeanwhileIsReplacedAsAnyDestinationIs) {
    std::string data = pattern(100000);
    put("a.txt", data);
    CopyFault fault;
    int in = dos->open("C:\\A.TXT", Dos::kRead);
    int out = dos->createCopy("C:\\DST\\A.TXT", in);
    ASSERT_GE(out, 0);
    std::vector<char> buf(65400);
    // One call takes at most 65400 of the 100000 bytes, so the copy is still unfinished when the
    // other file appears.
    EXPECT_GT(dos->copyData(in, out, buf.data(), buf.size(), fault), 0);
    put("dst/a.txt", "made meanwhile");
    while (dos->copyData(in, out, buf.data(), buf.size(), fault) > 0) {}
    ASSERT_TRUE(dos->commitCopy(out));
    dos->close(in);
    EXPECT_EQ(slurp("dst/a.txt"), data);
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"a.txt"});
}

TEST_F(DosCopy, EachFailureSaysItsSideAndLeavesTheOldDestination) {
    std::string data = pattern(5 * 65400);
    put("src.bin", data);
    struct Case {
        const char* op;
        int err;
        CopyFault side;
    } cases[] = {
        {"read", EIO, CopyFault::source},       {"read", EBADF, CopyFault::source},
        {"write", EIO, CopyFault::destination}, {"write", EACCES, CopyFault::destination},
        {"write", ENOSPC, CopyFault::diskFull}, {"write", EDQUOT, CopyFault::diskFull},
        {"write", EFBIG, CopyFault::diskFull},
    };
    // Refusing the retry matters here: the hook fails only the third call, so a retried chunk
    // would pass as the fourth and the copy would succeed.
    dos->setCriticalHandler([] { return false; });
    for (const Case& c : cases) {
        put("dst/src.bin", "the old one");
        int calls = 0;
        dos->setFaultHook([&](const char* op, const std::string&) {
            // The && counts only calls of the operation under test, so two of them succeed first
            // and the failure falls in the middle of the copy.
            return std::string(op) == c.op && ++calls == 3 ? c.err : 0;  // the third chunk
        });
        CopyFault fault;
        EXPECT_FALSE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault)) << c.op << " " << c.err;
        EXPECT_EQ(fault, c.side) << c.op << " " << c.err;
        EXPECT_EQ(slurp("dst/src.bin"), "the old one") << c.op << " " << c.err;
        // A count of one shows that no hidden partial file stays behind.
        EXPECT_EQ(hostNames("dst").size(), 1u) << c.op << " " << c.err;
    }
}

TEST_F(DosCopy, ACriticalErrorRetriedGoesOnWithTheSameChunk) {
    std::string data = pattern(4 * 65400 + 3);
    put("src.bin", data);
    int calls = 0;  // the second chunk's write fails, and once more when retried
    dos->setFaultHook([&](const char* op, const std::string&) {
        if (std::string(op) != "write") return 0;
        ++calls;
        return calls == 2 || calls == 3 ? EIO : 0;
    });
    int asked = 0;
    // Returning true asks for a retry. Write calls 2 and 3 fail and each asks once, then call 4
    // writes the same chunk, which makes two questions.
    dos->setCriticalHandler([&] { return ++asked, true; });
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(slurp("dst/src.bin"), data);
}

TEST_F(DosCopy, ARealFileSizeLimitIsADiskFullAndTheProcessLives) {
    std::string data = pattern(1 << 20);
    put("src.bin", data);
    put("dst/src.bin", "kept");
    // The limit is set in a child because it holds for a whole process, and an unprivileged one
    // cannot raise its hard limit again.
    pid_t pid = fork();
    if (pid == 0) {
        // Below the 1048576 bytes of the source, so the limit is met partway through the copy.
        rlimit lim{300000, 300000};
        setrlimit(RLIMIT_FSIZE, &lim);
        CopyFault fault;
        int ok = copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault);
        // Exit code 0 means disk full was reported, 1 that the copy succeeded, 2 that another side
        // was blamed. _exit skips destructors and exit handlers, so the child does not tear down
        // what the parent still uses.
        _exit(ok ? 1 : fault == CopyFault::diskFull ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A write past the limit raises SIGXFSZ, which by default kills the process; a normal exit
    // shows that it did not.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp("dst/src.bin"), "kept");
    EXPECT_EQ(hostNames("dst").size(), 1u);
}

TEST_F(DosCopy, ReadOnlyOrDirectoryDestinationsAreRefused) {
    put("a.txt", "new");
    put("dst/a.txt", "read-only");
    // On the host, a rename may replace a read-only file if the directory is writable, so the
    // refusal has to come from createCopy.
    chmod(path("dst/a.txt").c_str(), 0444);
    fs::create_directories(path("dst/b.txt"));
    put("b.txt", "x");
    int in = dos->open("C:\\A.TXT", Dos::kRead);
    EXPECT_EQ(dos->createCopy("C:\\DST\\A.TXT", in), -1);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    dos->close(in);
    in = dos->open("C:\\B.TXT", Dos::kRead);
    EXPECT_EQ(dos->createCopy("C:\\DST\\B.TXT", in), -1);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    dos->close(in);
    EXPECT_EQ(slurp("dst/a.txt"), "read-only");
    EXPECT_EQ(hostNames("dst").size(), 2u);
}

TEST_F(DosCopy, TheSourceItselfIsRefusedHoweverItIsNamed) {
    put("dir/f.txt", "self");
    fs::create_directory_symlink(path("dir"), path("alias"));
    fs::create_symlink(path("dir/f.txt"), path("dst/f.txt"));
    // A hard link has a path of its own and no link to follow, so only the identity of the file
    // shows that it is the source.
    fs::create_hard_link(path("dir/f.txt"), path("dst/g.txt"));
    int in = dos->open("C:\\DIR\\F.TXT", Dos::kRead);
    for (const char* to : {"C:\\DIR\\F.TXT", "C:\\ALIAS\\F.TXT", "C:\\DST\\..\\DIR\\F.TXT",
                           "C:\\DST\\F.TXT", "C:\\DST\\G.TXT"}) {
        EXPECT_EQ(dos->createCopy(to, in), -1) << to;
        EXPECT_EQ(dos->lastError(), kErrSameFile) << to;
    }
    dos->close(in);
    EXPECT_EQ(slurp("dir/f.txt"), "self");
}

TEST_F(DosCopy, ALinkAtTheDestinationKeepsNamingTheNewData) {
    put("a.txt", "new data");
    put("elsewhere/target.txt", "old data");
    fs::create_symlink(path("elsewhere/target.txt"), path("dst/a.txt"));
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\A.TXT", "C:\\DST\\A.TXT", fault));
    // Renaming the copy onto the link's own path would replace the link and leave the target with
    // the old data.
    EXPECT_TRUE(fs::is_symlink(path("dst/a.txt")));
    EXPECT_EQ(slurp("elsewhere/target.txt"), "new data");
    EXPECT_EQ(hostNames("elsewhere").size(), 1u);
}

TEST_F(DosCopy, TheSourcesLongNameIsKeptAtTheTarget) {
    put("My Document.docx", "long");
    CopyFault fault;
    // With the last argument true, the copy takes the source's host name although the target is
    // given as an alias. The alias is the first six letters without the space, ~1, and three
    // letters of the extension.
    ASSERT_TRUE(copy("C:\\MYDOCU~1.DOC", "C:\\DST\\MYDOCU~1.DOC", fault, true));
    EXPECT_EQ(slurp("dst/My Document.docx"), "long");
    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"My Document.docx"});
    // A name the user typed is made in lower case, and is found under its DOS name.
    ASSERT_TRUE(copy("C:\\MYDOCU~1.DOC", "C:\\DST\\NEW.DOC", fault));
    EXPECT_EQ(slurp("dst/new.doc"), "long");
    FileId id;
    EXPECT_TRUE(dos->fileId("C:\\DST\\NEW.DOC", id));
    // And a directory keeps its long name too.
    std::string dirName = "My Photos";
    ASSERT_TRUE(dos->makeDir("C:\\DST\\MYPHOT~1", &dirName));
    EXPECT_TRUE(fs::is_directory(path("dst/My Photos")));
    // The directory exists by now, so making it again under the same names must fail.
    EXPECT_FALSE(dos->makeDir("C:\\DST\\MYPHOT~1", &dirName));
}

TEST_F(DosCopy, AFailedCommitRemovesTheCopyAndKeepsTheOld) {
    put("a.txt", "new");
    put("dst/a.txt", "old");
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "commit" ? EACCES : 0; });
    CopyFault fault;
    EXPECT_FALSE(copy("C:\\A.TXT", "C:\\DST\\A.TXT", fault));
    EXPECT_EQ(slurp("dst/a.txt"), "old");
    EXPECT_EQ(hostNames("dst").size(), 1u);
}

TEST_F(DosCopy, DirectoriesWithinOthersByTheHostsDirectories) {
    fs::create_directories(path("top/sub/deep"));
    fs::create_directories(path("other"));
    fs::create_directory_symlink(path("top/sub"), path("other/link"));
    struct Case {
        const char* path;
        const char* dir;
        int within;
    } cases[] = {
        {"C:\\TOP", "C:\\TOP", 1},          {"C:\\TOP\\SUB\\DEEP", "C:\\TOP", 1},
        {"C:\\OTHER\\LINK", "C:\\TOP", 1},  {"C:\\OTHER\\LINK\\DEEP", "C:\\TOP\\SUB", 1},
        {"C:\\OTHER", "C:\\TOP", 0},        {"C:\\TOP", "C:\\TOP\\SUB", 0},
        {"C:\\TOP", "C:\\", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(dos->within(c.path, c.dir), c.within) << c.path << " in " << c.dir;
    FileId a, b;
    ASSERT_TRUE(dos->fileId("C:\\OTHER\\LINK", a));
    ASSERT_TRUE(dos->fileId("C:\\TOP\\SUB", b));
    EXPECT_EQ(a, b);
}

TEST_F(DosCopy, ADirectoryReplacedBetweenCopiesIsNotWrittenInto) {
    put("src/a.txt", "first");
    put("src/b.txt", "second");
    fs::create_directories(path("dst/sub"));
    CopyFault fault;
    // This first copy goes through both directories, so anything remembered about them is out of
    // date after the renames below.
    ASSERT_TRUE(copy("C:\\SRC\\A.TXT", "C:\\DST\\SUB\\A.TXT", fault, true));
    // Both directories replaced by others of the same names: the next copy reads from
    // the new source directory and writes into the new target directory.
    fs::rename(path("dst/sub"), path("dst/old"));
    fs::create_directories(path("dst/sub"));
    fs::rename(path("src"), path("was"));
    put("src/b.txt", "replaced");
    ASSERT_TRUE(copy("C:\\SRC\\B.TXT", "C:\\DST\\SUB\\B.TXT", fault, true));
    EXPECT_EQ(slurp("dst/sub/b.txt"), "replaced");
    // The renamed directory still exists, so a write through an old handle to it would succeed
    // unnoticed; b.txt would then show up here.
    EXPECT_EQ(hostNames("dst/old"), std::vector<std::string>{"a.txt"});
}

TEST_F(DosCopy, ADirectoryGoneSinceTheLastCopyIsAPathNotFound) {
    put("src/a.txt", "data");
    fs::create_directories(path("dst/sub"));
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\SRC\\A.TXT", "C:\\DST\\SUB\\A.TXT", fault, true));
    fs::remove_all(path("dst/sub"));
    int in = dos->open("C:\\SRC\\A.TXT", Dos::kRead);
    ASSERT_GE(in, 0);
    EXPECT_EQ(dos->createCopy("C:\\DST\\SUB\\A.TXT", in, true), -1);
    EXPECT_EQ(dos->lastError(), kErrPathNotFound);
    dos->close(in);
    // The failed call must not have made the missing directory again.
    EXPECT_FALSE(fs::exists(path("dst/sub")));
    fs::remove_all(path("src"));
    EXPECT_EQ(dos->open("C:\\SRC\\A.TXT", Dos::kRead), -1);
    EXPECT_EQ(dos->lastError(), kErrPathNotFound);
}

TEST_F(DosCopy, ADriveGoneNotReadyWhileItsDirectoriesAreKnown) {
    put("src/a.txt", "data");
    fs::create_directories(path("dst/sub"));
    CopyFault fault;
    ASSERT_TRUE(copy("C:\\SRC\\A.TXT", "C:\\DST\\SUB\\A.TXT", fault, true));
    // The same directories again, the drive's root now not there.
    dos->setFaultHook([&](const char* op, const std::string& p) {
        // Only a stat of the drive's root fails; the directories below it still answer, so knowing
        // them must not hide the missing drive.
        return std::string(op) == "stat" && p == root ? ENOMEDIUM : 0;
    });
    int asked = 0;
    dos->setCriticalHandler([&] { return ++asked, false; });
    EXPECT_EQ(dos->open("C:\\SRC\\A.TXT", Dos::kRead), -1);
    EXPECT_EQ(dos->lastError(), kErrFail);
    // The hook is lifted so that a source can be opened, then set again to test createCopy by
    // itself.
    dos->setFaultHook(nullptr);
    int in = dos->open("C:\\SRC\\A.TXT", Dos::kRead);
    ASSERT_GE(in, 0);
    dos->setFaultHook([&](const char* op, const std::string& p) {
        return std::string(op) == "stat" && p == root ? ENOMEDIUM : 0;
    });
    EXPECT_EQ(dos->createCopy("C:\\DST\\SUB\\A.TXT", in, true), -1);
    // One question for the refused open and one for the refused createCopy; the open between them
    // asks none.
    EXPECT_EQ(asked, 2);
    dos->close(in);
}

TEST_F(DosCopy, ACopyStartsWhereTheSourcesPointerStands) {
    put("a.txt", "0123456789");
    int in = dos->open("C:\\A.TXT", Dos::kRead);
    ASSERT_GE(in, 0);
    char head[4];
    ASSERT_EQ(dos->read(in, head, sizeof head), 4);
    int out = dos->createCopy("C:\\DST\\A.TXT", in);
    ASSERT_GE(out, 0);
    // Ten bytes less the four already read leave six, so the copy holds "456789".
    EXPECT_EQ(dos->copyLength(out), 6);
    char buf[64];
    CopyFault fault;
    while (dos->copyData(in, out, buf, sizeof buf, fault) > 0) {}
    ASSERT_TRUE(dos->commitCopy(out));
    dos->close(in);
    EXPECT_EQ(slurp("dst/a.txt"), "456789");
}

} // namespace
} // namespace vd
