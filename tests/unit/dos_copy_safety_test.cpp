// The copy engine's guarantees on a Linux tree, checked on disk: no partial file under a
// real name at any moment (a kill anywhere leaves the old state, and what a dead
// process left is removed when its directory is next written), a source that changed
// meanwhile is told, only regular files are read and never by a read that blocks,
// permission bits as cp gives them, and holes kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/file_text.h"
#include "unit/dos_copy_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSmall = 1000;             // one read and one write
constexpr size_t kLarge = 3 * 65400 + 17;   // chunks, inside the kernel where it can

using vd::test::readText;

std::string pattern(size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return s;
}

// What names a hidden copy of process `pid` (started at `start`) has on this boot.
std::string tempNameOf(long long pid, long long start, const std::string& boot = "") {
    std::string id = readText("/proc/sys/kernel/random/boot_id").substr(0, 8);
    char ns[64] = {};
    EXPECT_GT(readlink("/proc/self/ns/pid", ns, sizeof ns - 1), 0);
    std::string nsId = std::string(ns).substr(5);  // "pid:[N]"
    nsId.pop_back();
    return ".vdcopy-" + (boot.empty() ? id : boot) + "-" + nsId + "-" + std::to_string(pid) + "-" +
           std::to_string(start) + "-0badc0de";
}

long long startOf(pid_t pid) {
    std::string line = readText("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 22; ++k) rest >> field;
    return std::stoll(field);
}

// The id of a process that has ended.
pid_t endedProcess() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A process that runs until the scope ends.
struct Sleeper {
    pid_t pid = fork();
    Sleeper() {
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    ~Sleeper() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
};

class CopySafety : public test::DosDriveTest {
protected:
    std::vector<std::string> hostNames(const std::string& rel) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path(rel))) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // DOS names listed with hidden and system files.
    std::vector<std::string> listed(const std::string& dir) const {
        std::vector<std::string> out;
        FindData f;
        for (int ok = dos->findFirst(dir + "\\*.*", 0x16, f); ok; ok = dos->findNext(f)) out.push_back(f.name);
        return out;
    }
    struct stat statOf(const std::string& rel) const {
        struct stat st {};
        EXPECT_EQ(lstat(path(rel).c_str(), &st), 0) << rel;
        return st;
    }
    // Calls of `op` on paths ending so, counted from 1, go to `act`.
    void onCall(const std::string& op, const std::string& ending, std::function<int(int)> act,
                bool noTmpfile = false) {
        auto calls = std::make_shared<int>(0);
        dos->setFaultHook([=](const char* o, const std::string& p) {
            if (noTmpfile && std::string(o) == "tmpfile") return EOPNOTSUPP;
            if (op != o || p.size() < ending.size() || p.compare(p.size() - ending.size(), ending.size(), ending) != 0)
                return 0;
            return act(++*calls);
        });
    }
};

// --- no partial file under a real name -------------------------------------------------

struct PlaceCase {
    const char* what;
    size_t size;
    bool replaces;   // an old file stands at the destination
    bool noTmpfile;  // the file system makes no file without a name
};
const PlaceCase kPlaceCases[] = {
    {"new small", kSmall, false, false},         {"new large", kLarge, false, false},
    {"new small, hidden name", kSmall, false, true}, {"new large, hidden name", kLarge, false, true},
    {"replacing small", kSmall, true, false},    {"replacing large", kLarge, true, false},
};

TEST_F(CopySafety, TheRealNameShowsNothingOrTheOldFileUntilTheCommit) {
    for (const PlaceCase& c : kPlaceCases) {
        fs::remove_all(path("dst"));
        fs::create_directories(path("dst"));
        put("src.bin", pattern(c.size));
        if (c.replaces) put("dst/src.bin", "old");
        // At every chunk and at the commit: the name as before, no listing shows the copy.
        const std::vector<std::string> before = listed("C:\\DST");
        int checks = 0;
        auto check = [&](int) {
            ++checks;
            if (c.replaces) EXPECT_EQ(slurp("dst/src.bin"), "old") << c.what;
            else EXPECT_FALSE(fs::exists(path("dst/src.bin"))) << c.what;
            EXPECT_EQ(listed("C:\\DST"), before) << c.what;
            return 0;
        };
        auto calls = std::make_shared<int>(0);
        dos->setFaultHook([&](const char* op, const std::string& p) {
            if (c.noTmpfile && std::string(op) == "tmpfile") return EOPNOTSUPP;
            if ((std::string(op) == "write" || std::string(op) == "commit") && p.find("/dst/") != std::string::npos)
                return check(++*calls);
            return 0;
        });
        CopyFault fault;
        ASSERT_TRUE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault)) << c.what;
        dos->setFaultHook(nullptr);
        EXPECT_GE(checks, 2) << c.what;
        EXPECT_EQ(slurp("dst/src.bin"), pattern(c.size)) << c.what;
        EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"src.bin"}) << c.what;
    }
}

