// Delete, copy and move of trees on a real Linux tree, checked on disk entry by entry
// (type, mode, content, link text): links copied and moved as links and never entered,
// a directory swapped for a link while the walk runs, mount points and bind mounts
// inside a tree (made in a private mount namespace), a tree that holds its own target,
// directories that cannot be listed, moves onto another file system of the same drive,
// trees deeper than any DOS path, and a tree copy that shows no partial file under a
// real path at any moment (a kill, a directory of the same name appearing meanwhile).
#include "headless/copy_fixture.h"

#include <sched.h>
#include <signal.h>
#include <malloc.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// Every entry below a host directory, links not followed: type, permission bits, and the
// content of a file or the text of a link.
Snapshot snapshot(const std::string& root) {
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(st.st_mode & 07777));
        std::string what = mode;
        if (S_ISLNK(st.st_mode)) {
            what += "link " + fs::read_symlink(it->path()).string();
        } else if (S_ISREG(st.st_mode)) {
            what += "file " + readText(it->path());
        } else {
            what += S_ISDIR(st.st_mode) ? "dir" : "other";
        }
        out[it->path().lexically_relative(root).string()] = what;
    }
    return out;
}

Names sorted(Names n) {
    std::sort(n.begin(), n.end());
    return n;
}

// Where a tree goes: a copy or move to another drive, or a move in place on its own.
struct Where {
    const char* what;
    char drive;
    bool move;
};
const Where kWheres[] = {{"copy to another drive", 'D', false}, {"move to another drive", 'D', true},
                         {"move in place", 'C', true}};

class TreeSafetyTest : public TwoDriveCopyTest {
protected:
    TempDir outside;
    std::vector<std::string> mounts;

    void TearDown() override {
        // The mounts go before the temporary directories are removed, so that their
        // removal never reaches what was mounted.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
        if (::chdir("/") != 0) {}
        TwoDriveCopyTest::TearDown();
    }
    // This test's mounts in a mount namespace of its own: they vanish with the process.
    bool privateMounts() {
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
        ADD_FAILURE() << "mounts need root (CAP_SYS_ADMIN) for a private mount namespace (unshare -m): "
                      << std::strerror(errno);
        return false;
    }
    bool bind(const std::string& from, const std::string& at) {
        fs::create_directories(at);
        if (mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            ADD_FAILURE() << "bind mount onto " << at << ": " << std::strerror(errno);
            return false;
        }
        mounts.push_back(at);
        return true;
    }
    bool tmpfs(const std::string& at) {
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") != 0) {
            ADD_FAILURE() << "tmpfs onto " << at << ": " << std::strerror(errno);
            return false;
        }
        mounts.push_back(at);
        return true;
    }
    void outsideFiles() {
        std::ofstream(outside.path + "/precious.txt") << "precious";
        fs::create_directories(outside.path + "/sub");
        std::ofstream(outside.path + "/sub/deep.txt") << "deep";
        chmod((outside.path + "/sub/deep.txt").c_str(), 0600);
    }
    // C:\SRC\TREE copied or moved into an empty DST of w's drive; the host path of DST.
    std::string sendTree(const Where& w) {
        std::string dst = w.drive == 'C' ? path("dst") : dpath("dst");
        fs::remove_all(dst);
        fs::create_directories(dst);
        closeAll();
        int src = openWin("C:\\SRC"), target = openWin(std::string(1, w.drive) + ":\\DST");
        select(src, {"TREE"});
        boxes.clear();
        EXPECT_EQ(copyMove(src, target, -1, w.move), 1);
        return dst;
    }
    // The selection of window i deleted without the question.
    void remove(int i, std::initializer_list<const char*> names) {
        select(i, names);
        shell->cfg.confirmDelete = 0;
        shell->core.moveFlag = 0;
        deleteSelection(*shell, i);
    }
};

// --- links --------------------------------------------------------------------------------

