// The desktop file: save and load round trips through VARDECK.DSK and VARDECK.TMP, the
// file's exact text, partial loads, damaged and hostile files, and saves that must keep
// the old file when they cannot complete.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>

#include "support/fork_run.h"
#include "support/file_text.h"
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"
#include "shell/programs/relations.h"

namespace vd::test {
namespace {

std::string slurp(const std::string& path) { return readText(path); }

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A hand-written desktop in the file's format: the DEL icon, drive icons A: and C:, one
// desktop icon, two relations (the second without a second extension), two windows
// (the second active), the pause option on.
const std::string kHandWritten =
    "61 22 "
    "2 5 22 65 14 22 67 "
    "1 40 20 README\nA.TXT\nC:\\*.*\n1 "
    "2 .TXT\n.DOC\nEDIT.COM\nC:\\EDIT\\*.*\n1 .BAK\n\nVIEW.EXE\nC:\\*.*\n0 "
    "2 6 5 12 27 1 1 0 C:\\*.*\n20 3 10 30 0 2 1 C:\\SUB\\*.TXT\n"
    "20 3 1 ";

// A second run of the shell on the same drives, data directory and resident block: the
// restart after a program run, or a new launcher (restarted set back to 0 first).
struct NextShell {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    Dos dos;
    Shell shell;
    BoxAnswers boxAnswers;
    std::vector<std::string>& problems = boxAnswers.problems;  // each answered with Enter
    NextShell(const std::vector<DriveMapEntry>& map, ResidentBlock* block, const std::string& dataDir)
        : dos(map), shell(m, kit, dos, block) {
        dos.selectDrive(2);
        shell.dataDir = dataDir;
        hb.onWait = [this](uint32_t now, const Screen& sc) { boxAnswers.watch(hb, kit, now, sc); };
    }
    void start() {
        hb.starvationNote = "next shell";
        startShell(shell);
    }
};

class DesktopFileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("SUB");
        cdrive.write("SUB/NOTE.TXT", "n");
        cdrive.write("A.TXT", "a");
        cdrive.write("README", "r");
        answerProblemBoxes();
    }
    std::vector<DriveMapEntry> driveMap() const { return {DriveMapEntry{'C', cdrive.path, false}}; }
    std::string dsk() const { return data.path + "/VARDECK.DSK"; }
    std::string tmp() const { return data.path + "/VARDECK.TMP"; }
    void startWith(const std::string& file) {
        data.write("VARDECK.DSK", file);
        start();
    }
    std::unique_ptr<NextShell> restart(int restarted) {
        block->restarted = static_cast<int16_t>(restarted);
        auto next = std::make_unique<NextShell>(driveMap(), block, data.path);
        return next;
    }
    void press(uint16_t key) { keyDispatch(*shell, key); }
    // A box whose row 10 shows `text` is answered with `key` (counted); problem boxes
    // are still answered with Enter.
    void answerBox(const std::string& text, uint16_t key, int& count) {
        hb.onWait = [this, text, key, &count, problemBoxes = hb.onWait](uint32_t now, const Screen& sc) {
            if (sc.rowText(10).find(text) == std::string::npos) return problemBoxes(now, sc);
            if (now <= answeredAt_) return;
            ++count;
            answeredAt_ = now + 1;
            hb.key(answeredAt_, key);
        };
    }
    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    uint32_t answeredAt_ = 0;
    void addRelation(const char* e1, const char* e2, const char* name, const char* path, int pause) {
        shell->desk.relations.push_back(std::make_unique<Relation>(Relation{e1, e2, name, path, static_cast<int16_t>(pause)}));
        shell->desk.relationCount = static_cast<int16_t>(shell->desk.relations.size());
    }
};

// Every registered object has its kit window, the lists agree with their counts, and
// nothing lies outside the desktop's rows 1-24.
void expectConsistent(Shell& s) {
    const Desktop& d = s.desk;
    EXPECT_EQ(d.driveIconCount, static_cast<int>(d.driveIcons.size()));
    EXPECT_EQ(d.desktopIconCount, static_cast<int>(d.desktopIcons.size()));
    EXPECT_EQ(d.relationCount, static_cast<int>(d.relations.size()));
    EXPECT_EQ(d.dirWindowCount, static_cast<int>(d.dirWindows.size()));
    int windows = 0;
    for (const auto& e : d.windowList) {
        Kit::Rect r;
        ASSERT_EQ(s.kit.rectOf(e->handle, r), 1) << "kind " << e->kind;
        EXPECT_TRUE(r.top >= 1 && r.left >= 0 && r.bottom <= 24 && r.right <= 79)
            << r.top << "," << r.left << "-" << r.bottom << "," << r.right;
        if (e->kind == kindDirWindow) {
            ++windows;
            ASSERT_LT(e->index, d.dirWindowCount);
            EXPECT_EQ(d.dirWindows[e->index]->handle, e->handle);
        }
        if (e->kind == kindDesktopIcon) {
            ASSERT_LT(e->index, d.desktopIconCount);
            EXPECT_EQ(d.desktopIcons[e->index]->handle, e->handle);
        }
    }
    EXPECT_EQ(windows, d.dirWindowCount);
}