TEST_F(CopySafety, AKillAtAnyMomentLeavesTheOldStateAndTheNextWriteTidiesUp) {
    for (const PlaceCase& c : kPlaceCases) {
        for (const char* op : {"write", "commit"}) {
            for (int nth : {1, 2}) {
                if (std::string(op) == "commit" && nth == 2) continue;
                std::string what = std::string(c.what) + " killed at " + op + " " + std::to_string(nth);
                fs::remove_all(path("dst"));
                fs::create_directories(path("dst"));
                put("src.bin", pattern(c.size));
                if (c.replaces) put("dst/src.bin", "old");
                pid_t pid = fork();
                if (pid == 0) {
                    onCall(op, "/dst/src.bin", [&](int call) { return call == nth ? raise(SIGKILL) : 0; }, c.noTmpfile);
                    CopyFault fault;
                    copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault);
                    _exit(0);
                }
                int status = 0;
                waitpid(pid, &status, 0);
                std::vector<std::string> left = hostNames("dst");
                if (WIFEXITED(status)) {  // the copy was done before that call came
                    EXPECT_EQ(slurp("dst/src.bin"), pattern(c.size)) << what;
                    continue;
                }
                ASSERT_TRUE(WIFSIGNALED(status)) << what;
                if (c.replaces) EXPECT_EQ(slurp("dst/src.bin"), "old") << what;
                else EXPECT_FALSE(fs::exists(path("dst/src.bin"))) << what;
                // Whatever was left is hidden and goes as the directory is next written.
                std::vector<std::string> expected{".", ".."};
                if (c.replaces) expected.push_back("SRC.BIN");
                EXPECT_EQ(listed("C:\\DST"), expected) << what;
                if (!c.replaces && !c.noTmpfile) {
                    EXPECT_TRUE(left.empty()) << what;
                }
                put("other.txt", "other");
                CopyFault fault;
                ASSERT_TRUE(copy("C:\\OTHER.TXT", "C:\\DST\\OTHER.TXT", fault)) << what;
                std::vector<std::string> names{"other.txt"};
                if (c.replaces) names.push_back("src.bin");
                EXPECT_EQ(hostNames("dst"), names) << what;
            }
        }
    }
}

TEST_F(CopySafety, OnlyHiddenCopiesOfThisOrADeadProcessAreHiddenAndOnlyDeadOnesGo) {
    pid_t dead = endedProcess();
    Sleeper sleeper;
    pid_t live = sleeper.pid;
    struct Case {
        std::string name;
        bool hidden;   // not listed
        bool removed;  // at the next write
        uid_t owner = 0;
    } cases[] = {
        {tempNameOf(dead, 4242), true, true},
        {tempNameOf(getppid(), 1), true, true},                   // a live process id, another start: reused
        {tempNameOf(getpid(), startOf(getpid())), true, false},  // this process's, in progress
        {tempNameOf(live, startOf(live)), false, false},
        {tempNameOf(dead, 4242, "ffffffff"), false, false},  // another boot, or another host
        {".vdcopy-0123456789ab", false, false},              // not a name this system makes
        {tempNameOf(dead, 4243), false, false, 4321},        // another user's
    };
    ASSERT_EQ(geteuid(), 0u) << "needs root to give a file to another user";
    // Each as a file (a copy) and as a directory holding a tree (a tree copy), which
    // goes whole, its links not followed.
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "directories" : "files");
        fs::remove_all(path("dst"));
        fs::create_directories(path("dst"));
        for (const Case& c : cases) {
            if (tree) {
                put("dst/" + c.name + "/sub/deep.txt", "deep");
                put("dst/" + c.name + "/top.txt", "top");
                fs::create_symlink("/", path("dst/" + c.name + "/sub/root"));
            } else {
                put("dst/" + c.name, "left");
            }
            ASSERT_EQ(chown(path("dst/" + c.name).c_str(), c.owner, c.owner), 0);
        }
        std::vector<std::string> names = listed("C:\\DST");
        size_t shown = 2;  // "." and ".."
        for (const Case& c : cases) shown += !c.hidden;
        EXPECT_EQ(names.size(), shown);
        // A write into the directory removes the dead ones only.
        put("a.txt", "a");
        CopyFault fault;
        ASSERT_TRUE(copy("C:\\A.TXT", "C:\\DST\\A.TXT", fault));
        for (const Case& c : cases) {
            EXPECT_EQ(fs::exists(path("dst/" + c.name)), !c.removed) << c.name;
            if (tree && !c.removed) {
                EXPECT_EQ(slurp("dst/" + c.name + "/sub/deep.txt"), "deep") << c.name;
            }
        }
    }
}