TEST_F(TreeSafetyTest, LinksInATreeAreCopiedAndMovedAsLinksNeverFollowed) {
    outsideFiles();
    auto scene = [&] {
        fs::remove_all(path("src"));
        put("src/tree/t.txt", "t");
        put("src/tree/sub/x.txt", "x");
        fs::create_directory_symlink(outside.path, path("src/tree/out"));
        fs::create_symlink(outside.path + "/precious.txt", path("src/tree/file"));
        fs::create_directory_symlink(".", path("src/tree/self"));
        fs::create_directory_symlink("..", path("src/tree/up"));
        fs::create_symlink("nowhere", path("src/tree/broken"));
        // Links whose targets cannot be reached other ways: through a file, too long.
        fs::create_symlink("t.txt/x", path("src/tree/thrufile"));
        fs::create_symlink(std::string(300, 'n'), path("src/tree/toolong"));
        fs::create_symlink("sub/x.txt", path("src/tree/sub/rel"));
    };
    Snapshot outsideBefore = snapshot(outside.path);
    for (const Where& c : kWheres) {
        SCOPED_TRACE(c.what);
        scene();
        Snapshot tree = snapshot(path("src/tree"));
        std::string dst = sendTree(c);
        EXPECT_TRUE(messages("problem").empty());
        EXPECT_TRUE(messages("choice").empty());
        // The tree arrives entry for entry, every link with its own text; nothing of
        // what the links name is copied or changed.
        EXPECT_EQ(snapshot(dst + "/tree"), tree);
        EXPECT_EQ(snapshot(outside.path), outsideBefore);
        EXPECT_EQ(fs::exists(path("src/tree")), !c.move);
    }
}