TEST_F(DesktopFileTest, HandWrittenFileLoadsAndSavesBackByteForByte) {
    startWith(kHandWritten);
    ASSERT_TRUE(problems.empty()) << problems[0];
    const Desktop& d = shell->desk;
    EXPECT_EQ(d.desktopLoaded, 1);
    EXPECT_EQ(block->restarted, 1);
    EXPECT_TRUE(exists(dsk()));  // the saved desktop stays on disk
    EXPECT_EQ(block->pauseAfterRun, 1);
    ASSERT_EQ(d.driveIcons.size(), 2u);
    EXPECT_EQ(d.driveIcons[0]->letter, 'A');
    EXPECT_EQ(d.driveIcons[1]->left, 14);
    EXPECT_EQ(d.driveIcons[1]->right, 19);
    EXPECT_EQ(d.driveIcons[1]->bottom, 24);
    ASSERT_EQ(d.desktopIcons.size(), 1u);
    const DesktopIcon& icon = *d.desktopIcons[0];
    EXPECT_EQ(icon.label, "README");
    EXPECT_EQ(icon.runFile, "A.TXT");
    EXPECT_EQ(icon.iconPath, "C:\\*.*");
    EXPECT_EQ(icon.pause, 1);
    EXPECT_EQ(text(20, 40, 14), "    README    ");
    ASSERT_EQ(d.relations.size(), 2u);
    EXPECT_EQ(d.relations[1]->extension1, ".BAK");
    EXPECT_EQ(d.relations[1]->extension2, "");
    EXPECT_EQ(d.relations[0]->programPath, "C:\\EDIT\\*.*");
    ASSERT_EQ(d.dirWindows.size(), 2u);
    const DirWindow& second = *d.dirWindows[1];
    EXPECT_EQ(second.path, "C:\\SUB\\*.TXT");
    EXPECT_EQ(second.entryCount, 3);  // ".", "..", NOTE.TXT
    EXPECT_EQ(second.sortOrder, 2);
    EXPECT_EQ(second.multiColumn, 0);
    EXPECT_EQ(second.dirColor, shell->cfg.defaultDirColor);
    // The window at the saved position is the active one, with its double border.
    EXPECT_EQ(kit.active(), second.handle);
    EXPECT_EQ(second.active, 1);
    EXPECT_EQ(d.dirWindows[0]->active, 0);
    EXPECT_EQ(kit.borderOf(second.handle), kBorderDouble);
    EXPECT_EQ(kit.borderOf(d.dirWindows[0]->handle), kBorderSingle);
    expectConsistent(*shell);

    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), kHandWritten);
}