TEST_F(CopySafety, ADirectoryHoldingOnlyADeadCopyCanBeRemoved) {
    pid_t dead = endedProcess();
    put("dst/sub/" + tempNameOf(dead, 7), "left by a kill");
    EXPECT_EQ(listed("C:\\DST\\SUB"), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(dos->removeDir("C:\\DST\\SUB"), 1);
    EXPECT_FALSE(fs::exists(path("dst/sub")));
    // A tree copy left by a kill, with all in it, too.
    put("dst/sub3/" + tempNameOf(dead, 8) + "/deeper/f.txt", "left by a kill");
    EXPECT_EQ(listed("C:\\DST\\SUB3"), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(dos->removeDir("C:\\DST\\SUB3"), 1);
    EXPECT_FALSE(fs::exists(path("dst/sub3")));
    // One another process may still write keeps it, and shows why.
    put("dst/sub2/.vdcopy-0123456789ab", "someone's");
    EXPECT_EQ(listed("C:\\DST\\SUB2").size(), 3u);
    EXPECT_EQ(dos->removeDir("C:\\DST\\SUB2"), 0);
}

// --- a source that changes ----------------------------------------------------------------

TEST_F(CopySafety, ASourceThatChangedMeanwhileIsToldAndNothingIsPutInPlace) {
    struct Change {
        const char* what;
        std::function<void(const std::string&)> act;
    } changes[] = {
        {"grew", [](const std::string& p) { std::ofstream(p, std::ios::app) << "appended"; }},
        {"was truncated", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 10), 0); }},
        {"was rewritten in place",
         [](const std::string& p) {
             int fd = open(p.c_str(), O_WRONLY);
             ASSERT_EQ(pwrite(fd, "XY", 2, 0), 2);
             close(fd);
         }},
    };
    for (size_t size : {kSmall, kLarge}) {
        for (bool replaces : {false, true}) {
            for (const Change& ch : changes) {
                std::string what = std::string(ch.what) + " " + std::to_string(size) + (replaces ? " replacing" : "");
                fs::remove_all(path("dst"));
                fs::create_directories(path("dst"));
                put("src.bin", pattern(size));
                // An old time, so that a rewrite within the clock's tick shows.
                timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, path("src.bin").c_str(), old, 0), 0);
                if (replaces) put("dst/src.bin", "old");
                std::string changed;
                onCall("read", "/src.bin", [&](int call) {
                    if (call == 2) {
                        ch.act(path("src.bin"));
                        changed = slurp("src.bin");
                    }
                    return 0;
                });
                CopyFault fault;
                EXPECT_FALSE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault)) << what;
                dos->setFaultHook(nullptr);
                EXPECT_EQ(fault, CopyFault::changed) << what;
                EXPECT_EQ(dos->lastError(), kErrSourceChanged) << what;
                EXPECT_EQ(slurp("src.bin"), changed) << what;
                if (replaces) {
                    EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"src.bin"}) << what;
                    EXPECT_EQ(slurp("dst/src.bin"), "old") << what;
                } else {
                    EXPECT_TRUE(hostNames("dst").empty()) << what;
                }
            }
        }
    }
    // Unchanged, the same copy goes through.
    put("src.bin", pattern(kLarge));
    CopyFault fault;
    EXPECT_TRUE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault));
    EXPECT_EQ(slurp("dst/src.bin"), pattern(kLarge));
}

// --- only regular files, never a read that blocks ------------------------------------------

TEST_F(CopySafety, OnlyRegularFilesAreOpenedToCopy) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);  // no writer: an open for reading would block
    fs::create_symlink(path("fifo"), path("tofifo"));
    fs::create_symlink("/dev/null", path("device"));
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path("sock").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (const char* name : {"C:\\FIFO", "C:\\TOFIFO", "C:\\DEVICE", "C:\\SOCK"}) {
        EXPECT_EQ(dos->openSource(name), -1) << name;
        EXPECT_EQ(dos->lastError(), kErrNotRegular) << name;
    }
    close(sock);
    fs::create_directories(path("dir"));
    EXPECT_EQ(dos->openSource("C:\\DIR"), -1);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
}