// A link copied or moved onto a name another entry holds replaces only another link: a
// file or directory there is kept, the user is told, and a move keeps its original.
TEST_F(TreeSafetyTest, ALinkReplacesOnlyALinkOfItsNameNeverAFileOrDirectory) {
    struct Case {
        const char* what;
        const char* there;  // what stands at D:\DST\LDIR first
        bool move;
        const char* message;  // "" none
    } cases[] = {
        {"copy onto a file", "file", false, "D:\\DST\\LDIR already exists!  Skipping..."},
        {"move onto a file", "file", true, "D:\\DST\\LDIR already exists!  Skipping..."},
        {"copy onto a directory", "dir", false, "Directory of same name exists... SKIPPING"},
        {"move onto a directory", "dir", true, "Directory of same name exists... SKIPPING"},
        {"copy onto a link", "link", false, ""},
        {"move onto a link", "link", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("src"));
        fs::remove_all(dpath("dst"));
        put("src/real/in.txt", "in");
        fs::create_directory_symlink("real", path("src/ldir"));
        std::string there = c.there;
        fs::create_directories(dpath(there == "dir" ? "dst/ldir" : "dst"));
        if (there == "file") std::ofstream(dpath("dst/ldir")) << "PRECIOUS";
        if (there == "dir") std::ofstream(dpath("dst/ldir/keep.txt")) << "PRECIOUS";
        if (there == "link") fs::create_symlink("elsewhere", dpath("dst/ldir"));
        Snapshot before = snapshot(dpath("dst"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
        select(src, {"LDIR"});
        boxes.clear();
        EXPECT_EQ(copyMove(src, dst, -1, c.move), 1);
        EXPECT_TRUE(messages("choice").empty());
        if (*c.message) {
            Names told{c.message};
            if (c.move) told.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
            EXPECT_EQ(messages("problem"), told);
            EXPECT_EQ(snapshot(dpath("dst")), before);
            EXPECT_TRUE(fs::is_symlink(path("src/ldir")));
        } else {
            EXPECT_TRUE(messages("problem").empty());
            EXPECT_EQ(fs::read_symlink(dpath("dst/ldir")), "real");
            EXPECT_EQ(fs::is_symlink(path("src/ldir")), !c.move);
        }
        EXPECT_EQ(slurp("src/real/in.txt"), "in");
    }
}

// FIFOs, sockets and devices inside a tree are never read: a copy names each and a move
// keeps its originals; a move in place renames them with the rest.
TEST_F(TreeSafetyTest, SpecialFilesInATreeAreToldAndKeptNeverRead) {
    for (const Where& c : kWheres) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("src"));
        put("src/tree/a.txt", "A");
        ASSERT_EQ(mkfifo(path("src/tree/pipe").c_str(), 0644), 0);  // no writer: a read would block
        fs::create_directories(path("src/tree/sub"));
        ASSERT_EQ(mknod(path("src/tree/sub/null").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0)
            << "a device node needs root (CAP_MKNOD): " << std::strerror(errno);
        Snapshot tree = snapshot(path("src/tree"));
        std::string dst = sendTree(c);
        EXPECT_TRUE(messages("choice").empty());
        if (c.drive == 'C') {
            EXPECT_TRUE(messages("problem").empty());
            EXPECT_EQ(snapshot(dst + "/tree"), tree);
            EXPECT_FALSE(exists("src/tree"));
            continue;
        }
        Names told{"C:\\SRC\\TREE\\SUB\\NULL is not a regular file!  Skipping...",
                   "C:\\SRC\\TREE\\PIPE is not a regular file!  Skipping..."};
        if (c.move) told.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(messages("problem"), told);
        EXPECT_EQ(snapshot(path("src/tree")), tree);
        EXPECT_EQ(dnames("dst/tree"), (Names{"a.txt", "sub"}));
        EXPECT_TRUE(dnames("dst/tree/sub").empty());
    }
}

// --- a directory swapped for a link during the walk -------------------------------------------

TEST_F(TreeSafetyTest, ADirectorySwappedForALinkAsTheWalkReachesItIsNeverEntered) {
    outsideFiles();
    Snapshot victim = snapshot(outside.path);
    // After the walk has listed TREE, just before it opens TREE\B, B is moved aside and a
    // link to the victim put in its place.
    auto swapB = [&](const std::string& tree) {
        auto listed = std::make_shared<bool>(false);
        dos->setFaultHook([this, tree, listed](const char* op, const std::string& p) {
            std::string b = path(tree + "/b");
            if (std::string(op) == "readdir" && p == path(tree)) *listed = true;
            if (std::string(op) == "opendir" && p == b && *listed && !fs::is_symlink(b)) {
                fs::rename(b, path("aside"));
                fs::create_directory_symlink(outside.path, b);
            }
            return 0;
        });
    };
    auto scene = [&] {
        fs::remove_all(path("src"));
        fs::remove_all(path("aside"));
        fs::remove_all(dpath("dst"));
        put("src/tree/a/f.txt", "f");
        put("src/tree/b/g.txt", "g");
        put("src/tree/c/h.txt", "h");
        fs::create_directories(dpath("dst"));
        closeAll();
    };

    // Delete: the victim keeps every file; the rest of the tree goes.
    scene();
    int src = openWin("C:\\SRC");
    swapB("src/tree");
    remove(src, {"TREE"});
    dos->setFaultHook(nullptr);
    EXPECT_EQ(snapshot(outside.path), victim);
    EXPECT_EQ(hostNames("src/tree"), Names{"b"});
    EXPECT_TRUE(fs::is_symlink(path("src/tree/b")));
    EXPECT_EQ(slurp("aside/g.txt"), "g");

    // Copy and move to another drive: the link is not entered, the user is asked, and a
    // move keeps its originals.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        scene();
        src = openWin("C:\\SRC");
        int dst = openWin("D:\\DST");
        select(src, {"TREE"});
        boxes.clear();
        answers["Error reading directory! (no permission?)"] = {'S'};
        swapB("src/tree");
        EXPECT_EQ(copyMove(src, dst, -1, move), 1);
        dos->setFaultHook(nullptr);
        EXPECT_EQ(messages("choice"), Names{"Error reading directory! (no permission?)"});
        EXPECT_EQ(boxes[1].detail, "C:\\SRC\\TREE\\B");
        EXPECT_EQ(dslurp("dst/tree/a/f.txt"), "f");
        EXPECT_EQ(dslurp("dst/tree/c/h.txt"), "h");
        EXPECT_FALSE(fs::exists(dpath("dst/tree/b/precious.txt")));
        EXPECT_EQ(snapshot(outside.path), victim);
        EXPECT_EQ(hostNames("src/tree"), (Names{"a", "b", "c"}));
        EXPECT_EQ(saw("Item(s) were skipped... NOT DELETING ORIGINALS"), move);
    }

    // On the target side: a link put where the copy is about to make TREE\B (in the
    // tree still under its hidden name) is never written through.
    scene();
    src = openWin("C:\\SRC");
    int dst = openWin("D:\\DST");
    select(src, {"TREE"});
    boxes.clear();
    dos->setFaultHook([this](const char* op, const std::string& p) {
        if (std::string(op) == "mkdir" && p.rfind(dpath("dst/"), 0) == 0 && fs::path(p).filename() == "b")
            fs::create_directory_symlink(outside.path, p);
        return 0;
    });
    EXPECT_EQ(copyMove(src, dst, -1, false), 1);
    dos->setFaultHook(nullptr);
    EXPECT_EQ(messages("problem"), Names{"Could not create a new directory name - Cancelling"});
    EXPECT_EQ(snapshot(outside.path), victim);
    EXPECT_EQ(slurp("src/tree/b/g.txt"), "g");
}

// --- directories that cannot be listed -------------------------------------------------------------