TEST_F(DesktopFileTest, F7SavesTheDesktopAndANewLauncherRestoresIt) {
    start();
    Desktop& d = shell->desk;
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    // The second window: into SUB, sizes shown, sorted by date.
    DirWindow& second = *d.dirWindows[1];
    int sub = -1;
    for (int i = 0; i < second.entryCount; ++i)
        if (std::strcmp(second.entries[i].name, "SUB") == 0) sub = i;
    ASSERT_GE(sub, 0);
    enterDirectory(*shell, 1, sub);
    press(0x1F00);  // Alt-S
    press(0x3C00);  // F2
    ASSERT_EQ(second.viewType, 3);
    ASSERT_EQ(second.path, "C:\\SUB\\*.*");
    // A file icon from the first window.
    activate(d.dirWindows[0]->handle);
    m.setPointer(10, 50);
    makeFileIcon(*shell, 0, 2);
    addRelation(".TXT", ".DOC", "EDIT.COM", "C:\\EDIT\\*.*", 1);
    addRelation(".BAK", "", "VIEW.EXE", "C:\\*.*", 0);
    block->pauseAfterRun = 1;
    activate(d.dirWindows[0]->handle);  // the first window active, not the last opened
    press(0x4100);
    ASSERT_TRUE(problems.empty()) << problems[0];
    const std::string saved = slurp(dsk());
    EXPECT_EQ(modeOf(dsk()), 0600u);
    EXPECT_EQ(d.activeLeft, d.dirWindows[0]->left);
    EXPECT_EQ(d.activeTop, d.dirWindows[0]->top);
    // The window lines: seven numbers, the path.
    EXPECT_NE(saved.find("\n7 5 12 27 1 2 3 C:\\SUB\\*.*\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("2 .TXT\n.DOC\nEDIT.COM\nC:\\EDIT\\*.*\n1 .BAK\n\nVIEW.EXE\nC:\\*.*\n0 2 "), std::string::npos)
        << saved;
    EXPECT_EQ(saved.substr(saved.size() - 7), "\n6 5 1 ");

    block->pauseAfterRun = 0;
    auto next = restart(0);
    next->start();
    const Desktop& n = next->shell.desk;
    ASSERT_EQ(n.dirWindows.size(), 2u);
    ASSERT_EQ(n.desktopIcons.size(), 1u);
    ASSERT_EQ(n.relations.size(), 2u);
    EXPECT_EQ(n.desktopIcons[0]->label, d.desktopIcons[0]->label);
    EXPECT_EQ(n.desktopIcons[0]->top, 10);
    EXPECT_EQ(n.dirWindows[1]->path, "C:\\SUB\\*.*");
    EXPECT_EQ(n.dirWindows[1]->entryCount, 3);
    EXPECT_EQ(block->pauseAfterRun, 1);
    EXPECT_EQ(next->kit.active(), n.dirWindows[0]->handle);
    Kit::Rect r;
    ASSERT_EQ(next->kit.rectOf(n.dirWindows[1]->handle, r), 1);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right, 7 + 27 + 1);
    expectConsistent(next->shell);
    // Every saved field came back: the next save writes the same text.
    EXPECT_EQ(saveDesktop(next->shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), saved);
}

// The overlay run's round trip: the temporary desktop is read by the restarted shell and
// deleted; it restores the user's own pause option, whatever the run set meanwhile.
TEST_F(DesktopFileTest, TemporaryDesktopCarriesTheRestartAndIsDeleted) {
    for (int userPause : {1, 0}) {
        SCOPED_TRACE(userPause);
        data.write("VARDECK.DSK", kHandWritten);
        block->pauseAfterRun = 0;
        auto before = restart(0);
        before->start();
        block->pauseAfterRun = static_cast<int16_t>(userPause);
        EXPECT_EQ(saveDesktop(before->shell, DesktopFile::temporary), 1);
        EXPECT_EQ(modeOf(tmp()), 0600u);
        std::remove(dsk().c_str());  // only the temporary desktop can supply the next one
        const int runPause = 1 - userPause;  // the run's own setting
        block->pauseAfterRun = static_cast<int16_t>(runPause);

        auto next = restart(1);
        if (runPause) next->hb.key(5, 0x1C0D);  // the pause prompt waits for a key
        next->start();
        EXPECT_EQ(!next->hb.programText.empty(), runPause == 1);
        EXPECT_FALSE(exists(tmp()));
        EXPECT_EQ(block->restarted, 1);
        EXPECT_EQ(block->pauseAfterRun, userPause);
        EXPECT_EQ(next->shell.desk.dirWindows.size(), 2u);
        EXPECT_EQ(next->shell.desk.relations.size(), 2u);
        EXPECT_EQ(next->shell.desk.desktopIcons.size(), 1u);
        expectConsistent(next->shell);
    }
}

// The long-name view travels in a window's multiColumn number: 2 and 3 stand for 0 and 1
// in that view, so a window in the 8.3 view is written as always (the test above). It
// comes back after a restart, and the file is written back byte for byte.
TEST_F(DesktopFileTest, TheLongNameViewComesBackWithItsWindow) {
    cdrive.write("SUB/A long name.txt", "l");
    std::string file = kHandWritten;
    const std::string eightThree = "2 6 5 12 27 1 1 0 C:\\*.*\n20 3 10 30 0 2 1 C:\\SUB\\*.TXT\n";
    const std::string longView = "2 6 5 12 27 3 1 0 C:\\*.*\n20 3 10 30 2 2 1 C:\\SUB\\*.TXT\n";
    file.replace(file.find(eightThree), eightThree.size(), longView);
    data.write("VARDECK.DSK", file);
    auto before = restart(0);
    before->start();
    ASSERT_TRUE(before->problems.empty());
    const auto& wins = before->shell.desk.dirWindows;
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_TRUE(wins[0]->longNames && wins[1]->longNames);
    EXPECT_EQ(wins[0]->multiColumn, 1);
    EXPECT_EQ(wins[1]->multiColumn, 0);
    EXPECT_EQ(wins[1]->entryCount, 4);  // ".", "..", NOTE.TXT and the long name
    EXPECT_EQ(saveDesktop(before->shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), file);

    block->pauseAfterRun = 0;  // the run's own setting: no pause prompt
    auto next = restart(1);
    next->start();
    ASSERT_EQ(next->shell.desk.dirWindows.size(), 2u);
    EXPECT_TRUE(next->shell.desk.dirWindows[1]->longNames);
    EXPECT_EQ(next->shell.desk.dirWindows[1]->multiColumn, 0);
    // Back in the 8.3 view, the window is written as before.
    next->kit.activate(next->shell.desk.dirWindows[0]->handle);
    toggleLongNames(next->shell, 0);
    toggleLongNames(next->shell, 1);
    EXPECT_EQ(saveDesktop(next->shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), kHandWritten);
}

TEST_F(DesktopFileTest, TheRestartedShellReadsOnlyTheTemporaryDesktop) {
    data.write("VARDECK.DSK", kHandWritten);
    block->restarted = 1;
    block->startDrive = 2;
    start();
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(shell->desk.desktopLoaded, 0);
    EXPECT_TRUE(shell->desk.dirWindows.empty());
    EXPECT_EQ(shell->desk.driveIcons.size(), 1u);  // the default C: icon
    EXPECT_TRUE(exists(dsk()));
}

TEST_F(DesktopFileTest, OnlyTheDataDirectoryIsSearched) {
    // Files of that name in the working directory or along PATH supply nothing.
    cdrive.write("VARDECK.DSK", kHandWritten);
    cdrive.mkdir("BIN");
    cdrive.write("BIN/VARDECK.DSK", kHandWritten);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (cdrive.path + "/BIN:" + path).c_str(), 1);
    start();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(shell->desk.desktopLoaded, 0);
    EXPECT_TRUE(shell->desk.dirWindows.empty());
    EXPECT_EQ(block->restarted, 1);
}