// --- links at the destination ---------------------------------------------------------

// A link at the destination's name, planted before the copy or swapped in while it runs,
// is replaced as a name: what it points to is never written. A directory on the way
// swapped for a link leaves the copy in the directory it was made in.
TEST_F(CopySafety, ALinkAtTheDestinationIsReplacedAsANameNeverWrittenThrough) {
    struct Case {
        const char* what;
        size_t size;
        bool old;            // a file stands at the destination first
        const char* when;    // "" planted before, else the call on the way that swaps it in
        bool dirSwapped;     // the destination directory is swapped, not the file
    } cases[] = {
        {"planted, new small", kSmall, false, "", false},
        {"planted, new large", kLarge, false, "", false},
        {"swapped in at the first write, replacing", kSmall, true, "write", false},
        {"swapped in at the first write, new", kLarge, false, "write", false},
        {"swapped in at the commit, replacing", kLarge, true, "commit", false},
        {"swapped in at the commit, new", kSmall, false, "commit", false},
        {"directory swapped at the first write", kSmall, true, "write", true},
        {"directory swapped at the commit", kLarge, false, "commit", true},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("dst"));
        fs::remove_all(path("was"));
        fs::remove_all(path("victim"));
        fs::create_directories(path("dst"));
        put("victim/x.txt", "VICTIM");
        put("x.txt", pattern(c.size));
        if (c.old) put("dst/x.txt", "old");
        auto swap = [this, &c] {
            if (c.dirSwapped) {
                fs::rename(path("dst"), path("was"));
                fs::create_directory_symlink(path("victim"), path("dst"));
            } else {
                fs::remove(path("dst/x.txt"));
                fs::create_symlink(path("victim/x.txt"), path("dst/x.txt"));
            }
        };
        if (!*c.when) swap();
        auto swapped = std::make_shared<bool>(false);
        dos->setFaultHook([&, swapped](const char* op, const std::string& p) {
            if (*c.when && !*swapped && op == std::string(c.when) && p.find("/dst/") != std::string::npos) {
                *swapped = true;
                swap();
            }
            return 0;
        });
        CopyFault fault;
        EXPECT_TRUE(copy("C:\\X.TXT", "C:\\DST\\X.TXT", fault)) << c.what;
        dos->setFaultHook(nullptr);
        EXPECT_TRUE(!*c.when || *swapped) << c.what;
        EXPECT_EQ(slurp("victim/x.txt"), "VICTIM") << c.what;
        EXPECT_EQ(hostNames("victim"), std::vector<std::string>{"x.txt"}) << c.what;
        std::string landed = c.dirSwapped ? "was/x.txt" : "dst/x.txt";
        EXPECT_TRUE(S_ISREG(statOf(landed).st_mode)) << c.what;
        EXPECT_EQ(slurp(landed), pattern(c.size)) << c.what;
    }
}

// What the open finds is what is copied: a source replaced just before it is opened is
// judged by what was opened, never by the look before.
TEST_F(CopySafety, ASourceReplacedAsItIsOpenedIsJudgedByWhatWasOpened) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> replace;
        int error;  // 0: the copy is the new file's data
    } cases[] = {
        {"by a FIFO", [](const std::string& p) { fs::remove(p), mkfifo(p.c_str(), 0644); }, kErrNotRegular},
        {"by a directory", [](const std::string& p) { fs::remove(p), fs::create_directory(p); }, kErrAccessDenied},
        {"by a larger file", [](const std::string& p) {
             fs::remove(p);
             std::ofstream(p, std::ios::binary) << pattern(kLarge, 2);
         }, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("src.bin"));
        fs::remove_all(path("dst"));
        fs::create_directories(path("dst"));
        put("src.bin", "small");
        onCall("open", "/src.bin", [&](int n) {
            if (n == 1) c.replace(path("src.bin"));
            return 0;
        });
        CopyFault fault;
        int copied = copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault);
        dos->setFaultHook(nullptr);
        if (c.error) {
            EXPECT_FALSE(copied) << c.what;
            EXPECT_EQ(dos->lastError(), c.error) << c.what;
            EXPECT_TRUE(hostNames("dst").empty()) << c.what;
        } else {
            EXPECT_TRUE(copied) << c.what;
            EXPECT_EQ(slurp("dst/src.bin"), pattern(kLarge, 2)) << c.what;
        }
    }
}

