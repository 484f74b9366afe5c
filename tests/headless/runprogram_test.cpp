// Running programs and documents: what counts as a program, the command tail each
// caller builds, the preparation of drive and directory with its messages, the pause
// rules, PROMPT, and both run modes with a stand-in command interpreter.
#include "support/shell_fixture.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/process.h"
#include "support/fork_run.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/programkind.h"
#include "shell/programs/relations.h"
#include "shell/programs/runprogram.h"

namespace vd::test {
namespace {

const char* kPausePrompt = "Hit a key or mouse button to return to Vardeck";

// Gives the resolved form of a path, because getcwd reports a directory with symbolic links
// followed and the expected paths have to match that. A path that cannot be resolved comes back
// unchanged, so a failed comparison still shows which path was meant.
std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? buf : p;
}

// A file that cannot be opened reads as an empty string, so a missing output file shows up as a
// failed comparison.
std::string readFile(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// True for anything stat can reach, directories included; links are followed.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// What the shell handed to the command interpreter, and how things stood at that moment.
struct Start {
    // True when the shell asked for its own process to be replaced (overlay mode), false when it
    // waits for the program.
    bool inPlace = false;
    std::string host;
    std::vector<std::string> argv;
    std::string cwd;
    std::string prompt;
    // The block's pause flag at the moment of the start. It can differ from the user's option,
    // since an icon or a relation may override it for one run.
    int16_t pause = 0;
    bool tmpDesktop = false;
    bool handOverNoted = false;
    bool blankScreen = false;
    // Rebuilds the command tail from the two arguments after argv[0]: "/c" and "WP.EXE  " give "
    // /c WP.EXE  ", trailing blanks kept. Any other number of arguments gives "?", which matches
    // none of the expected tails.
    std::string tail() const { return argv.size() == 3 ? " " + argv[1] + " " + argv[2] : "?"; }
};

// Restores an environment variable when the test ends.
struct EnvGuard {
    std::string name;
    // Tells a variable that was unset from one that was set but empty; the two are restored
    // differently.
    bool had;
    std::string value;
    explicit EnvGuard(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        value = v ? v : "";
    }
    ~EnvGuard() {
        if (had) ::setenv(name.c_str(), value.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

class RunTest : public ShellTest {
protected:
    // As members these are built before SetUp runs and destroyed after TearDown, so they hold the
    // values from before SetUp replaces COMSPEC and put them back last.
    EnvGuard comspec{"COMSPEC"}, prompt{"PROMPT"};
    TempDir ddrive;
    std::vector<Start> starts;
    int startResult = 0;
    // Plays the program's own actions. It is called after the state has been recorded, so what it
    // changes does not show in that Start.
    std::function<void()> duringRun;

    void SetUp() override {
        ShellTest::SetUp();
        ::setenv("COMSPEC", "/stand-in/varcmd", 1);
        for (const char* d : {"docs", "edit", "old", "prog"}) cdrive.mkdir(d);
        cdrive.write("wp.exe", "MZ");
        cdrive.write("a.txt", "a");
        cdrive.write("b.txt", "b");
        cdrive.write("docs/readme.txt", "text");
        // Starts with "#!" just as the script below does, so the missing execute permission is the
        // one thing that makes it a document.
        cdrive.write("docs/notes", "#!/bin/sh\n");               // not executable: a document
        executable("docs/script", "#!/bin/sh\necho hi\n");
        // The literal is split after \x7f because the E that follows is a hex digit and would
        // otherwise be read as part of the escape.
        executable("docs/tool", std::string("\x7f" "ELF\x02\x01\x01", 7));
        // Has the permission but neither "#!" nor an ELF header, so the execute permission alone
        // is shown not to make a program.
        executable("docs/plain.sh", "echo no interpreter line\n");
        cdrive.write("docs/wp.exe", "MZ");
        // Exists on the disk, so when the command "wl.exe" is refused the cause is its lower-case
        // spelling and not a missing file.
        cdrive.write("docs/wl.exe", "MZ");
        start({{'C', cdrive.path, false}, {'D', ddrive.path, false}});
        // Stands in for the real start: it records what the shell passed and the state around it,
        // then returns startResult. Tests that need a real process set startProgram to nullptr.
        shell->startProgram = [this](bool inPlace, const std::string& host, const std::vector<std::string>& argv) {
            Start st;
            st.inPlace = inPlace;
            st.host = host;
            st.argv = argv;
            char buf[PATH_MAX];
            // The host directory of the process itself, which a real child would inherit, rather
            // than the shell's idea of the DOS directory.
            st.cwd = ::getcwd(buf, sizeof buf) ? buf : "";
            st.prompt = dos->getEnv("PROMPT");
            st.pause = block->pauseAfterRun;
            // Has to be looked up now: after a failed start the shell deletes this file again, so
            // a check once runProgram has returned would miss it.
            st.tmpDesktop = exists(data.path + "/VARDECK.TMP");
            st.handOverNoted = block->startPath[kHandOverByte] != 0;
            st.blankScreen = true;
            // One cell that is not a blank in attribute 0x07 is enough to clear the flag, so
            // leftover colour counts as well as leftover text.
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    if (m.screen.at(r, c).ch != ' ' || m.screen.at(r, c).attr != 0x07) st.blankScreen = false;
            starts.push_back(st);
            if (duringRun) duringRun();
            return startResult;
        };
        // Wait mode, the setting for most of these tests; the overlay tests set 0 themselves.
        shell->cfg.runMode = 1;
        answerProblemBoxes();
        t = hb.ticks() + 5;
    }

    // Reading the current directory of the drive rooted at `root` fails.
    void failCurdir(const std::string& root) {
        // The root is captured by value because the hook outlives this call. Returning 0 lets an
        // operation go on as usual, so other operations and other drives are unaffected until the
        // hook is replaced or cleared.
        dos->setFaultHook([root](const char* op, const std::string& path) {
            return std::strcmp(op, "curdir") == 0 && path == root ? EIO : 0;
        });
    }
    // The process's directory follows the drives into the temporary directories; it
    // leaves them before they are removed.
    void TearDown() override {
        if (::chdir("/") != 0) {}
        ShellTest::TearDown();
    }
    void executable(const std::string& rel, const std::string& content) {
        ::chmod(cdrive.write(rel, content).c_str(), 0755);
    }
    // Appends a relation, so the order of calls is the order of search, and an earlier relation
    // wins where two name the same extension. An empty extension stands for file names without
    // one.
    void relation(const char* ext1, const char* ext2, const char* program, const char* path, int16_t pause = 0) {
        auto r = std::make_unique<Relation>();
        r->extension1 = ext1;
        r->extension2 = ext2;
        r->programName = program;
        r->programPath = path;
        r->pause = pause;
        shell->desk.relations.push_back(std::move(r));
        // The count is kept apart from the vector and has to be brought into step after each
        // change; the tests that clear the relations reset both.
        shell->desk.relationCount = static_cast<int16_t>(shell->desk.relations.size());
    }
    // The host path of a directory on C:, in the resolved form that getcwd gives. An empty name
    // means the root of the drive, without a slash at the end.
    std::string host(const std::string& rel) { return realPath(cdrive.path + (rel.empty() ? "" : "/" + rel)); }

    DirWindow& w(int i = 0) { return *shell->desk.dirWindows[i]; }
    // Finds an entry by its exact DOS name. An unknown name fails the test without ending it, and
    // index 0 is returned so that the caller still has a number to go on with.
    int entryNamed(const char* name, int win = 0) {
        for (int i = 0; i < w(win).entryCount; ++i)
            if (std::strcmp(w(win).entries[i].name, name) == 0) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    // Entries fill the window row by row inside its frame, hence the 1 added to top and left. With
    // 3 columns and firstShown 0, entry 4 is on row top + 2 in the second column, at left + 1 +
    // columnWidth + 3.
    int rowOf(int i) { return w().top + 1 + (i - w().firstShown) / w().columns; }
    int colOf(int i) { return w().left + 1 + (i % w().columns) * (w().columnWidth + 3); }
    void openC(const char* path = nullptr) {
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        if (path) {
            // Setting the path does not change the entries; they are read again so that entryNamed
            // finds the files of the new directory.
            w().path = path;
            ASSERT_EQ(readDirectory(*shell, w(), 0), 1);
        }
        t = hb.ticks() + 5;
    }
    void doubleClick(int row, int col) {
        // Input must lie in the future: the clock may have passed t while a program ran or a box
        // was open, so t is moved to at least 5 ticks from now.
        t = std::max(t, hb.ticks() + 5);
        hb.click(t, row, col);
        hb.click(t + 2, row, col);
        // Leaves a gap before the next input, so that a following click is not taken together with
        // this pair.
        t += 20;
        run();
    }
    void drag(int row, int col, int toRow, int toCol) {
        t = std::max(t, hb.ticks() + 5);
        hb.press(t, row, col);
        // The report with the left button still held is what turns the press into a drag; the
        // release then comes at the same cell.
        hb.mouseReport(t + 5, toRow, toCol, kLeftButton);
        hb.release(t + 6, toRow, toCol);
        t += 20;
        run();
    }
    // A desktop icon for entry `name` of window 0, at row 3, columns 50-63.
    DesktopIcon& iconFor(const char* name) {
        int e = entryNamed(name);
        // Leaves the wanted entry as the one selected, whatever an earlier step had picked.
        clearSelection(*shell, 0);
        pickEntry(*shell, 0, e);
        m.setPointer(3, 50);
        makeFileIcon(*shell, 0, e);
        return *shell->desk.desktopIcons.back();
    }
    // The tick at which the next scripted mouse input is placed; the helpers move it on after each
    // use.
    uint32_t t = 0;
};

// --- what is a program ------------------------------------------------------------------

TEST(ProgramKind, ExtensionsAreComparedAsDosSpellsThem) {
    for (const char* ext : {".EXE", ".COM", ".BAT"}) EXPECT_TRUE(isProgramExtension(ext)) << ext;
    // The dot is part of the extension and upper and lower case differ, so ".exe" is refused
    // although ".EXE" is accepted.
    for (const char* ext : {".exe", ".Com", ".TXT", ".SH", "", ".", ".EX"}) EXPECT_FALSE(isProgramExtension(ext)) << ext;
}

TEST_F(RunTest, ClassificationTable) {
    relation(".TXT", ".LOG", "EDIT.COM", "C:\\EDIT\\*.*");
    relation(".DAT", ".TXT", "OTHER.COM", "C:\\EDIT\\*.*");  // .TXT again: the first one wins
    relation(".DOC", "", "WORD.EXE", "C:\\EDIT\\*.*");      // an empty field: no extension
    struct Case {
        const char* command;
        const char* tail;  // "" when nothing may run
        const char* cwd;   // relative to C:
    } cases[] = {
        {"WP.EXE", " /c WP.EXE  ", "docs"},
        {"GO.COM", " /c GO.COM  ", "docs"},
        {"RUN.BAT", " /c RUN.BAT  ", "docs"},
        {"WP.EXE /X", " /c WP.EXE /X  ", "docs"},
        {"README.TXT", " /c EDIT.COM C:\\DOCS\\README.TXT", "edit"},
        {"X.DAT", " /c OTHER.COM C:\\DOCS\\X.DAT", "edit"},
        {"NOTES", " /c WORD.EXE C:\\DOCS\\NOTES", "edit"},  // "#!" without execute permission
        {"SCRIPT", " /c SCRIPT  ", "docs"},                  // executable, "#!"
        {"TOOL", " /c TOOL  ", "docs"},                      // executable, ELF
        {"PLAIN.SH", "", ""},                                // executable text, no relation
        {"wl.exe", "", ""},                                  // a lower-case extension is no program's
        {"MISSING.XYZ", "", ""},
    };
    // The tail is the command, a blank and the argument, so "WP.EXE" with the argument " " ends in
    // two blanks. For a document the related program takes the command's place and the document's
    // full path that of the argument, so the " " passed in does not appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        starts.clear();
        Screen before = m.screen;
        runProgram(*shell, "C:\\DOCS\\*.*", c.command, " ");
        if (*c.tail == 0) {
            EXPECT_TRUE(starts.empty());
            // A refused command must not even blank the screen, so its text is compared with the
            // picture taken before the call.
            for (int r = 0; r < kRows; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
            continue;
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].tail(), c.tail);
        // A program runs in the directory it was named from; a document's program runs in the
        // directory its relation names, not the document's.
        EXPECT_EQ(starts[0].cwd, host(c.cwd));
        EXPECT_EQ(starts[0].host, "/stand-in/varcmd");
        EXPECT_TRUE(starts[0].blankScreen);
        // Drives count from 0 for A:, so 2 is C: and 3 is D:.
        EXPECT_EQ(dos->currentDrive(), 2);
        std::string dir;
        dos->getCurrentDir(driveOfLetter('C'), dir);
        EXPECT_EQ(dir, "") << "the directory of the program's drive is put back";
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(RunTest, ExecuteRuleAlsoHoldsForFilesNamedWithTheirDirectory) {
    EXPECT_EQ(isProgramFile(*shell, "C:\\DOCS\\SCRIPT"), 1);
    EXPECT_EQ(isProgramFile(*shell, "C:\\DOCS\\TOOL"), 1);
    EXPECT_EQ(isProgramFile(*shell, "C:\\DOCS\\NOTES"), 0);
    EXPECT_EQ(isProgramFile(*shell, "C:\\DOCS\\PLAIN.SH"), 0);
    EXPECT_EQ(isProgramFile(*shell, "C:\\DOCS"), 0) << "a directory";
    // SetUp writes no such file: a program extension settles the matter without a look at the
    // file.
    EXPECT_EQ(isProgramFile(*shell, "C:\\NONE.EXE"), 1) << "by its extension alone";
}

// --- the callers --------------------------------------------------------------------------

TEST_F(RunTest, DoubleClickOnAFileRunsItFromItsWindow) {
    openC("C:\\DOCS\\*.*");
    int e = entryNamed("WP.EXE");
    doubleClick(rowOf(e), colOf(e));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].tail(), " /c WP.EXE  ");
    EXPECT_EQ(starts[0].cwd, host("docs"));
    EXPECT_FALSE(starts[0].inPlace);
    EXPECT_EQ(kit.active(), w().handle) << "the desktop as it was";
    EXPECT_FALSE(m.screen.cursorVisible);
}

TEST_F(RunTest, DesktopIconDoubleClickAndDropTakeTheirArguments) {
    openC();
    DesktopIcon& icon = iconFor("WP.EXE");
    // The icon's command can carry arguments of its own. A double click adds a separating blank
    // and an argument of two blanks, which is why the tail below ends in three.
    icon.runFile = "WP.EXE /X";
    doubleClick(3, 52);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].tail(), " /c WP.EXE /X   ");
    EXPECT_EQ(starts[0].cwd, host(""));

    // One file of another directory dropped onto the icon: its full path.
    kit.activate(w().handle);
    w().path = "C:\\DOCS\\*.*";
    ASSERT_EQ(readDirectory(*shell, w(), 0), 1);
    int e = entryNamed("README.TXT");
    // Row 3, column 52 lies on the icon, so the release counts as a drop. The file's path takes
    // the place of the two blanks, after the icon's own arguments.
    drag(rowOf(e), colOf(e), 3, 52);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].tail(), " /c WP.EXE /X C:\\DOCS\\README.TXT");
    EXPECT_EQ(starts[1].cwd, host(""));
    // A drop is used up by its run: the icon's index goes back to -1 and the window's selection is
    // cleared, so a later run does not see them.
    EXPECT_EQ(shell->desk.droppedIcon, -1);
    EXPECT_EQ(w().selectedCount, 0);
}

TEST_F(RunTest, ALongCommandTailIsHandedOnWhole) {
    // The argument has 133 characters: 3 for the root, 60, 1, 60 and 9 for the file. With the 20
    // before it the tail comes to 153, more than the 127 a DOS command tail could hold.
    std::string argument = "C:\\" + std::string(60, 'D') + "\\" + std::string(60, 'E') + "\\FILE.TXT";
    runProgram(*shell, "C:\\*.*", "WP.EXE /A /B /C", argument);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].tail(), " /c WP.EXE /A /B /C " + argument);
    EXPECT_GT(starts[0].tail().size(), 127u);
}