TEST_F(DesktopFileTest, SaveMakesAMissingDataDirectoryPrivate) {
    start();
    shell->dataDir = data.path + "/config/vardeck";
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::saved), 1);
    EXPECT_EQ(modeOf(shell->dataDir), 0700u);
    EXPECT_EQ(modeOf(shell->dataDir + "/VARDECK.DSK"), 0600u);
    EXPECT_EQ(namesIn(shell->dataDir), std::vector<std::string>{"VARDECK.DSK"});
}

TEST_F(DesktopFileTest, ADataDirectoryThatCannotBeMadeCancelsTheSave) {
    start();
    data.write("plain", "x");
    shell->dataDir = data.path + "/plain/vardeck";
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::saved), 0);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not create or overwrite desktop save file - Cancelling"});
}

// Another user's id: root (which the tests run as) can give files to it.
constexpr uid_t kOtherUser = 4321;

// A desktop file someone else could have written is not loaded (its relations would run
// their programs as this user), nor deleted when it is theirs or in their reach.
TEST_F(DesktopFileTest, ADesktopFileAnotherUserCouldHaveWrittenIsNotLoaded) {
    ASSERT_EQ(::geteuid(), 0u) << "giving files to another user needs root";
    data.write("VARDECK.DSK", kHandWritten);
    ASSERT_EQ(::chown(dsk().c_str(), kOtherUser, kOtherUser), 0);
    start();
    EXPECT_EQ(problems, std::vector<std::string>{"VARDECK.DSK belongs to another user - Not loaded"});
    EXPECT_EQ(shell->desk.desktopLoaded, 0);
    EXPECT_TRUE(shell->desk.relations.empty());
    EXPECT_TRUE(shell->desk.dirWindows.empty());
    EXPECT_EQ(shell->desk.driveIcons.size(), 1u);  // the default C: icon
    EXPECT_EQ(block->restarted, 1);
    EXPECT_TRUE(exists(dsk()));

    data.write("VARDECK.TMP", kHandWritten);
    ASSERT_EQ(::chmod(data.path.c_str(), 0777), 0);
    auto next = restart(1);
    next->start();
    EXPECT_EQ(next->problems, (std::vector<std::string>{
                                  "Other users can change the directory of VARDECK.CFG - Using defaults...",
                                  "Other users can change the directory of VARDECK.TMP - Not loaded"}));
    EXPECT_TRUE(next->shell.desk.relations.empty());
    EXPECT_TRUE(exists(tmp()));
    EXPECT_EQ(slurp(tmp()), kHandWritten);
}