// A file this user may not write is never replaced, though its owner may write it and
// the directory lets this user rename: another user's file in a shared directory.
TEST_F(CopySafety, AFileThisUserMayNotWriteIsNotReplaced) {
    constexpr uid_t kOther = 65534;  // nobody: the user who copies
    put("x.txt", "mine");
    put("dst/x.txt", "theirs");
    put("dst/free.txt", "anyone's");
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("dst").c_str(), 0777), 0);  // not sticky: anyone may rename in it
    ASSERT_EQ(chmod(path("dst/x.txt").c_str(), 0644), 0);
    ASSERT_EQ(chmod(path("dst/free.txt").c_str(), 0666), 0);
    ASSERT_EQ(geteuid(), 0u) << "another user's file needs root to switch users (setresuid)";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresgid(kOther, kOther, kOther) != 0 || setresuid(kOther, kOther, kOther) != 0) _exit(10);
        CopyFault fault;
        if (copy("C:\\X.TXT", "C:\\DST\\X.TXT", fault)) _exit(11);
        if (dos->lastError() != kErrAccessDenied) _exit(12);
        // One this user may write is replaced as ever.
        if (!copy("C:\\X.TXT", "C:\\DST\\FREE.TXT", fault)) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child exit " << WEXITSTATUS(status);
    EXPECT_EQ(slurp("dst/x.txt"), "theirs");
    EXPECT_EQ(statOf("dst/x.txt").st_uid, 0u);
    EXPECT_EQ(slurp("dst/free.txt"), "mine");
    EXPECT_EQ(hostNames("dst"), (std::vector<std::string>{"free.txt", "x.txt"}));
}

TEST_F(CopySafety, ASourceWithNothingToGiveIsAWaitNotABlock) {
    // A pipe that has a writer and no data reads as /proc/kmsg does: it would block. It
    // takes the place of the source's descriptor as the copy reads its first chunk.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    int readEnd = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    int writeEnd = open(path("pipe").c_str(), O_WRONLY);
    ASSERT_GE(readEnd, 0);
    ASSERT_GE(writeEnd, 0);
    put("src.bin", pattern(kSmall));
    int in = dos->openSource("C:\\SRC.BIN");
    ASSERT_GE(in, 0);
    int out = dos->createCopy("C:\\DST\\SRC.BIN", in);
    ASSERT_GE(out, 0);
    // The source's descriptor: the one open on src.bin.
    int sourceFd = -1;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == fs::path(path("src.bin"))) sourceFd = std::stoi(e.path().filename());
    }
    ASSERT_GE(sourceFd, 0);
    EXPECT_TRUE(fcntl(sourceFd, F_GETFL) & O_NONBLOCK);
    ASSERT_EQ(dup2(readEnd, sourceFd), sourceFd);
    std::vector<char> buf(65400);
    CopyFault fault;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(dos->copyData(in, out, buf.data(), buf.size(), fault), -1);
        EXPECT_EQ(fault, CopyFault::waiting);
    }
    // Data that comes is copied; the source is no longer the file it was.
    ASSERT_EQ(write(writeEnd, "late", 4), 4);
    EXPECT_EQ(dos->copyData(in, out, buf.data(), buf.size(), fault), 4);
    dos->close(out);
    dos->close(in);
    close(readEnd);
    close(writeEnd);
    EXPECT_TRUE(hostNames("dst").empty());
}

// --- permission bits ---------------------------------------------------------------------------

TEST_F(CopySafety, NewFilesAndDirectoriesTakeTheSourcesBitsUnderTheUmask) {
    struct Case {
        mode_t source, umask, file, dir;
    } cases[] = {
        {0600, 022, 0600, 0700}, {0640, 022, 0640, 0740}, {0755, 022, 0755, 0755},
        {0444, 022, 0644, 0744}, {0400, 022, 0600, 0700}, {0777, 027, 0750, 0750},
        {0666, 077, 0600, 0700}, {0555, 0, 0755, 0755},
    };
    mode_t saved = umask(0);
    for (bool noTmpfile : {false, true}) {
        for (const Case& c : cases) {
            std::string what = std::to_string(c.source) + " under " + std::to_string(c.umask) + (noTmpfile ? " hidden" : "");
            umask(c.umask);
            dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', root, false}});
            fs::remove_all(path("dst"));
            fs::create_directories(path("dst"));
            put("src.bin", pattern(kSmall));
            ASSERT_EQ(chmod(path("src.bin").c_str(), c.source), 0);
            if (noTmpfile) onCall("", "", [](int) { return 0; }, true);
            CopyFault fault;
            ASSERT_TRUE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault)) << what;
            EXPECT_EQ(statOf("dst/src.bin").st_mode & 07777, c.file) << what;
            ASSERT_EQ(dos->makeDir("C:\\DST\\SUB", nullptr, c.source), 1) << what;
            EXPECT_EQ(statOf("dst/sub").st_mode & 07777, c.dir) << what;
            chmod(path("src.bin").c_str(), 0644);
        }
    }
    umask(saved);
}