TEST_F(TreeSafetyTest, ADirectoryThatCannotBeListedAsksSkipOrAbortAndAMoveKeepsItsOriginals) {
    struct Case {
        const char* what;
        const char* op;  // the fault hook's operation on SRC\TREE\LOCKED
        char answer;
        bool move;
        Names arrived;   // in D:\DST\TREE (after an abort: what the listing order gives)
    } cases[] = {
        {"copy, cannot be opened, skipped", "opendir", 'S', false, {"a", "z"}},
        {"move, cannot be opened, skipped", "opendir", 'S', true, {"a", "z"}},
        {"move, cannot be read, skipped", "readdir", 'S', true, {"a", "locked", "z"}},
        {"move, cannot be opened, aborted", "opendir", 'A', true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("src"));
        fs::remove_all(dpath("dst"));
        put("src/tree/a/f.txt", "f");
        put("src/tree/locked/secret.txt", "secret");
        put("src/tree/z/y.txt", "y");
        fs::create_directories(dpath("dst"));
        Snapshot before = snapshot(path("src"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
        select(src, {"TREE"});
        boxes.clear();
        answers.clear();
        answers["Error reading directory! (no permission?)"] = {c.answer};
        failNth(c.op, "/src/tree/locked", 1, EACCES, 100);
        EXPECT_EQ(copyMove(src, dst, -1, c.move), 1);
        dos->setFaultHook(nullptr);
        EXPECT_EQ(messages("choice"), Names{"Error reading directory! (no permission?)"});
        if (!c.arrived.empty()) {
            EXPECT_EQ(dnames("dst/tree"), c.arrived);
        }
        EXPECT_FALSE(fs::exists(dpath("dst/tree/locked/secret.txt")));
        // Nothing of the source goes: the tree is never split across two drives.
        EXPECT_EQ(snapshot(path("src")), before);
        EXPECT_EQ(saw("Item(s) were skipped... NOT DELETING ORIGINALS"), c.move);
    }
}

// --- mount points inside a tree -------------------------------------------------------------------

TEST_F(TreeSafetyTest, MountPointsInsideATreeAreNeverEnteredTheyAndTheirParentsStay) {
    if (!privateMounts()) return;
    outsideFiles();
    Snapshot outsideBefore = snapshot(outside.path);
    auto scene = [&] {
        put("src/tree/plain/p.txt", "p");
        put("src/tree/top.txt", "top");
        if (!bind(outside.path, path("src/tree/in/bound"))) return false;
        if (!tmpfs(path("src/tree/ram"))) return false;
        std::ofstream(path("src/tree/ram/r.txt")) << "r";
        return true;
    };
    ASSERT_TRUE(scene());
    Snapshot ram = snapshot(path("src/tree/ram"));
    const Names told{"C:\\SRC\\TREE\\IN\\BOUND is a mount point - Skipping...",
                     "C:\\SRC\\TREE\\RAM is a mount point - Skipping..."};

    // Copy and move to another drive: the mounts are not entered, the rest arrives, and
    // a move keeps everything.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        fs::remove_all(dpath("dst"));
        fs::create_directories(dpath("dst"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("D:\\DST");
        select(src, {"TREE"});
        boxes.clear();
        EXPECT_EQ(copyMove(src, dst, -1, move), 1);
        Names said = told;
        if (move) said.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(sorted(messages("problem")), said);
        EXPECT_EQ(dslurp("dst/tree/plain/p.txt"), "p");
        EXPECT_EQ(dslurp("dst/tree/top.txt"), "top");
        EXPECT_EQ(dnames("dst/tree"), (Names{"in", "plain", "top.txt"}));
        EXPECT_TRUE(dnames("dst/tree/in").empty());
        EXPECT_EQ(slurp("src/tree/plain/p.txt"), "p");
    }

    // Delete: everything but the mounts and the directories that hold them goes.
    closeAll();
    int src = openWin("C:\\SRC");
    boxes.clear();
    remove(src, {"TREE"});
    EXPECT_EQ(sorted(messages("problem")), told);
    EXPECT_EQ(hostNames("src/tree"), (Names{"in", "ram"}));
    EXPECT_EQ(hostNames("src/tree/in"), Names{"bound"});
    EXPECT_EQ(snapshot(outside.path), outsideBefore);
    EXPECT_EQ(snapshot(path("src/tree/ram")), ram);
}

TEST_F(TreeSafetyTest, ATreeThatHoldsItsTargetThroughABindMountIsRefusedBeforeAnythingIsWritten) {
    if (!privateMounts()) return;
    put("sub/inner/i.txt", "i");
    put("sub/s.txt", "s");
    // D: is C:\SUB\INNER; C:\VIEW is C:\SUB\INNER too, on the same drive.
    ASSERT_TRUE(bind(path("sub/inner"), ddrive.path));
    ASSERT_TRUE(bind(path("sub/inner"), path("view")));
    Snapshot before = snapshot(path("sub"));
    struct Case {
        const char* target;
        bool move;
    } cases[] = {{"D:\\", false}, {"D:\\", true}, {"C:\\VIEW", false}, {"C:\\VIEW", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.move ? " move" : " copy"));
        closeAll();
        int root = openWin("C:\\"), target = openWin(c.target);
        select(root, {"SUB"});
        boxes.clear();
        EXPECT_EQ(copyMove(root, target, -1, c.move), 1);
        Names said{"Cannot move a directory into itself!  Cancelling..."};
        if (c.move) said.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(messages("problem"), said);
        EXPECT_EQ(snapshot(path("sub")), before);
    }
}

// --- a move within a drive onto another file system ------------------------------------------------

TEST_F(TreeSafetyTest, AMoveOntoAnotherFileSystemOfTheSameDriveGoesThroughTheCopyEngine) {
    if (!privateMounts()) return;
    ASSERT_TRUE(tmpfs(path("mnt")));
    struct Case {
        const char* what;
        const char* op;  // a fault on SRC\B.TXT
        const char* message;
        std::deque<char> answers;
        bool whole;
    } cases[] = {
        {"nothing fails", "", "", {}, true},
        {"a read error, skipped", "read", "Error reading source file (bad sector?)", {'S'}, false},
        {"Esc, aborted", "create", "ESC key was pressed", {'A'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("src"));
        for (auto& e : fs::directory_iterator(path("mnt"))) fs::remove_all(e.path());
        put("src/a.txt", pattern(100000, 1));
        put("src/b.txt", pattern(100000, 2));
        put("src/tree/t.txt", "t");
        fs::create_directory_symlink("..", path("src/tree/up"));
        Snapshot before = snapshot(path("src"));
        closeAll();
        int src = openWin("C:\\SRC"), dst = openWin("C:\\MNT");
        select(src, {"A.TXT", "B.TXT", "TREE"});
        boxes.clear();
        answers.clear();
        if (*c.message) answers[c.message] = c.answers;
        if (std::string(c.op) == "read") failNth("read", "/src/b.txt", 1, EIO);
        if (std::string(c.op) == "create")
            onCall("create", "/mnt/a.txt", [this](int) { return kit.stuffKey(0x011B), 0; });
        EXPECT_EQ(copyMove(src, dst, -1, true), 1);
        dos->setFaultHook(nullptr);
        EXPECT_TRUE(messages("overwrite").empty());
        EXPECT_FALSE(saw("is read-only"));
        EXPECT_EQ(slurp("mnt/a.txt"), pattern(100000, 1));
        if (c.whole) {
            EXPECT_EQ(slurp("mnt/b.txt"), pattern(100000, 2));
            EXPECT_EQ(slurp("mnt/tree/t.txt"), "t");
            EXPECT_EQ(fs::read_symlink(path("mnt/tree/up")), "..");
            EXPECT_TRUE(hostNames("src").empty());
        } else {
            EXPECT_TRUE(saw(c.message));
            EXPECT_FALSE(fs::exists(path("mnt/b.txt")));
            EXPECT_EQ(snapshot(path("src")), before);
            EXPECT_TRUE(saw("Item(s) were skipped... NOT DELETING ORIGINALS"));
        }
        for (const std::string& n : hostNames("mnt")) EXPECT_EQ(n.rfind(".vdcopy-", 0), std::string::npos) << n;
    }
}

// --- a tree copy out of sight until it is complete ---------------------------------------------------

class HiddenTreeTest : public TreeSafetyTest {
protected:
    void scene() {
        fs::remove_all(path("src"));
        fs::remove_all(dpath("dst"));
        put("src/tree/a.txt", "a");
        put("src/tree/big.bin", pattern(3 * 65400 + 17, 3));
        put("src/tree/sub/b.txt", "b");
        put("src/tree/sub/deeper/c.txt", "c");
        fs::create_symlink("sub/b.txt", path("src/tree/link"));
        chmod(path("src/tree").c_str(), 0750);
        put("src/note.txt", "note");
        fs::create_directories(dpath("dst"));
        closeAll();
    }
    // DST's entries as another Dos of this process lists them, "." and ".." left out.
    Names listedDst() {
        Dos other({DriveMapEntry{'D', ddrive.path, false}});
        Names out;
        FindData f;
        for (int ok = other.findFirst("D:\\DST\\*.*", 0x16, f); ok; ok = other.findNext(f))
            if (std::string(f.name) != "." && std::string(f.name) != "..") out.push_back(f.name);
        return out;
    }
    Names hiddenIn(const std::string& rel) {
        Names out;
        for (const std::string& n : dnames(rel))
            if (n.rfind(".vdcopy-", 0) == 0) out.push_back(n);
        return out;
    }
    // Another program's DST\TREE.
    void theirTree() {
        fs::create_directories(dpath("dst/tree"));
        std::ofstream(dpath("dst/tree/theirs.txt")) << "theirs";
    }
    // The entries window i shows, "." and ".." left out.
    Names shown(int i) {
        Names out;
        for (int k = 0; k < win(i).entryCount; ++k) {
            std::string n = win(i).entries[k].name;
            if (n != "." && n != "..") out.push_back(n);
        }
        return out;
    }
    int srcWin = -1, dstWin = -1;
    void windows() {
        srcWin = openWin("C:\\SRC");
        dstWin = openWin("D:\\DST");
        boxes.clear();
        answers.clear();
    }
};

TEST_F(HiddenTreeTest, NoRealPathShowsAPartialFileAtAnyWriteAndTheTreeArrivesWhole) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        scene();
        Snapshot tree = snapshot(path("src/tree"));
        windows();
        select(srcWin, {"TREE"});
        // At every write: each file under a real path of DST is whole, and no listing
        // shows anything of the copy.
        int writes = 0;
        dos->setFaultHook([&](const char* op, const std::string& p) {
            if (std::string(op) != "write" || p.rfind(ddrive.path, 0) != 0) return 0;
            ++writes;
            for (auto it = fs::recursive_directory_iterator(dpath("dst")); it != fs::recursive_directory_iterator();
                 ++it) {
                std::string rel = it->path().lexically_relative(dpath("dst")).string();
                if (rel.find(".vdcopy-") != std::string::npos || !it->is_regular_file() || it->is_symlink()) continue;
                EXPECT_EQ(dslurp("dst/" + rel), slurp("src/" + rel)) << rel;
            }
            EXPECT_TRUE(listedDst().empty());
            EXPECT_EQ(hiddenIn("dst").size(), 1u);
            return 0;
        });
        EXPECT_EQ(copyMove(srcWin, dstWin, -1, move), 1);
        dos->setFaultHook(nullptr);
        EXPECT_GE(writes, 6);  // four files, the big one in several
        EXPECT_TRUE(messages("problem").empty());
        EXPECT_TRUE(messages("choice").empty());
        EXPECT_EQ(snapshot(dpath("dst/tree")), tree);
        EXPECT_EQ(dnames("dst"), Names{"tree"});
        EXPECT_EQ(listedDst(), Names{"TREE"});
        // The top takes the source's bits once it is in place (private until then).
        mode_t mask = umask(0);
        umask(mask);
        struct stat st {};
        ASSERT_EQ(stat(dpath("dst/tree").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, (0750 & ~mask) | 0700);
        EXPECT_EQ(fs::exists(path("src/tree")), !move);
    }
}

TEST_F(HiddenTreeTest, AFailedFileIsToldByItsFinalPathAndWhatWasCopiedArrives) {
    struct Case {
        const char* what;
        char answer;
        bool move;
        Names arrived;  // in DST\TREE: subdirectories are copied before the files beside them
    } cases[] = {
        {"copy, skipped", 'S', false, {"a.txt", "big.bin", "link", "sub"}},
        {"move, skipped", 'S', true, {"a.txt", "big.bin", "link", "sub"}},
        {"copy, aborted", 'A', false, {"sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        Snapshot before = snapshot(path("src"));
        windows();
        select(srcWin, {"TREE"});
        answers["Error writing destination! (bad sector?)"] = {c.answer};
        failNth("write", "/sub/b.txt", 1, EPERM);
        EXPECT_EQ(copyMove(srcWin, dstWin, -1, c.move), 1);
        dos->setFaultHook(nullptr);
        ASSERT_EQ(messages("choice"), Names{"Error writing destination! (bad sector?)"});
        for (const Box& b : boxes) {
            if (b.kind != "choice") continue;
            EXPECT_EQ(b.detail, "D:\\DST\\TREE\\SUB\\B.TXT");
        }
        EXPECT_EQ(dnames("dst"), Names{"tree"});
        EXPECT_EQ(dnames("dst/tree"), c.arrived);
        // The failed file is gone; what arrived is whole.
        EXPECT_EQ(dnames("dst/tree/sub"), Names{"deeper"});
        EXPECT_EQ(dslurp("dst/tree/sub/deeper/c.txt"), "c");
        if (c.answer == 'S') {
            EXPECT_EQ(dslurp("dst/tree/big.bin"), pattern(3 * 65400 + 17, 3));
        }
        EXPECT_EQ(snapshot(path("src")), before);
        EXPECT_EQ(saw("Item(s) were skipped... NOT DELETING ORIGINALS"), c.move);
    }
}

TEST_F(HiddenTreeTest, ADirectoryOfTheSameNameAppearingMeanwhileLeavesTheCopyOut) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        scene();
        Snapshot before = snapshot(path("src"));
        windows();
        select(srcWin, {"TREE"});
        onCall("write", "/a.txt", [this](int) { return theirTree(), 0; });
        EXPECT_EQ(copyMove(srcWin, dstWin, -1, move), 1);
        dos->setFaultHook(nullptr);
        Names said{"Directory of same name exists... SKIPPING"};
        if (move) said.push_back("Item(s) were skipped... NOT DELETING ORIGINALS");
        EXPECT_EQ(messages("problem"), said);
        EXPECT_EQ(dnames("dst"), Names{"tree"});
        EXPECT_EQ(dnames("dst/tree"), Names{"theirs.txt"});
        EXPECT_EQ(dslurp("dst/tree/theirs.txt"), "theirs");
        EXPECT_EQ(snapshot(path("src")), before);
    }
}

TEST_F(HiddenTreeTest, WhereTheHostCannotRenameOrMakeTheHiddenTopTheCopyStillHoldsItsGuarantees) {
    struct Case {
        const char* what;
        const char* op;  // the fault hook's operation
        int err;
        bool theirs;      // a directory of the same name appears as the hook is called
        const char* said;  // the message, if any
    } cases[] = {
        {"no rename that never replaces", "rename", EINVAL, false, ""},
        {"no rename that never replaces, the name taken", "rename", EINVAL, true,
         "Directory of same name exists... SKIPPING"},
        {"the rename refused", "rename", EPERM, false, "Could not create a new directory name - Cancelling"},
        {"no hidden directory", "mkdir", EACCES, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene();
        Snapshot tree = snapshot(path("src/tree"));
        windows();
        select(srcWin, {"TREE"});
        dos->setFaultHook([&](const char* op, const std::string& p) {
            bool hit = std::string(op) == c.op &&
                       (std::string(op) == "rename" ? p == dpath("dst/tree") : p.find("/.vdcopy-") != std::string::npos);
            if (!hit) return 0;
            if (c.theirs) theirTree();
            return c.err;
        });
        EXPECT_EQ(copyMove(srcWin, dstWin, -1, false), 1);
        dos->setFaultHook(nullptr);
        EXPECT_EQ(messages("problem"), *c.said ? Names{c.said} : Names{});
        EXPECT_TRUE(hiddenIn("dst").empty());
        if (c.theirs) {
            EXPECT_EQ(dnames("dst/tree"), Names{"theirs.txt"});
        } else if (*c.said) {
            EXPECT_TRUE(dnames("dst").empty());
        } else {
            EXPECT_EQ(snapshot(dpath("dst/tree")), tree);
        }
    }
}

TEST_F(HiddenTreeTest, AKillMidTreeLeavesOnlyAHiddenTopThatTheNextWriteRemoves) {
    for (int nth : {1, 3, 5}) {
        SCOPED_TRACE("killed at write " + std::to_string(nth));
        scene();
        Snapshot before = snapshot(path("src"));
        windows();
        select(srcWin, {"TREE"});
        pid_t pid = fork();
        if (pid == 0) {
            onCall("write", "", [nth](int call) { return call == nth ? raise(SIGKILL) : 0; });
            copyMove(srcWin, dstWin, -1, true);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(snapshot(path("src")), before);
        ASSERT_EQ(dnames("dst").size(), 1u);
        EXPECT_EQ(hiddenIn("dst").size(), 1u);
        EXPECT_TRUE(fs::is_directory(dpath("dst/" + dnames("dst")[0])));
        EXPECT_TRUE(listedDst().empty());
        // The next write into DST, by this process, removes it.
        closeAll();
        windows();
        EXPECT_TRUE(shown(dstWin).empty());
        select(srcWin, {"NOTE.TXT"});
        EXPECT_EQ(copyMove(srcWin, dstWin, -1, false), 1);
        EXPECT_EQ(dnames("dst"), Names{"note.txt"});
    }
}

TEST_F(HiddenTreeTest, ADeadTreeCopyIsRemovedOnlyUpToAMountInsideIt) {
    if (!privateMounts()) return;
    outsideFiles();
    Snapshot outsideBefore = snapshot(outside.path);
    scene();
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    // A name of the dead process, as its kill would have left it, with a mount in it.
    std::string boot;
    std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
    char ns[64] = {};
    ASSERT_GT(readlink("/proc/self/ns/pid", ns, sizeof ns - 1), 0);
    std::string nsId = std::string(ns).substr(5);
    nsId.pop_back();
    std::string left = ".vdcopy-" + boot.substr(0, 8) + "-" + nsId + "-" + std::to_string(dead) + "-1-0badc0de";
    std::ofstream(dpath("dst/note.txt")) << "old";
    fs::create_directories(dpath("dst/" + left + "/sub"));
    std::ofstream(dpath("dst/" + left + "/f.txt")) << "f";
    ASSERT_TRUE(bind(outside.path, dpath("dst/" + left + "/sub/bound")));
    windows();
    EXPECT_EQ(shown(dstWin), Names{"NOTE.TXT"});
    select(srcWin, {"NOTE.TXT"});
    overwriteClicks = {"overwrite"};
    EXPECT_EQ(copyMove(srcWin, dstWin, -1, false), 1);
    EXPECT_EQ(dslurp("dst/note.txt"), "note");
    // Everything of it but the mount and the directories that hold it goes.
    EXPECT_EQ(snapshot(outside.path), outsideBefore);
    EXPECT_EQ(dnames("dst/" + left), Names{"sub"});
    EXPECT_EQ(dnames("dst/" + left + "/sub"), Names{"bound"});
}

// --- depth -------------------------------------------------------------------------------------------

TEST_F(TreeSafetyTest, TreesDeeperThanAnyDosPathAreDeletedCopiedAndMovedWhole) {
    // 80 levels: a DOS path of about 200 characters, more directories than a walk keeps open.
    std::string rel = "src/deep";
    for (int level = 0; level < 80; ++level) {
        put(rel + "/f.txt", std::to_string(level));
        rel += "/level" + std::to_string(level % 10);
    }
    Snapshot tree = snapshot(path("src/deep"));
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    select(src, {"DEEP"});
    EXPECT_EQ(copyMove(src, dst, -1, false), 1);
    EXPECT_TRUE(messages("problem").empty());
    EXPECT_EQ(snapshot(dpath("deep")), tree);
    // Moved to another drive: copied whole, then the source deleted to the bottom.
    fs::remove_all(dpath("deep"));
    closeAll();
    src = openWin("C:\\SRC");
    dst = openWin("D:\\");
    select(src, {"DEEP"});
    EXPECT_EQ(copyMove(src, dst, -1, true), 1);
    EXPECT_TRUE(messages("problem").empty());
    EXPECT_EQ(snapshot(dpath("deep")), tree);
    EXPECT_TRUE(hostNames("src").empty());
    // Deleted on its own.
    closeAll();
    int d = openWin("D:\\");
    remove(d, {"DEEP"});
    EXPECT_TRUE(dnames("").empty());
}

// The heap a walk holds grows with the depth of a tree, not with its square: the most
// it holds while copying and deleting a chain of 2000 directories, sampled as the walk
// opens and lists each directory, stays within a few KiB a level.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's runtime
#endif

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(TreeSafetyTest, ADeepTreeIsCopiedAndDeletedInMemoryLinearInItsDepth) {
    constexpr int kDepth = 2000;
    // Per level and side: the walk's own record of it and its listing (a path kept per
    // level, 3 bytes for each level above it, would come to some 9 KiB a level here).
    constexpr size_t kMostPerLevel = 4 << 10;
    std::string top = path("src/deep");
    fs::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_EQ(mkdirat(fd, "dd", 0755), 0);
        int sub = openat(fd, "dd", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = sub;
        ASSERT_GE(fd, 0);
    }
    ::close(fd);
    int src = openWin("C:\\SRC"), dst = openWin("D:\\");
    auto most = std::make_shared<size_t>(0);
    dos->setFaultHook([most](const char* op, const std::string&) {
        if (op == std::string("opendir") || op == std::string("readdir")) *most = std::max(*most, heapInUse());
        return 0;
    });
    const size_t before = heapInUse();
    select(src, {"DEEP"});
    EXPECT_EQ(copyMove(src, dst, -1, false), 1);
    const size_t copying = *most - before;
    *most = 0;
    select(src, {"DEEP"});
    shell->cfg.confirmDelete = 0;
    shell->core.moveFlag = 0;
    deleteSelection(*shell, src);
    dos->setFaultHook(nullptr);
    const size_t deleting = *most - before;
    EXPECT_LT(copying, 2 * kDepth * kMostPerLevel) << "bytes held at most by the copy";
    EXPECT_LT(deleting, kDepth * kMostPerLevel) << "bytes held at most by the delete";
    // Both happened whole: the copy to the bottom, the delete of the source.
    fd = ::open(dpath("deep").c_str(), O_RDONLY | O_DIRECTORY);
    int levels = 0;
    for (int sub; fd >= 0 && (sub = openat(fd, "dd", O_RDONLY | O_DIRECTORY)) >= 0; ++levels) {
        ::close(fd);
        fd = sub;
    }
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(levels, kDepth);
    EXPECT_FALSE(exists("src/deep"));
}

} // namespace
} // namespace vd::test