// The desktop is not saved where the next start would refuse it; a link at its name is
// replaced by the file, never written through.
TEST_F(DesktopFileTest, SavesOnlyWhereNoOtherUserCanChangeTheFile) {
    start();
    ASSERT_EQ(::chmod(data.path.c_str(), 0777), 0);
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::saved), 0);
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 0);
    EXPECT_EQ(problems, (std::vector<std::string>{"Other users can change the directory of VARDECK.DSK - Cancelling",
                                                  "Other users can change the directory of VARDECK.TMP - Cancelling"}));
    EXPECT_EQ(namesIn(data.path), std::vector<std::string>{"VARDECK.CFG"});

    ASSERT_EQ(::chmod(data.path.c_str(), 0700), 0);
    const std::string victim = cdrive.write("VICTIM.TXT", "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), dsk().c_str()), 0);
    int asked = 0;
    answerBox("File exists, overwrite?", 0x1559, asked);  // Y
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::saved), 1);
    EXPECT_EQ(asked, 1);
    struct stat st;
    ASSERT_EQ(::lstat(dsk().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(victim), "keep me");
}

// A save that cannot complete leaves the old file exactly as it was and no stray file.
TEST_F(DesktopFileTest, AFullDiskKeepsTheSavedDesktop) {
    startWith(kHandWritten);
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);  // something new to save
    const std::string before = slurp(dsk());
    // The file size limit makes every write past 16 bytes fail as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int saved = saveDesktop(*shell, DesktopFile::temporary);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not create or overwrite desktop save file - Cancelling"});
    EXPECT_EQ(slurp(dsk()), before);
    EXPECT_EQ(namesIn(data.path), (std::vector<std::string>{"VARDECK.CFG", "VARDECK.DSK"}));
}

TEST_F(DesktopFileTest, ARenameThatFailsLeavesNoStrayFile) {
    start();
    // A non-empty directory in the file's place: neither deleted nor replaced.
    data.mkdir("VARDECK.TMP");
    data.write("VARDECK.TMP/keep", "k");
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 0);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not create or overwrite desktop save file - Cancelling"});
    EXPECT_EQ(namesIn(data.path), (std::vector<std::string>{"VARDECK.CFG", "VARDECK.TMP"}));
    EXPECT_EQ(slurp(data.path + "/VARDECK.TMP/keep"), "k");
}

// A window on a drive without its disk: the windows after it, the active position and
// the pause option are not restored.
TEST_F(DesktopFileTest, PartialLoadAtAMissingDrive) {
    data.write("VARDECK.DSK",
               "61 22 1 5 22 67 0 0 3 6 5 12 27 1 1 0 C:\\*.*\n7 5 12 27 1 1 0 A:\\*.*\n"
               "8 5 12 27 1 1 0 C:\\SUB\\*.*\n8 5 1 ");
    // The critical-error box for the empty drive is answered with Cancel.
    int errors = 0;
    answerBox("E R R O R", 0x2E43, errors);
    start({{'A', "", true}, {'C', cdrive.path, false}});
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not locate requested drive"});
    ASSERT_EQ(shell->desk.dirWindows.size(), 1u);
    EXPECT_EQ(shell->desk.dirWindows[0]->path, "C:\\*.*");
    EXPECT_EQ(shell->desk.activeLeft, -1);
    EXPECT_EQ(block->pauseAfterRun, 0);
    EXPECT_EQ(kit.active(), shell->desk.delIcon.handle);
    expectConsistent(*shell);
}

