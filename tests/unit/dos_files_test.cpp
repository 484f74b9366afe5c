// Directory search, attributes, dates, the file calls and critical errors of the DOS
// stand-in, on temporary drives.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Runs the DOS file calls on real files and compares the outcome with what the host sees. A test
// usually lays out files with host calls, builds a Dos object over the temporary root, works
// through DOS paths, and then looks at the result with slurp, stat or the filesystem library.
// Errors that a host will not give on demand come from a fault hook: it is told the operation and
// host path, and a non-zero return acts as that call's errno. The critical handler answers whether
// a failed access is tried again (true) or given up (false).
class DosFiles : public test::HostDriveTest {
protected:
    // The same FindData goes back into findNext, which continues the search from it. Names are
    // kept in the order they arrive, so callers can test order as well as content; no match gives
    // an empty list.
    std::vector<std::string> list(Dos& dos, const std::string& pattern, uint8_t mask) {
        std::vector<std::string> out;
        FindData f;
        for (int ok = dos.findFirst(pattern, mask, f); ok; ok = dos.findNext(f)) out.push_back(f.name);
        return out;
    }
    // The default mask 0x37 admits read-only (01), hidden (02), system (04), directory (10) and
    // archive (20) entries, so a lookup by name does not fail because of an attribute. A miss is
    // recorded as a failure but does not end the test.
    FindData find(Dos& dos, const std::string& pattern, uint8_t mask = 0x37) {
        FindData f;
        EXPECT_TRUE(dos.findFirst(pattern, mask, f)) << pattern;
        return f;
    }
    std::optional<test::TempDir> shm;  // on another file system, made by the test that needs it
    // Path of the directory on the other file system; stays empty when none could be made, which
    // makes the test skip.
    std::string extra;
};

TEST_F(DosFiles, DotEntriesFirstThenDirectoryOrder) {
    // These names already fit 8.3, so their DOS form is just the upper-case spelling and no alias
    // has to be worked out below.
    for (const char* n : {"one.txt", "two.txt", "three.txt", "four", "five.dat"}) put(std::string("sub/") + n);
    fs::create_directories(path("sub/inner"));
    // The host's own order, as readdir gives it.
    std::vector<std::string> host;
    // readdir's order depends on the file system and need not be sorted, so the expected list is
    // read here and not written down.
    DIR* d = opendir(path("sub").c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') host.push_back(e->d_name);
    closedir(d);
    std::vector<std::string> want = {".", ".."};
    for (std::string& h : host) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : h) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        want.push_back(h);
    }
    auto dos = makeDos();
    EXPECT_EQ(list(*dos, "C:\\SUB\\*.*", 0x10), want);
    // Never in a drive's root; patterns select as DOS does.
    EXPECT_EQ(list(*dos, "C:\\*.*", 0x10), std::vector<std::string>{"SUB"});
    // Filters the expected names without reordering them, so the pattern searches below are
    // checked for host order too.
    auto only = [&](auto keep) {
        std::vector<std::string> r;
        for (const std::string& n : want)
            if (keep(n)) r.push_back(n);
        return r;
    };
    EXPECT_EQ(list(*dos, "C:\\SUB\\T*.TXT", 0x10),
              only([](const std::string& n) { return n[0] == 'T' && n.size() > 4 && n.substr(n.size() - 4) == ".TXT"; }));
    // "*." means no extension. With directories admitted that gives the dot entries, FOUR and
    // INNER; with mask 0 in the next check FOUR is left alone.
    EXPECT_EQ(list(*dos, "C:\\SUB\\*.", 0x10),
              only([](const std::string& n) { return n == "." || n == ".." || n.find('.') == std::string::npos; }));
    EXPECT_EQ(list(*dos, "C:\\SUB\\*.", 0), std::vector<std::string>{"FOUR"});
    FindData f;
    // A name that matches nothing in an existing directory is "no more files"; a directory that is
    // itself missing is "path not found". Callers can tell the two apart by lastError alone.
    EXPECT_FALSE(dos->findFirst("C:\\SUB\\NOSUCH.TXT", 0x10, f));
    EXPECT_EQ(dos->lastError(), kErrNoMoreFiles);
    EXPECT_FALSE(dos->findFirst("C:\\NOSUCH\\*.*", 0x10, f));
    EXPECT_EQ(dos->lastError(), kErrPathNotFound);
}