TEST_F(RunTest, AnIconOfADocumentRunsItsRelationAndIgnoresADroppedFile) {
    relation(".TXT", "", "EDIT.COM", "C:\\EDIT\\*.*");
    openC();
    iconFor("A.TXT");
    doubleClick(3, 52);
    kit.activate(w().handle);
    int e = entryNamed("B.TXT");
    // Without this the selection left by iconFor would be dragged along with B.TXT.
    clearSelection(*shell, 0);
    drag(rowOf(e), colOf(e), 3, 52);
    ASSERT_EQ(starts.size(), 2u);
    // Both runs must look the same: A.TXT is the icon's own document, and B.TXT, though dropped on
    // it, appears in neither tail.
    for (const Start& st : starts) {
        EXPECT_EQ(st.tail(), " /c EDIT.COM C:\\A.TXT");
        EXPECT_EQ(st.cwd, host("edit"));
    }
}

TEST_F(RunTest, FormatAFloppyRunsFormatFromTheStartDriveWhereItStands) {
    // C: is left in a directory other than its root, and D: is made current, so the checks below
    // can tell whether FORMAT ran where the start drive stood and whether both settings survived.
    ASSERT_EQ(dos->changeDir("C:\\OLD"), 1);
    ASSERT_EQ(dos->selectDrive(3), 1);
    block->startDrive = 2;
    kit.activate(shell->desk.driveIcons[1]->handle);  // D:
    keyDispatch(*shell, 0x2100);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].tail(), " /c FORMAT.COM D:");
    EXPECT_EQ(starts[0].cwd, host("old"));
    EXPECT_EQ(dos->currentDrive(), 3) << "the drive current before is current again";
    std::string dir;
    dos->getCurrentDir(driveOfLetter('C'), dir);
    // The current directory is reported without drive letter or leading backslash; the root is
    // therefore an empty string.
    EXPECT_EQ(dir, "OLD");

    openC();  // a directory window active: Alt-F does nothing
    keyDispatch(*shell, 0x2100);
    EXPECT_EQ(starts.size(), 1u);
}