// The saved active position names the object under it, at any of its cells; one on no
// object leaves the first object, the DEL icon, active, and the desktop drawn as usual.
TEST_F(DesktopFileTest, TheActivePositionNamesAnObjectOrLeavesTheDelIcon) {
    enum Object { kDel, kDrive, kIcon, kWindow };
    const struct {
        int col, row;
        Object active;
    } cases[] = {{50, 10, kDel}, {7, 23, kDrive}, {45, 20, kIcon}, {10, 8, kWindow}, {79, 24, kDel}, {63, 23, kDel}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.col) + "," + std::to_string(c.row);
        data.write("VARDECK.DSK", "61 22 1 5 22 67 1 40 20 README\nA.TXT\nC:\\*.*\n0 0 1 6 5 12 27 1 1 0 C:\\*.*\n" +
                                      std::to_string(c.col) + " " + std::to_string(c.row) + " 0 ");
        auto next = restart(0);
        next->start();
        const Desktop& d = next->shell.desk;
        ASSERT_EQ(d.dirWindows.size(), 1u) << where;
        ASSERT_EQ(d.desktopIcons.size(), 1u) << where;
        const WinHandle expected[] = {d.delIcon.handle, d.driveIcons[0]->handle, d.desktopIcons[0]->handle,
                                      d.dirWindows[0]->handle};
        EXPECT_EQ(next->kit.active(), expected[c.active]) << where;
        EXPECT_TRUE(next->problems.empty()) << where;
        for (int row = 0; row < kRows; ++row)
            EXPECT_EQ(next->m.screen.rowText(row).find("Error"), std::string::npos) << where << " row " << row;
        EXPECT_EQ(next->m.screen.rowText(23, 7, 2), "C:") << where;
        EXPECT_EQ(next->m.screen.rowText(20, 40, 14), "    README    ") << where;
    }
}

TEST_F(DesktopFileTest, NoDriveIconsSaveAndRestoreAsNone) {
    startWith("61 22 0 0 0 0 -1 -1 0 ");
    EXPECT_TRUE(shell->desk.driveIcons.empty());
    EXPECT_EQ(kit.active(), shell->desk.delIcon.handle);
    // The DEL icon is active and is written as the active position.
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), "61 22 0 0 0 0 61 22 0 ");
    // Nothing active and no drive icon to fall back on: -1 -1.
    shell->desk.activeLeft = shell->desk.activeTop = -1;
    kit.activate(shell->core.desktopHandle);
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), "61 22 0 0 0 0 -1 -1 0 ");
    // With nothing active the last drive icon stands in.
    shell->desk.driveIcons.push_back(std::make_unique<DriveIcon>());
    shell->desk.driveIcons.back()->left = 23;
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(slurp(tmp()), "61 22 1 23 22 67 0 0 0 23 22 0 ");
}

TEST_F(DesktopFileTest, SavingOverASavedDesktopAsksFirst) {
    start();
    int asked = 0;
    answerBox("File exists, overwrite?", 0x314E, asked);  // N
    press(0x4100);
    EXPECT_EQ(asked, 0);
    const std::string first = slurp(dsk());
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    press(0x4100);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(slurp(dsk()), first);  // "No" keeps the old file
    answerBox("File exists, overwrite?", 0x1559, asked);  // Y
    press(0x4100);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(slurp(dsk()), first);
    EXPECT_NE(slurp(dsk()).find("C:\\*.*\n"), std::string::npos);
    // The temporary desktop never asks.
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(problems.empty());
}

TEST_F(DesktopFileTest, F7FromTheOptionsMenu) {
    start();
    uint32_t t = hb.ticks() + 5;
    for (auto [row, col] : {std::pair{0, 30}, {2, 30}, {8, 40}}) hb.move(t += 6, row, col);
    hb.press(t += 6, 8, 40);
    hb.release(t + 3, 8, 40);
    hb.move(t += 9, 15, 40);
    run();
    // The default desktop: the C: icon, the DEL icon active.
    EXPECT_EQ(slurp(dsk()), "61 22 1 5 22 67 0 0 0 61 22 0 ");
}