TEST_F(DosFiles, AttributeBytesAndSearchMask) {
    put("plain.txt", "12345");
    put("readonly.txt");
    // Without a write bit for the owner the file shows as read-only: archive 0x20 plus 0x01 gives
    // 0x21. The directory below turns from 0x10 into 0x11 the same way.
    fs::permissions(path("readonly.txt"), fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(path("dir"));
    fs::create_directories(path("rodir"));
    fs::permissions(path("rodir"), fs::perms::owner_read | fs::perms::owner_exec);
    put(".hidden");
    fs::create_directories(path(".hiddendir"));
    // What is neither a file nor a directory, a pipe or a link that leads nowhere, gets the system
    // attribute 0x04 and so stays out of ordinary listings. Links that do lead somewhere take the
    // attributes of their target.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_symlink("nowhere", path("broken"));
    fs::create_symlink("plain.txt", path("tofile"));
    fs::create_symlink("dir", path("todir"));
    struct Case {
        const char* dos;
        uint8_t attr;
        bool withDirMask;  // returned by the search with attribute 0x10
    } cases[] = {
        {"PLAIN.TXT", 0x20, true},  {"READONLY.TXT", 0x21, true}, {"DIR", 0x10, true},
        {"RODIR", 0x11, true},      {"HIDDEN~1", 0x22, false},    {"HIDDEN~2", 0x12, false},
        {"FIFO", 0x04, false},      {"BROKEN", 0x04, false},      {"TOFILE", 0x20, true},
        {"TODIR", 0x10, true},
    };
    auto dos = makeDos();
    // The two hidden names clash (both cut to HIDDEN); give each its alias by host name.
    std::string hid, hidDir;
    ASSERT_TRUE(dos->fromHost(path(".hidden"), hid));
    ASSERT_TRUE(dos->fromHost(path(".hiddendir"), hidDir));
    // The mask widens a search, it does not narrow it: 0x10 adds directories to the normal files,
    // 0x16 adds hidden and system entries too, and 0 leaves the normal files.
    std::vector<std::string> withDir = list(*dos, "C:\\*.*", 0x10);
    std::vector<std::string> all = list(*dos, "C:\\*.*", 0x16);
    std::vector<std::string> filesOnly = list(*dos, "C:\\*.*", 0);
    // Ten entries and nothing more, so the root shows no dot entries even with the wide mask.
    EXPECT_EQ(all.size(), std::size(cases));
    for (const auto& c : cases) {
        std::string name = c.dos;
        // Which of the two gets ~1 is not fixed here, so the table's names are placeholders.
        // substr(3) drops the leading "C:\".
        if (name == "HIDDEN~1") name = hid.substr(3);
        if (name == "HIDDEN~2") name = hidDir.substr(3);
        uint8_t a = 0;
        ASSERT_TRUE(dos->getAttributes("C:\\" + name, a)) << c.dos;
        EXPECT_EQ(a, c.attr) << c.dos;
        EXPECT_EQ(find(*dos, "C:\\" + name).attr, c.attr) << c.dos;
        EXPECT_EQ(std::count(withDir.begin(), withDir.end(), name), c.withDirMask ? 1 : 0) << c.dos;
        // 0x16 is hidden, system and directory together. Read-only is not part of it: READONLY.TXT
        // has 0x21, 0x21 & 0x16 is 0, and it is found even with mask 0.
        bool normalFile = (c.attr & 0x16) == 0;
        EXPECT_EQ(std::count(filesOnly.begin(), filesOnly.end(), name), normalFile ? 1 : 0) << c.dos;
    }
    EXPECT_EQ(find(*dos, "C:\\PLAIN.TXT").size, 5u);
    EXPECT_EQ(find(*dos, "C:\\DIR").size, 0u);
}

TEST_F(DosFiles, SizesAre64Bit) {
    int fd = ::open(path("big.img").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 5 GiB does not fit in 32 bits; a size cut to that width would come back as 1 GiB.
    const off_t big = off_t(5) << 30;  // sparse: no blocks written
    ASSERT_EQ(ftruncate(fd, big), 0);
    ::close(fd);
    auto dos = makeDos();
    EXPECT_EQ(find(*dos, "C:\\BIG.IMG").size, uint64_t(5) << 30);
    int h = dos->open("C:\\BIG.IMG", Dos::kRead);
    ASSERT_GE(h, 0);
    // Offset 0 from the end (origin 2) returns the position there, which is the size.
    EXPECT_EQ(dos->seek(h, 0, 2), int64_t(5) << 30);
    dos->close(h);
}

TEST_F(DosFiles, DatesComeFromTheModificationTime) {
    put("dated.txt");
    put("old.txt");
    std::tm t{};
    t.tm_year = 1991 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_sec = 31;
    // Lets mktime work out whether daylight saving time applied on that day; the fields above are
    // local time.
    t.tm_isdst = -1;
    // The first element is the access time, left untouched by UTIME_OMIT, the second the
    // modification time that the search reports.
    timespec times[2] = {{0, UTIME_OMIT}, {mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("dated.txt").c_str(), times, 0), 0);
    times[1].tv_sec = 86400;  // 1970
    ASSERT_EQ(utimensat(AT_FDCWD, path("old.txt").c_str(), times, 0), 0);
    auto dos = makeDos();
    FindData f = find(*dos, "C:\\DATED.TXT");
    EXPECT_EQ(f.date, ((1991 - 1980) << 9) | (3 << 5) | 7);
    // DOS keeps seconds in steps of two, so 31 is stored as 15 and would read back as 30.
    EXPECT_EQ(f.time, (13 << 11) | (45 << 5) | 15);
    f = find(*dos, "C:\\OLD.TXT");
    // DOS dates begin in 1980. An earlier time is raised to 1 January 1980, midnight: year 0,
    // month 1, day 1, which packs to 33.
    EXPECT_EQ(f.date, (1 << 5) | 1);
    EXPECT_EQ(f.time, 0);
    // Setting a file's date sets its modification time.
    int h = dos->open("C:\\OLD.TXT", Dos::kReadWrite);
    ASSERT_GE(h, 0);
    // The 20 in the low bits means 40 seconds. An even number of seconds survives the round trip
    // exactly.
    uint16_t date = ((2001 - 1980) << 9) | (9 << 5) | 11, time = (8 << 11) | (46 << 5) | 20;
    ASSERT_TRUE(dos->setFileTime(h, date, time));
    uint16_t d2 = 0, t2 = 0;
    ASSERT_TRUE(dos->getFileTime(h, d2, t2));
    EXPECT_EQ(d2, date);
    EXPECT_EQ(t2, time);
    // The date is refused and the file keeps the time set before, which the stat after the close
    // confirms.
    EXPECT_FALSE(dos->setFileTime(h, (13 << 5) | 1, 0));  // month 13
    dos->close(h);
    struct stat st {};
    ASSERT_EQ(::stat(path("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, unpackDosTime(date, time));
}

TEST_F(DosFiles, RenameNeverReplaces) {
    put("a.txt", "A");
    put("b.txt", "B");
    put("CASE.TXT", "C");
    fs::create_directories(path("sub"));
    auto dos = makeDos();
    EXPECT_FALSE(dos->rename("C:\\A.TXT", "C:\\B.TXT"));
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    // On a case-sensitive host no file is called case.txt, so a check by exact host name would
    // miss CASE.TXT and leave two files with one DOS name.
    EXPECT_FALSE(dos->rename("C:\\A.TXT", "C:\\case.txt"));  // the DOS name exists in another case
    EXPECT_EQ(slurp("a.txt"), "A");
    EXPECT_EQ(slurp("b.txt"), "B");
    EXPECT_EQ(slurp("CASE.TXT"), "C");
    EXPECT_TRUE(dos->rename("C:\\A.TXT", "C:\\SUB\\A.TXT"));
    EXPECT_EQ(slurp("sub/a.txt"), "A");
    EXPECT_FALSE(fs::exists(path("a.txt")));
    EXPECT_FALSE(dos->rename("C:\\NOSUCH.TXT", "C:\\OTHER.TXT"));
    EXPECT_EQ(dos->lastError(), kErrFileNotFound);
    // A race that the check could not see: the host call itself refuses to replace.
    int calls = 0;
    // The hook runs after Dos has looked for the destination and before the host call, so the file
    // it creates appears exactly in between. It returns 0, which injects no error and lets the
    // real rename go ahead.
    dos->setFaultHook([&](const char* op, const std::string&) {
        if (std::string(op) == "rename" && calls++ == 0) std::ofstream(path("sub/new.txt")) << "raced";
        return 0;
    });
    EXPECT_FALSE(dos->rename("C:\\B.TXT", "C:\\SUB\\NEW.TXT"));
    EXPECT_EQ(slurp("sub/new.txt"), "raced");
    EXPECT_EQ(slurp("b.txt"), "B");
}

TEST_F(DosFiles, RenameAcrossHostFileSystems) {
    if (test::TempDir::possibleIn("/dev/shm")) extra = shm.emplace("vd-dos-files", "/dev/shm").path;
    struct stat a {}, b {};
    // Two different paths prove nothing; the device numbers have to differ, or the host could
    // rename directly and the copy would not be exercised.
    if (extra.empty() || ::stat(root.c_str(), &a) != 0 || ::stat(extra.c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system beside /tmp";
    fs::create_symlink(extra, path("shm"));  // the drive spans both file systems
    put("data.bin", std::string(300000, 'x'));
    // Read-only, and with an old modification time set below. Both must reach the copy, where a
    // plain copy would have a new time and default permissions.
    fs::permissions(path("data.bin"), fs::perms::owner_read);
    timespec times[2] = {{0, UTIME_OMIT}, {700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("data.bin").c_str(), times, 0), 0);
    put("second.txt", "2");
    fs::create_directories(path("tree/leaf"));
    auto dos = makeDos();
    ASSERT_TRUE(dos->rename("C:\\DATA.BIN", "C:\\SHM\\DATA.BIN"));
    EXPECT_FALSE(fs::exists(path("data.bin")));
    EXPECT_EQ(slurp("shm/data.bin"), std::string(300000, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat(path("shm/data.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 700000000);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    // No replacing there either.
    put("data.bin", "again");
    EXPECT_FALSE(dos->rename("C:\\DATA.BIN", "C:\\SHM\\DATA.BIN"));
    EXPECT_EQ(slurp("data.bin"), "again");
    // A failure while copying leaves the source and no partial destination.
    for (const char* op : {"write", "unlink"}) {
        // "write" fails during the copy, "unlink" when the finished copy is there but the source
        // cannot be removed. In the second case the copy has to be taken back, or the file would
        // exist twice.
        dos->setFaultHook([&](const char* o, const std::string&) { return std::string(o) == op ? ENOSPC : 0; });
        EXPECT_FALSE(dos->rename("C:\\SECOND.TXT", "C:\\SHM\\SECOND.TXT")) << op;
        EXPECT_EQ(slurp("second.txt"), "2") << op;
        EXPECT_FALSE(fs::exists(path("shm/second.txt"))) << op;
    }
    // The last hook still refers to the loop's op, which no longer exists, so it must be gone
    // before the next call.
    dos->setFaultHook(nullptr);
    EXPECT_FALSE(dos->rename("C:\\TREE", "C:\\SHM\\TREE"));  // directories stay on their file system
    EXPECT_TRUE(fs::exists(path("tree/leaf")));
}

TEST_F(DosFiles, CopyFallbackWhenTheHostReportsAnotherDevice) {
    put("a.txt", "moved by copy");
    fs::create_directories(path("sub"));
    auto dos = makeDos();
    // A faked EXDEV sends rename down its copy path on a single file system, so this path is
    // tested even where the test before has to skip.
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "rename" ? EXDEV : 0; });
    ASSERT_TRUE(dos->rename("C:\\A.TXT", "C:\\SUB\\A.TXT"));
    EXPECT_EQ(slurp("sub/a.txt"), "moved by copy");
    EXPECT_FALSE(fs::exists(path("a.txt")));
}

TEST_F(DosFiles, ReadOnlyFilesCannotBeDeletedOrWritten) {
    put("locked.txt", "keep");
    fs::permissions(path("locked.txt"), fs::perms::owner_read | fs::perms::group_read);
    auto dos = makeDos();
    // The host would allow this, since deleting needs write permission on the directory and not on
    // the file. The refusal has to come from the DOS read-only attribute.
    EXPECT_FALSE(dos->remove("C:\\LOCKED.TXT"));
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    EXPECT_EQ(dos->open("C:\\LOCKED.TXT", Dos::kWrite), -1);
    EXPECT_EQ(dos->open("C:\\LOCKED.TXT", Dos::kReadWrite), -1);
    // create empties an existing file, so it must be refused before anything is truncated; the
    // content is compared next.
    EXPECT_EQ(dos->create("C:\\LOCKED.TXT"), -1);
    EXPECT_EQ(slurp("locked.txt"), "keep");
    int h = dos->open("C:\\LOCKED.TXT", Dos::kRead);
    EXPECT_GE(h, 0);
    dos->close(h);
    // Giving the owner the write bit clears the read-only attribute, and the same Dos object
    // notices it on its next call.
    fs::permissions(path("locked.txt"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(dos->remove("C:\\LOCKED.TXT"));
    EXPECT_FALSE(fs::exists(path("locked.txt")));
}

TEST_F(DosFiles, DirectoryCallsFollowDos) {
    put("full/file.txt");
    fs::create_directories(path("empty"));
    put("plain.txt");
    auto dos = makeDos();
    EXPECT_FALSE(dos->removeDir("C:\\FULL"));
    EXPECT_TRUE(fs::exists(path("full/file.txt")));
    EXPECT_FALSE(dos->removeDir("C:\\PLAIN.TXT"));
    EXPECT_FALSE(dos->remove("C:\\EMPTY"));  // delete is for files
    ASSERT_TRUE(dos->changeDir("C:\\EMPTY"));
    EXPECT_FALSE(dos->removeDir("C:\\EMPTY"));
    EXPECT_EQ(dos->lastError(), kErrCurrentDir);
    // Steps out first, because a drive's current directory cannot be removed.
    ASSERT_TRUE(dos->changeDir("\\"));
    EXPECT_TRUE(dos->removeDir("C:\\EMPTY"));
    EXPECT_FALSE(fs::exists(path("empty")));
    EXPECT_FALSE(dos->makeDir("C:\\FULL"));
    EXPECT_FALSE(dos->makeDir("C:\\PLAIN.TXT"));
    EXPECT_FALSE(dos->makeDir("C:\\NOSUCH\\NEW"));
    // A blank is not allowed in a DOS name, though the host would accept it.
    EXPECT_FALSE(dos->makeDir("C:\\BAD NAME"));
    EXPECT_TRUE(dos->makeDir("C:\\FULL\\NEW"));
    EXPECT_TRUE(fs::is_directory(path("full/new")));
    // create truncates an existing file, write and read go through handles
    int h = dos->create("C:\\FULL\\FILE.TXT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos->write(h, "hello", 5), 5);
    EXPECT_TRUE(dos->close(h));
    // Closing ends the handle, so a second close reports failure.
    EXPECT_FALSE(dos->close(h));
    EXPECT_EQ(slurp("full/file.txt"), "hello");
}

TEST_F(DosFiles, DeletingWhileListingTheCurrentDirectory) {
    // Long names, so the search returns aliases and remove has to lead each one back to its host
    // file. If deleting a file renumbered the others or upset the running search, files would be
    // missed and the count would fall short of 30.
    for (int i = 0; i < 30; ++i) put("sub/Long file name " + std::to_string(i) + ".text");
    fs::create_directories(path("sub/keep"));
    auto dos = makeDos();
    ASSERT_TRUE(dos->changeDir("C:\\SUB"));
    int deleted = 0;
    FindData f;
    // Entries with attribute exactly 0x10 are passed over, which spares the dot entries and KEEP.
    for (int ok = dos->findFirst("*.*", 0x10, f); ok; ok = dos->findNext(f))
        if (f.attr != 0x10) deleted += dos->remove(f.name);
    EXPECT_EQ(deleted, 30);
    EXPECT_EQ(list(*dos, "*.*", 0x10), (std::vector<std::string>{".", "..", "KEEP"}));
}

TEST_F(DosFiles, FreeSpaceGivesTheFileSystemsBytes) {
    auto dos = makeDos();
    DiskFree f;
    ASSERT_TRUE(dos->freeSpace(driveOfLetter('C'), f));
    struct statvfs v {};
    ASSERT_EQ(statvfs(root.c_str(), &v), 0);
    // Widened to 64 bits before multiplying. How Dos divides the space into clusters and sectors
    // is left open; the product must give the host's bytes.
    uint64_t cluster = uint64_t(f.sectorsPerCluster) * f.bytesPerSector;
    EXPECT_EQ(f.totalClusters * cluster, uint64_t(v.f_blocks) * v.f_frsize);
    // Free space moves while tests run beside us; allow a little drift.
    uint64_t avail = uint64_t(v.f_bavail) * v.f_frsize, got = f.freeClusters * cluster;
    // The values are unsigned, so the smaller is taken from the larger to avoid wrapping. The
    // allowance is 64 MiB.
    EXPECT_LT(got > avail ? got - avail : avail - got, uint64_t(64) << 20);
    EXPECT_FALSE(dos->freeSpace(driveOfLetter('E'), f));  // no drive E:
}

TEST_F(DosFiles, NotReadyDriveRetriesOrFails) {
    std::string missing = root + "/drive-d";
    auto dos = makeDos({{'D', missing, false}, {'A', "", true}});
    std::string dir;
    EXPECT_TRUE(dos->getCurrentDir(driveOfLetter('D'), dir));   // known without the medium
    EXPECT_FALSE(dos->changeDir("D:\\"));      // no handler: the call fails
    int calls = 0;
    // Puts the missing directory in place and asks for a retry, so the call that failed goes on to
    // succeed and the handler runs once.
    dos->setCriticalHandler([&] {
        ++calls;
        fs::create_directories(missing);  // "the disk was inserted"
        return true;
    });
    EXPECT_TRUE(dos->changeDir("D:\\"));
    EXPECT_EQ(calls, 1);
    fs::remove(missing);
    FindData f;
    // The directory was removed again, so the handler runs a second time and creates it. The
    // retried search then finds an empty root, which is an ordinary end of search and not a drive
    // error.
    EXPECT_FALSE(dos->findFirst("D:\\*.*", 0x10, f));  // past the check: an empty root
    EXPECT_EQ(dos->lastError(), kErrNoMoreFiles);
    EXPECT_EQ(calls, 2);
    // The handler just recreated it, so it has to go once more before the drive is not ready
    // again.
    fs::remove(missing);
    calls = 0;
    // The comma expression counts the call and then gives up. From here on a call fails with one
    // question to the handler and no second try.
    dos->setCriticalHandler([&] { return ++calls, false; });
    EXPECT_FALSE(dos->changeDir("D:\\"));
    EXPECT_EQ(dos->lastError(), kErrFail);
    EXPECT_FALSE(dos->makeDir("D:\\NEW"));
    EXPECT_EQ(dos->open("D:\\X.TXT", Dos::kRead), -1);
    DiskFree df;
    EXPECT_FALSE(dos->freeSpace(driveOfLetter('D'), df));
    // One call each from changeDir, makeDir, open and freeSpace.
    EXPECT_EQ(calls, 4);
    // A removable drive without a medium is there, but not ready.
    EXPECT_TRUE(dos->driveExists(0));
    EXPECT_TRUE(dos->selectDrive(0));
    EXPECT_FALSE(dos->findFirst("A:\\*.*", 0x10, f));
    // The search alone raised the count from 4 to 5: asking whether A: exists and selecting it do
    // not need the medium.
    EXPECT_EQ(calls, 5);
}

TEST_F(DosFiles, InjectedIoErrorsReachTheCriticalHandler) {
    put("data.txt", "abc");
    fs::create_directories(path("sub"));
    auto dos = makeDos();
    std::string failing;  // host path whose next call fails with EIO, then heals
    int error = EIO;
    // Matches on the host path whatever the operation, so a case names the file or directory and
    // not the host call that will fail.
    dos->setFaultHook([&](const char*, const std::string& p) { return p == failing ? error : 0; });
    int calls = 0;
    bool answer = true;
    // On a retry the fault is lifted first, so the second attempt succeeds; otherwise it stays and
    // the call has to give up.
    dos->setCriticalHandler([&] {
        ++calls;
        if (answer) failing.clear();
        return answer;
    });
    struct Case {
        const char* what;
        std::string hostPath;
        std::function<bool()> call;
    } cases[] = {
        {"open", path("data.txt"), [&] { int h = dos->open("C:\\DATA.TXT", Dos::kRead); return h >= 0 && dos->close(h); }},
        {"listing", path("sub"), [&] { FindData f; return bool(dos->findFirst("C:\\SUB\\*.*", 0x10, f)); }},
        {"entry stat", path("data.txt"), [&] { FindData f; return dos->findFirst("C:\\DATA.TXT", 0, f) && f.size == 3; }},
        {"mkdir", path("newdir"), [&] { return bool(dos->makeDir("C:\\NEWDIR")); }},
        {"unlink", path("data.txt"), [&] { return bool(dos->remove("C:\\DATA.TXT")); }},
    };
    // The refused run comes before the retried one, so a failed unlink must leave data.txt for the
    // run that deletes it. That case is last because open and entry stat need the file.
    for (auto& c : cases) {
        for (bool retry : {false, true}) {
            calls = 0;
            answer = retry;
            failing = c.hostPath;
            EXPECT_EQ(c.call(), retry) << c.what << (retry ? " retried" : " failed");
            EXPECT_EQ(calls, 1) << c.what;
            // A refused attempt leaves the fault in place, and it would otherwise hit the host
            // calls that follow.
            failing.clear();
        }
    }
    // Writes to a read-only file system too; a full disk is no critical error.
    put("w.txt");
    // Opened before the fault is set, so that the write meets the error and not the open.
    int h = dos->open("C:\\W.TXT", Dos::kWrite);
    ASSERT_GE(h, 0);
    error = EROFS;
    failing = path("w.txt");
    calls = 0;
    answer = false;
    EXPECT_EQ(dos->write(h, "x", 1), -1);
    EXPECT_EQ(calls, 1);
    error = ENOSPC;
    // A full disk is reported as DOS does it, by a count of 0 bytes written. The handler is not
    // asked, so calls stays at 1.
    EXPECT_EQ(dos->write(h, "x", 1), 0);
    EXPECT_EQ(calls, 1);
    dos->close(h);
}

} // namespace
} // namespace vd