TEST_F(CopySafety, AReplacedFileKeepsItsBitsOwnerAndGroup) {
    ASSERT_EQ(geteuid(), 0u) << "needs root to give a file to another user";
    for (size_t size : {kSmall, kLarge}) {
        for (bool meanwhile : {false, true}) {
            std::string what = std::to_string(size) + (meanwhile ? " came meanwhile" : "");
            fs::remove_all(path("dst"));
            fs::create_directories(path("dst"));
            put("src.bin", pattern(size));
            ASSERT_EQ(chmod(path("src.bin").c_str(), 0755), 0);
            auto plant = [&] {
                put("dst/src.bin", "old");
                ASSERT_EQ(chown(path("dst/src.bin").c_str(), 4321, 8765), 0);
                ASSERT_EQ(chmod(path("dst/src.bin").c_str(), 0620), 0);
            };
            if (!meanwhile) plant();
            else onCall("read", "/src.bin", [&](int call) { return call == 1 ? (plant(), 0) : 0; });
            CopyFault fault;
            ASSERT_TRUE(copy("C:\\SRC.BIN", "C:\\DST\\SRC.BIN", fault)) << what;
            dos->setFaultHook(nullptr);
            struct stat st = statOf("dst/src.bin");
            EXPECT_EQ(st.st_mode & 07777, 0620u) << what;
            EXPECT_EQ(st.st_uid, 4321u) << what;
            EXPECT_EQ(st.st_gid, 8765u) << what;
            EXPECT_EQ(slurp("dst/src.bin"), pattern(size)) << what;
            EXPECT_EQ(hostNames("dst"), std::vector<std::string>{"src.bin"}) << what;
        }
    }
}

// --- holes ---------------------------------------------------------------------------------------

TEST_F(CopySafety, HolesStayHoles) {
    constexpr off_t kGiB = off_t(1) << 30;
    constexpr size_t kPiece = 8192;
    struct Case {
        const char* what;
        off_t size;
        std::vector<off_t> pieces;  // where 8 KiB of data stand
    } cases[] = {
        {"5 GiB, data at start, middle and end", 5 * kGiB, {0, 2 * kGiB, 5 * kGiB - off_t(kPiece)}},
        {"1 GiB ending in a hole", kGiB, {0}},
        {"1 GiB starting with a hole", kGiB, {kGiB / 2}},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("dst"));
        fs::create_directories(path("dst"));
        int fd = open(path("sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (size_t k = 0; k < c.pieces.size(); ++k)
            ASSERT_EQ(pwrite(fd, pattern(kPiece, static_cast<unsigned>(k)).data(), kPiece, c.pieces[k]), off_t(kPiece));
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        ASSERT_LT(statOf("sparse").st_blocks * 512, off_t(1) << 20) << "the file system keeps no holes";
        CopyFault fault;
        ASSERT_TRUE(copy("C:\\SPARSE", "C:\\DST\\SPARSE", fault)) << c.what;
        struct stat st = statOf("dst/sparse");
        EXPECT_EQ(st.st_size, c.size) << c.what;
        EXPECT_LE(st.st_blocks * 512, off_t(c.pieces.size() * kPiece) + (off_t(64) << 10)) << c.what;
        fd = open(path("dst/sparse").c_str(), O_RDONLY);
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            std::string got(kPiece, '\0');
            ASSERT_EQ(pread(fd, got.data(), kPiece, c.pieces[k]), off_t(kPiece));
            EXPECT_EQ(got, pattern(kPiece, static_cast<unsigned>(k))) << c.what << " piece " << k;
        }
        // Between the pieces: zeros.
        std::string between(4096, 'x');
        ASSERT_EQ(pread(fd, between.data(), between.size(), c.size / 4 + 4096), 4096);
        EXPECT_EQ(between, std::string(4096, '\0')) << c.what;
        close(fd);
    }
}

} // namespace
} // namespace vd