// Damaged and hostile files: what loads, what is shown, and never an object off the
// desktop or a crash. The head of each case is "DEL icon, drive icons C:".
struct Hostile {
    const char* name;
    std::string file;
    int driveIcons, desktopIcons, relations, windows;
    std::vector<std::string> messages;
    int16_t pause = 0;
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

const std::string kHead = "61 22 1 5 22 67 ";

const Hostile kHostile[] = {
    {"empty", "", 1, 0, 0, 0, {}},
    {"words", "hello world", 1, 0, 0, 0, {}},
    {"DEL icon off the screen", "78 22 1 5 22 67 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"DEL icon on the menu bar", "61 0 0 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"negative drive count", "61 22 -1 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"drive count beyond the file", "61 22 30000 5 22 67 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"number beyond 16 bits", "61 22 1 5 22 99999 0 0 0 -1 -1 1 ", 0, 0, 0, 0, {}},
    {"drive letter not a letter", "61 22 2 5 22 67 14 22 33 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"drive icon past the right edge", "61 22 2 5 22 67 75 22 68 0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"drive icon below the screen", "61 22 1 5 23 67 0 0 0 -1 -1 1 ", 0, 0, 0, 0, {}},
    {"negative icon count", kHead + "-3 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"icon count beyond the file", kHead + "999 40 3 A\nB\nC:\\*.*\n0 ", 1, 0, 0, 0, {}},
    {"icon past the right edge", kHead + "2 10 3 A\nB\nC:\\*.*\n0 70 3 A\nB\nC:\\*.*\n0 0 0 -1 -1 1 ", 1, 1, 0, 0, {}},
    {"icon on the menu bar", kHead + "1 10 0 A\nB\nC:\\*.*\n0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    // A 20-character label is cut to 15 and its rest taken as the run file: every later
    // item shifts, and the pause number meets a path.
    {"overlong label", kHead + "1 10 3 ABCDEFGHIJKLMNOPQRST\nB\nC:\\*.*\n0 0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"file ends inside an icon", kHead + "2 10 3 A\nB\nC:\\*.*\n0 10 4 A\nB", 1, 1, 0, 0, {}},
    {"negative relation count", kHead + "0 -1 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"relation count beyond the file", kHead + "0 5000 .TXT\n\nA.COM\nC:\\*.*\n0 ", 1, 0, 0, 0, {}},
    {"overlong extension", kHead + "0 1 .TEXTS\n\nA.COM\nC:\\*.*\n0 0 -1 -1 1 ", 1, 0, 0, 0, {}},
    {"relation pause unreadable", kHead + "0 2 .TXT\n\nA.COM\nC:\\*.*\n1 .DOC\n\nB.COM\nC:\\*.*\nx", 1, 0, 1, 0, {}},
    {"window count beyond the file", kHead + "0 0 900 6 5 12 27 1 1 0 C:\\*.*\n", 1, 0, 0, 0, {}},
    {"window on the menu bar", kHead + "0 0 1 6 0 12 27 1 1 0 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"window below the screen", kHead + "0 0 1 6 5 19 27 1 1 0 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"window past the right edge", kHead + "0 0 1 60 5 12 27 1 1 0 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"window without interior", kHead + "0 0 1 6 5 0 27 1 1 0 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"unknown sort order", kHead + "0 0 1 6 5 12 27 1 9 0 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"unknown view", kHead + "0 0 1 6 5 12 27 1 1 2 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 0, {}},
    {"window path without a drive", kHead + "0 0 1 6 5 12 27 1 1 0 \\*.*\n-1 -1 1 ", 1, 0, 0, 0,
     {"Could not locate requested drive"}},
    {"window on a drive that is not there", kHead + "0 0 1 6 5 12 27 1 1 0 Q:\\*.*\n-1 -1 1 ", 1, 0, 0, 0,
     {"Could not locate requested drive"}},
    {"window on a directory that is not there", kHead + "0 0 1 6 5 12 27 1 1 0 C:\\GONE\\*.*\n-1 -1 1 ", 1, 0, 0,
     0, {"Could not locate requested drive"}},
    {"narrow window", kHead + "0 0 1 6 5 1 1 1 1 4 C:\\*.*\n-1 -1 1 ", 1, 0, 0, 1, {}, 1},
    // The path is cut to 79 characters; the rest of its line stops the load after it.
    {"overlong window path", kHead + "0 0 1 6 5 12 27 1 1 0 C:\\*." + std::string(90, 'A') + "\n-1 -1 1 ", 1, 0, 0, 1,
     {}},
    {"active position off the screen", kHead + "0 0 0 300 300 1 ", 1, 0, 0, 0, {}, 1},
    {"line ends as CR LF", kHead + "1 10 3 A\r\nB\r\nC:\\*.*\r\n0 1 .TXT\r\n\r\nA.COM\r\nC:\\*.*\r\n0 0 -1 -1 1 ", 1, 1, 1,
     0, {}, 1},
    {"NUL in a label", kHead + "1 10 3 A" + std::string(1, '\0') + "Z\nB\nC:\\*.*\n0 0 0 -1 -1 1 ", 1, 1, 0, 0, {}, 1},
};

class HostileDesktopTest : public DesktopFileTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileDesktopTest, LoadsWhatItCan) {
    const Hostile& c = GetParam();
    startWith(c.file);
    EXPECT_EQ(problems, c.messages);
    const Desktop& d = shell->desk;
    EXPECT_EQ(d.driveIcons.size(), static_cast<size_t>(c.driveIcons));
    EXPECT_EQ(d.desktopIcons.size(), static_cast<size_t>(c.desktopIcons));
    EXPECT_EQ(d.relations.size(), static_cast<size_t>(c.relations));
    EXPECT_EQ(d.dirWindows.size(), static_cast<size_t>(c.windows));
    EXPECT_EQ(block->pauseAfterRun, c.pause);
    EXPECT_TRUE(d.activeLeft == -1 || (d.activeTop >= 1 && d.activeTop <= 24 && d.activeLeft <= 79));
    EXPECT_NE(kit.active(), 0);
    for (const auto& icon : d.desktopIcons) {
        EXPECT_LE(icon->label.size(), 15u);
        EXPECT_EQ(icon->label.find('\0'), std::string::npos);
    }
    for (const auto& w : d.dirWindows) EXPECT_LE(w->path.size(), 79u);
    expectConsistent(*shell);
    // The shell goes on working: a few passes of the main loop and a save.
    mainLoopPass(*shell);
    EXPECT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDesktopTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& p) {
                             std::string n;
                             for (char ch : std::string(p.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST_F(DesktopFileTest, AFileThatCannotBeReadIsReportedAndATemporaryOneDeleted) {
    // A FIFO never holds up the start; a directory cannot be read as a file.
    ASSERT_EQ(::mkfifo(tmp().c_str(), 0600), 0);
    block->restarted = 1;
    block->startDrive = 2;
    start();
    EXPECT_EQ(problems, std::vector<std::string>{"Found but could not open saved desktop - Suggest re-saving desktop"});
    EXPECT_FALSE(exists(tmp()));
    EXPECT_EQ(shell->desk.driveIcons.size(), 1u);

    problems.clear();
    data.mkdir("VARDECK.DSK");
    auto next = restart(0);
    next->start();
    EXPECT_EQ(next->problems, std::vector<std::string>{"Found but could not open saved desktop - Suggest re-saving desktop"});
    EXPECT_TRUE(exists(dsk()));
    EXPECT_EQ(block->restarted, 1);
    EXPECT_EQ(next->shell.desk.driveIcons.size(), 1u);
}

// Out of memory at each allocation of a full desktop's load: the load stops with a
// consistent desktop and one of its messages, or the shell ends for good where the
// drive icons cannot be had.
TEST_F(DesktopFileTest, OutOfMemoryAtEachStepOfTheLoad) {
    const std::set<std::string> allowed = {
        "Not EVEN enough RAM to open all the drive icons!! About to exit...",
        "Not enough RAM to load icon info - Saved desktop partially loaded",
        "Not enough RAM to load relation info - Saved desktop partially loaded",
        "Not enough RAM to load all relations - Saved desktop partially loaded",
        "No available RAM, man!  Buy RAM or buy SPAM.",
        "No available RAM, man! <---> !nam ,MAR elbaliava oN",
        "Not enough RAM to load file window - Saved desktop partially loaded",
        "No available RAM, man!  Hang loose.",
        "No RAM left, bud.",
    };
    data.write("VARDECK.DSK", kHandWritten);
    // The allocations of a start-up without failures.
    block->startDrive = 2;
    uint64_t total = 0;
    {
        auto probe = restart(0);
        loadDesktop(probe->shell);
        total = probe->m.alloc.requests;
    }
    ASSERT_GT(total, 0u);
    for (uint64_t n = 1; n <= total; ++n) {
        block->restarted = 0;
        block->quit = 0;
        int code = exitCodeOf([&] {
            auto next = restart(0);
            next->m.alloc.failNth(n);
            loadDesktop(next->shell);
            for (const auto& p : next->problems) EXPECT_TRUE(allowed.count(p)) << p;
            expectConsistent(next->shell);
            _exit(::testing::Test::HasFailure() ? 2 : 5);
        });
        // 5: loaded as far as it could; 0: ended for good through the fatal path.
        ASSERT_TRUE(code == 5 || (code == 0 && block->quit == 1)) << "failing allocation " << n << ": " << code;
    }
}

TEST(FindRelation, FirstMatchInListOrder) {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    Dos dos({});
    Shell s(m, kit, dos, nullptr);
    auto add = [&s](const char* e1, const char* e2) {
        s.desk.relations.push_back(std::make_unique<Relation>(Relation{e1, e2, "P.COM", "C:\\*.*", 0}));
    };
    add(".TXT", ".DOC");
    add(".DOC", ".TXT");
    add("", ".WRI");
    add(".", ".");
    struct { const char* ext; int want; } cases[] = {
        {".TXT", 0}, {".DOC", 0}, {".WRI", 2}, {"", 2}, {".", 3}, {".txt", -1}, {"TXT", -1}, {".EXE", -1},
    };
    for (auto c : cases) EXPECT_EQ(findRelation(s, c.ext), c.want) << c.ext;
}

} // namespace
} // namespace vd::test