// --- preparation ----------------------------------------------------------------------------

TEST_F(RunTest, EveryPreparationMessage) {
    struct Case {
        const char* what;
        const char* message;
        std::function<void()> setup;
        // Where the program or document lies. The empty one goes with the start drive: the program
        // is then run from the directory that drive stands in.
        const char* location;
        const char* command;
    } cases[] = {
        {"start drive gone", "Bad or missing disk in startup drive", [this] { block->startDrive = 16; }, "",
         "FORMAT.COM"},
        {"program's drive gone", "Bad or missing disk where application should be", [] {}, "Q:\\*.*", "WP.EXE"},
        {"relation's drive gone", "Bad or missing disk where application should be",
         [this] { relation(".TXT", "", "EDIT.COM", "Q:\\EDIT\\*.*"); }, "D:\\*.*", "README.TXT"},
        {"program's drive unreadable", "Bad or missing disk where selected file is",
         [this] { failCurdir(ddrive.path); }, "D:\\*.*", "WP.EXE"},
        {"current drive unreadable, relation", "Bad or missing disk where selected file is",
         [this] { relation(".TXT", "", "EDIT.COM", "C:\\EDIT\\*.*"); failCurdir(ddrive.path); }, "C:\\DOCS\\*.*",
         "README.TXT"},
        {"relation's drive unreadable", "Bad or missing disk where application should be",
         [this] { relation(".TXT", "", "EDIT.COM", "C:\\EDIT\\*.*"); failCurdir(cdrive.path); }, "D:\\*.*",
         "README.TXT"},
        {"program's directory gone", "Path that relation points to was not found", [] {}, "C:\\NOSUCH\\*.*",
         "WP.EXE"},
        {"relation's directory gone", "Path that relation points to was not found",
         [this] { relation(".TXT", "", "EDIT.COM", "C:\\GONE\\*.*"); }, "D:\\*.*", "README.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell->desk.relations.clear();
        shell->desk.relationCount = 0;
        // The hook of the case before must go first, or its failures would carry over into this
        // one.
        dos->setFaultHook(nullptr);
        block->startDrive = 2;
        // With D: current, a case that runs something on C: needs both drives, so a fault on
        // either can be told apart by its message.
        ASSERT_EQ(dos->selectDrive(3), 1);  // D: current before the run
        problems.clear();
        starts.clear();
        // Comes after the resets because it overrides them: it may set the start drive, add a
        // relation or install a fault.
        c.setup();
        // Pretends that a file was just dropped on icon 0, to show that a run given up during
        // preparation forgets the drop as well.
        shell->desk.droppedIcon = 0;
        Screen before = m.screen;
        runProgram(*shell, c.location, c.command, " ");
        // Exactly one message: preparation stops at the first failure instead of going on to
        // report a second.
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(dos->currentDrive(), 3);
        EXPECT_EQ(shell->desk.droppedIcon, -1);
        for (int r = 0; r < kRows; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    }
    dos->setFaultHook(nullptr);
}

TEST_F(RunTest, NoInterpreterIsReportedAndEverythingPutBack) {
    // Three ways to have no interpreter: COMSPEC unset, a host path that does not exist, and a DOS
    // path through a missing directory.
    for (const char* named : {"", "/nonexistent/varcmd", "C:\\NOSUCH\\VARCMD"}) {
        SCOPED_TRACE(named);
        problems.clear();
        shell->startProgram = nullptr;  // the real start
        if (*named) ::setenv("COMSPEC", named, 1);
        else ::unsetenv("COMSPEC");
        Screen before = m.screen;
        // COMMAND.COM is chosen because it changes PROMPT for the run, so the check below shows
        // that the change is undone after a failed start too.
        runProgram(*shell, "C:\\DOCS\\*.*", "COMMAND.COM", " ");
        EXPECT_EQ(problems, std::vector<std::string>{"Selected program not found"});
        EXPECT_EQ(dos->getEnv("PROMPT"), "$p$g");
        std::string dir;
        dos->getCurrentDir(dos->currentDrive(), dir);
        EXPECT_EQ(dir, "");
        for (int r = 0; r < kRows; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    }
}

TEST_F(RunTest, ADirectoryThatCannotBeRestoredIsReported) {
    ASSERT_EQ(dos->changeDir("C:\\OLD"), 1);
    // By this time the process stands in C:\PROG, so the empty directory that C: should return to
    // can be removed. The program has started normally; the message comes from putting things
    // back.
    duringRun = [this] { ::rmdir((cdrive.path + "/old").c_str()); };
    runProgram(*shell, "C:\\PROG\\*.*", "WP.EXE", " ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(problems, std::vector<std::string>{"Original path unrestored - UPDATE WINDOW SUGGESTED"});
}

// --- pause and PROMPT ---------------------------------------------------------------------------

TEST_F(RunTest, PauseRules) {
    relation(".TXT", "", "EDIT.COM", "C:\\EDIT\\*.*", 1);
    relation(".LOG", "", "EDIT.COM", "C:\\EDIT\\*.*", 0);
    openC();
    DesktopIcon& icon = iconFor("WP.EXE");
    // The ways a run can come about. Window leaves the icon out of it, Icon makes it the active
    // object, and Dropped marks it as the target of a drop while the window stays active.
    enum Via { Window, Icon, Dropped, Relation1, Relation0 };
    struct Case {
        const char* what;
        Via via;
        // The user's option, the icon's own setting and the flag expected during the run. Where
        // the icon should not count, its setting is the opposite of the expected result, so using
        // it by mistake would show.
        int16_t option, iconPause, during;
    } cases[] = {
        {"the option alone, off", Window, 0, 1, 0},
        {"the option alone, on", Window, 1, 0, 1},
        {"an icon's pause over the option off", Icon, 0, 1, 1},
        {"an icon's no pause over the option on", Icon, 1, 0, 0},
        {"a dropped-on icon's pause", Dropped, 0, 1, 1},
        {"a dropped-on icon's no pause", Dropped, 1, 0, 0},
        {"a relation's pause", Relation1, 0, 0, 1},
        {"a relation's no pause", Relation0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        starts.clear();
        hb.programText.clear();
        block->pauseAfterRun = c.option;
        icon.pause = c.iconPause;
        // The shell learns from the active object, or from droppedIcon, that an icon started the
        // run; the arguments of runProgram do not say so.
        kit.activate(c.via == Icon ? icon.handle : w().handle);
        if (c.via == Dropped) shell->desk.droppedIcon = 0;
        // Enter is queued before the run because runProgram does not return until the prompt has
        // been answered.
        hb.key(hb.ticks() + 3, 0x1C0D);  // answers the prompt, if there is one
        switch (c.via) {
        case Window: runProgram(*shell, "C:\\*.*", "WP.EXE", " "); break;
        case Icon: runProgram(*shell, icon.iconPath, icon.runFile, "  "); break;
        case Dropped: runProgram(*shell, icon.iconPath, icon.runFile, "C:\\A.TXT"); break;
        case Relation1: runProgram(*shell, "C:\\*.*", "A.TXT", " "); break;
        case Relation0: runProgram(*shell, "C:\\*.*", "C.LOG", " "); break;
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].pause, c.during);
        // The prompt must appear exactly when the flag was set: a missing prompt fails as much as
        // an unwanted one.
        EXPECT_EQ(hb.programText.find(kPausePrompt) != std::string::npos, c.during != 0);
        EXPECT_FALSE(hb.programScreen);
        EXPECT_EQ(block->pauseAfterRun, c.option) << "the user's option is kept";
        // Where no prompt came, the queued Enter is still waiting and would answer the prompt of a
        // later case.
        m.flushKeys();
    }
}

TEST_F(RunTest, CommandComGetsTheTwoLinePromptAndTheShellGoesBackToThePlainOne) {
    // Used by the last part of the test; none of the commands in the table ends in .TXT.
    relation(".TXT", "", "COMMAND.COM", "C:\\EDIT\\*.*");
    struct Case {
        const char* command;
        const char* during;
    } cases[] = {
        {"COMMAND.COM", "Type EXIT to return to Vardeck$_$p$g"},
        {"C:\\COMMAND.COM", "$p$g"},
        {"command.com", "$p$g"},
        {"WP.EXE", "$p$g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        starts.clear();
        runProgram(*shell, "C:\\*.*", c.command, " ");
        // In lower case it is neither a program nor a document with a relation, so nothing starts
        // and there is no prompt to compare.
        if (std::string(c.command) == "command.com") {
            EXPECT_TRUE(starts.empty()) << "no program, no relation";
            continue;
        }
        ASSERT_EQ(starts.size(), 1u);
        // Just the bare name COMMAND.COM brings the longer prompt; the same program named with its
        // directory gets the plain one.
        EXPECT_EQ(starts[0].prompt, c.during);
        EXPECT_EQ(dos->getEnv("PROMPT"), "$p$g");
    }
    // A relation run leaves PROMPT alone, even for COMMAND.COM as the related program.
    ::setenv("PROMPT", "$n$g", 1);
    starts.clear();
    runProgram(*shell, "C:\\*.*", "A.TXT", " ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].prompt, "$n$g");
    EXPECT_EQ(dos->getEnv("PROMPT"), "$n$g");
}

// --- the interpreter, for real ---------------------------------------------------------------------

TEST_F(RunTest, WaitModeRunsTheInterpreterInTheProgramsDirectory) {
    // A stand-in interpreter on drive C:, named by COMSPEC as a DOS path.
    executable("prog/varcmd", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > \"$OUTFILE\"; pwd >> \"$OUTFILE\"\n");
    ::setenv("COMSPEC", "C:\\PROG\\VARCMD", 1);
    EnvGuard out("OUTFILE");
    ::setenv("OUTFILE", (data.path + "/out").c_str(), 1);
    shell->startProgram = nullptr;
    runProgram(*shell, "C:\\DOCS\\*.*", "WP.EXE", " ");
    EXPECT_TRUE(problems.empty());
    // The brackets show where each argument begins and ends: "/c" is one, and the command with its
    // two trailing blanks is a second, not split at the blanks. The last line is the directory the
    // child ran in.
    EXPECT_EQ(readFile(data.path + "/out"), "[/c]\n[WP.EXE  ]\n" + host("docs") + "\n");
}

// A shell on one drive, for the look-ups of COMSPEC.
struct BareShell {
    // The order of the members matters. The guard comes first, so COMSPEC is restored last, and
    // the shell comes after the objects it is given references to, so it is destroyed before them.
    EnvGuard comspec{"COMSPEC"};
    Dos dos;
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    ResidentBlock block{};
    Shell s{m, kit, dos, &block};
    explicit BareShell(const std::string& cRoot) : dos({{'C', cRoot, false}}) {}
};

TEST(Comspec, DefaultIsTheSystemsInterpreterOnlyWhenUnset) {
    // With C: at the root of the host's file system, an interpreter found anywhere on the host
    // lies below a drive.
    BareShell b("/");
    Dos& dos = b.dos;
    Shell& s = b.s;
    ::setenv("COMSPEC", "C:\\MY\\SHELL", 1);
    setDefaultComspec(s);
    EXPECT_EQ(dos.getEnv("COMSPEC"), "C:\\MY\\SHELL");
    ::unsetenv("COMSPEC");
    setDefaultComspec(s);
    // The result depends on the machine running the test, so both outcomes are covered: without an
    // interpreter COMSPEC stays empty.
    std::string found = findSystemProgram("varcmd");
    if (found.empty()) {
        EXPECT_EQ(dos.getEnv("COMSPEC"), "");
    } else {
        std::string dosPath;
        // The DOS form is preferred, and the host path is kept where fromHost cannot give one.
        // Either way comspecHostPath must lead back to the file that was found.
        EXPECT_EQ(dos.getEnv("COMSPEC"), dos.fromHost(found, dosPath) ? dosPath : found);
        EXPECT_EQ(comspecHostPath(s), found);
    }
}

TEST(Comspec, HostPathOutsideEveryDrive) {
    TempDir c;
    BareShell b(c.path);
    Shell& s = b.s;
    ::setenv("COMSPEC", "/opt/vardeck/varcmd", 1);
    // A host path is returned as it stands, even though it lies on no drive.
    EXPECT_EQ(comspecHostPath(s), "/opt/vardeck/varcmd");
    ::setenv("COMSPEC", "C:\\VARCMD", 1);
    // A DOS path is mapped to the drive's root with the name in lower case. The test writes no
    // such file, so the translation does not depend on its existence.
    EXPECT_EQ(comspecHostPath(s), c.path + "/varcmd");
}

// --- overlay mode --------------------------------------------------------------------------------------

TEST_F(RunTest, OverlayWritesTheTemporaryDesktopAndNotesTheHandOver) {
    shell->cfg.runMode = 0;
    startResult = -1;  // the process could not be replaced
    // Starting from D: while the program lies on C: shows both changes of drive: to C: for the
    // start, and back to D: after the failure.
    ASSERT_EQ(dos->selectDrive(3), 1);
    runProgram(*shell, "C:\\DOCS\\*.*", "WP.EXE", " ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].inPlace);
    EXPECT_TRUE(starts[0].tmpDesktop);
    EXPECT_TRUE(starts[0].handOverNoted);
    EXPECT_EQ(starts[0].cwd, host("docs")) << "the program's drive is current again after the save";
    EXPECT_EQ(starts[0].tail(), " /c WP.EXE  ");
    // The failed start is reported and leaves nothing behind.
    EXPECT_EQ(problems, std::vector<std::string>{"Selected program not found"});
    EXPECT_FALSE(exists(data.path + "/VARDECK.TMP"));
    // The note of the hand-over was set at the moment of the start, as recorded above, and must be
    // gone again, or the next shell would take itself for a restarted one.
    EXPECT_FALSE(takeHandOver(block));
    EXPECT_EQ(dos->currentDrive(), 3);
}

TEST_F(RunTest, OverlayReplacesTheShellsProcess) {
    executable("prog/varcmd", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$OUTFILE\"; exit 7\n");
    ::setenv("COMSPEC", (cdrive.path + "/prog/varcmd").c_str(), 1);
    EnvGuard out("OUTFILE");
    ::setenv("OUTFILE", (data.path + "/out").c_str(), 1);
    shell->cfg.runMode = 0;
    shell->startProgram = nullptr;
    // The option is off and the icon's pause on, so a 1 in the block afterwards can have come from
    // nowhere but the icon.
    block->pauseAfterRun = 0;
    openC();
    DesktopIcon& icon = iconFor("WP.EXE");
    icon.pause = 1;
    kit.activate(icon.handle);
    // A successful start replaces the calling process, so the run takes place in a process of its
    // own and the 7 is the script's exit code, not the shell's. What that process wrote into the
    // block is visible here afterwards.
    int code = exitCodeOf([&] { runProgram(*shell, icon.iconPath, icon.runFile, "  "); });
    EXPECT_EQ(code, 7);
    EXPECT_EQ(readFile(data.path + "/out"), "[/c][WP.EXE   ]");
    EXPECT_TRUE(exists(data.path + "/VARDECK.TMP")) << "for the restarted shell";
    EXPECT_EQ(block->pauseAfterRun, 1) << "the icon's pause reaches the restarted shell";
    EXPECT_TRUE(takeHandOver(block));
    // Taking the hand-over also clears it, so it answers true a single time.
    EXPECT_FALSE(takeHandOver(block)) << "taken once";
}

TEST_F(RunTest, ADesktopThatCannotBeSavedKeepsTheShellInMemory) {
    shell->cfg.runMode = 0;
    // A directory cannot be made below a regular file, so saving the temporary desktop fails
    // whatever rights the test runs with.
    shell->dataDir = data.write("file", "x") + "/sub";  // under a file: cannot be made
    runProgram(*shell, "C:\\DOCS\\*.*", "WP.EXE", " ");
    ASSERT_EQ(starts.size(), 1u);
    // Replacing the process would lose a desktop that was not saved, so the shell stays and waits,
    // although runMode is 0.
    EXPECT_FALSE(starts[0].inPlace) << "run in wait mode instead";
    EXPECT_FALSE(starts[0].handOverNoted);
}

} // namespace
} // namespace vd::test
