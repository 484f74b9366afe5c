// Running a program or a document: classification, preparation of drive and directory,
// the run in wait or overlay mode, and putting everything back afterwards.
#include "shell/programs/runprogram.h"

#include <unistd.h>

#include <cctype>

#include "launcher/resident.h"
#include "platform/process.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"
#include "shell/programs/programkind.h"
#include "shell/programs/relations.h"

namespace vd {

namespace {

constexpr const char* kPrompt = "$p$g";
constexpr const char* kCommandPrompt = "Type EXIT to return to Vardeck$_$p$g";

// Where a run started from and what it changed, so that it can be put back.
struct RunState {
    bool relation = false;
    int relationIndex = -1;
    std::string programWord;   // a relation run's program, as the interpreter is to find it
    std::string programPath;   // the window path the relation's program was chosen in
    int16_t relationPause = 0;
    int savedDrive = 0;
    int programDrive = 0;
    std::string savedDir;      // as DOS reports it: no drive, no leading backslash
    bool dirChanged = false;
    std::string documentPath;  // a relation run's argument
};

// The text up to and including the last backslash ("C:\DOS\" of "C:\DOS\*.*").
std::string dirPartOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 0 = A of a path beginning with a drive letter; -1 when it has none.
int driveOf(const std::string& path) {
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) return -1;
    return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
}

// Making a drive current counts as failed unless reading it back gives that drive.
bool makeCurrent(Shell& s, int drive) {
    if (drive >= 0) s.dos.selectDrive(drive);
    return drive >= 0 && s.dos.currentDrive() == drive;
}

// The first blank-delimited word of a command.
std::string firstWord(const std::string& command) {
    size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return command.substr(start, command.find(' ', start) - start);
}

// Where the command's file lies, for the execute-permission check: as named when the
// word has a drive or directory, else in the directory of `location` (for an empty
// location, the start drive's current directory).
std::string programFileOf(Shell& s, const std::string& location, const std::string& word) {
    if (driveOf(word) >= 0 || word.find('\\') != std::string::npos) return word;
    if (location.empty()) return std::string(1, static_cast<char>('A' + s.block->startDrive)) + ":" + word;
    return dirPartOf(location) + word;
}

// Preparation failed: the drive noted before is made current again if it was changed,
// and the problem shown.
void prepFailed(Shell& s, const RunState& r, const char* message) {
    if (s.dos.currentDrive() != r.savedDrive) makeCurrent(s, r.savedDrive);
    messageBox(s, message);
}

// Changes to the directory of a drive-and-directory text ("C:\DOS\"), its trailing
// backslash removed unless it is the root; a text without a directory changes nothing.
bool enterDirectoryOf(Shell& s, const std::string& dirPart, RunState& r) {
    std::string dir = dirPart;
    if (dir.size() <= (driveOf(dir) >= 0 ? 2u : 0u)) return true;
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
    if (!s.dos.changeDir(dir)) {
        prepFailed(s, r, "Path that relation points to was not found");
        return false;
    }
    r.dirChanged = true;
    return true;
}

// Drive and directory for a program run. False when the run cannot go on (reported).
bool prepareProgram(Shell& s, const std::string& location, RunState& r) {
    r.savedDrive = s.dos.currentDrive();
    if (location.empty()) {
        r.programDrive = s.block->startDrive;
        if (!makeCurrent(s, r.programDrive)) {
            prepFailed(s, r, "Bad or missing disk in startup drive");
            return false;
        }
        return true;
    }
    r.programDrive = driveOf(location);
    if (r.programDrive < 0) r.programDrive = r.savedDrive;
    if (!makeCurrent(s, r.programDrive)) {
        prepFailed(s, r, "Bad or missing disk where application should be");
        return false;
    }
    if (!s.dos.getCurrentDir(r.programDrive, r.savedDir)) {
        prepFailed(s, r, "Bad or missing disk where selected file is");
        return false;
    }
    return enterDirectoryOf(s, dirPartOf(location), r);
}

// Drive and directory for a relation run, and the document's full path.
bool prepareRelation(Shell& s, const std::string& location, const std::string& command, RunState& r) {
    r.savedDrive = s.dos.currentDrive();
    std::string here;
    if (!s.dos.getCurrentDir(s.dos.currentDrive(), here)) {
        prepFailed(s, r, "Bad or missing disk where selected file is");
        return false;
    }
    r.documentPath = dirPartOf(location) + command;
    r.programDrive = driveOf(r.programPath);
    if (r.programDrive < 0) r.programDrive = r.savedDrive;
    if (!makeCurrent(s, r.programDrive) || !s.dos.getCurrentDir(r.programDrive, r.savedDir)) {
        prepFailed(s, r, "Bad or missing disk where application should be");
        return false;
    }
    return enterDirectoryOf(s, dirPartOf(r.programPath), r);
}

// The pause setting for this run: the relation's, the icon's that is run or that a file
// was dropped onto, else the user's option as it stands.
void setRunPause(Shell& s, const RunState& r, WinHandle activeBefore) {
    if (r.relation) {
        s.block->pauseAfterRun = r.relationPause;
        return;
    }
    int e = findWindow(s, activeBefore, lookupRunPause);
    if (e >= 0 && s.desk.windowList[e]->kind == kindDesktopIcon) {
        s.block->pauseAfterRun = s.desk.desktopIcons[s.desk.windowList[e]->index]->pause;
    } else if (s.desk.droppedIcon >= 0 && s.desk.droppedIcon < s.desk.desktopIconCount) {
        s.block->pauseAfterRun = s.desk.desktopIcons[s.desk.droppedIcon]->pause;
    }
}

int startInterpreter(Shell& s, bool inPlace, const std::string& host, const std::vector<std::string>& argv) {
    if (s.startProgram) return s.startProgram(inPlace, host, argv);
    return inPlace ? runProgramInPlace(s.m, host, argv) : runProgramWait(s.m, host, argv);
}

// Starts the interpreter with the command tail. Overlay: the shell's process becomes
// the interpreter's; this returns only when that failed. False when it could not be
// started (reported).
bool startRun(Shell& s, bool overlay, const std::string& tail, const RunState& r) {
    std::string host = comspecHostPath(s);
    std::vector<std::string> argv;
    std::string document;
    if (r.relation && !r.programWord.empty() && r.programWord[0] == '/') {
        // The system's program outside every drive, which the interpreter cannot name:
        // started itself, with the document's host path.
        host = s.dos.toHost(r.documentPath, document) ? r.programWord : std::string();
        argv = {host, document};
    } else {
        // "/c" and the rest of the tail as one argument: the interpreter splits it.
        argv = {host, "/c", tail.substr(4)};
    }
    bool started = false;
    if (!host.empty()) {
        if (overlay) {
            noteHandOver(s.block, true);
            startInterpreter(s, true, host, argv);
            noteHandOver(s.block, false);
        } else {
            started = startInterpreter(s, false, host, argv) >= 0;
        }
    }
    if (!started) {
        // A temporary desktop no restarted shell will read is not left behind.
        if (overlay) ::unlink(desktopFilePath(s, DesktopFile::temporary).c_str());
        messageBox(s, "Selected program not found");
    }
    return started;
}

void run(Shell& s, const std::string& command, const std::string& argument, RunState& r) {
    // A blank light-grey-on-black screen for the program, with the text cursor.
    releaseBoundary(s);
    s.m.hidePointer();
    WinHandle activeBefore = s.kit.active();
    WinHandle full = s.kit.open(0, 0, s.m.screen.rows() - 1, s.m.screen.cols() - 1, kBorderNone, 0x07, 0x07);
    kitErrorTest(s);
    s.kit.showCursor(true);

    // Overlay mode: the desktop goes to VARDECK.TMP first. The save makes the start
    // drive current, so the program's drive is made current again. A desktop that
    // could not be saved would be lost with the shell's process: the program then
    // runs in wait mode instead.
    bool overlay = s.cfg.runMode != runWait;
    if (overlay) {
        overlay = saveDesktop(s, DesktopFile::temporary) == 1;
        makeCurrent(s, r.programDrive);
    }

    // The pause after this run.
    const int16_t savedPause = s.block->pauseAfterRun;
    setRunPause(s, r, activeBefore);

    // 4-5. The interactive interpreter reminds the user of the way back.
    if (!r.relation && command == "COMMAND.COM") s.dos.setEnv("PROMPT", kCommandPrompt);
    std::string tail = r.relation ? commandTail(r.programWord, r.documentPath) : commandTail(command, argument);
    startRun(s, overlay, tail, r);

    // 7-9. Back from the program (or from a start that failed).
    if (!r.relation) s.dos.setEnv("PROMPT", kPrompt);
    pausePrompt(s);
    s.block->pauseAfterRun = savedPause;
    s.kit.showCursor(false);

    // 10-11. Directory and drive as they were.
    if (r.dirChanged && !s.dos.changeDir("\\" + r.savedDir))
        messageBox(s, "Original path unrestored - UPDATE WINDOW SUGGESTED");
    if (!makeCurrent(s, r.savedDrive)) messageBox(s, "Startup disk not found");

    // The desktop as it was before the run.
    if (full != 0 && s.kit.activate(full)) s.kit.close();
    kitErrorTest(s);
    s.m.showPointer();
    resetIdleTimer(s);
    takeBoundary(s);
}

} // namespace

void runProgram(Shell& s, const std::string& location, const std::string& command,
                const std::string& argument) {
    RunState r;
    std::string word = firstWord(command);
    std::string ext = splitPath(word).ext;
    // The DOS program extensions always run. Otherwise a relation for the extension comes
    // before the execute bit (an executable XNOTES.TXT opens as a document), and a file
    // with no such relation runs when the host can execute it. An empty relation field
    // names files without an extension, but it does not turn an executable into one.
    bool program = isProgramExtension(ext);
    if (!program) {
        r.relationIndex = ext.empty() ? -1 : findRelation(s, ext);
        program = r.relationIndex < 0 && isProgramFile(s, programFileOf(s, location, word));
        if (!program && ext.empty()) r.relationIndex = findRelation(s, ext);
        r.relation = !program;
    }
    if (r.relation && r.relationIndex >= 0) {
        const Relation& rel = *s.desk.relations[r.relationIndex];
        r.programWord = relationProgramWord(s, rel);
        r.programPath = rel.programPath;
        r.relationPause = rel.pause;
        if (r.programWord.empty()) {
            messageBox(s, "Selected program not found");
            s.desk.droppedIcon = -1;
            return;
        }
    }
    if (!r.relation || r.relationIndex >= 0) {
        bool ready = r.relation ? prepareRelation(s, location, command, r) : prepareProgram(s, location, r);
        if (ready) run(s, command, argument, r);
    }
    s.desk.droppedIcon = -1;
}

void viewDocument(Shell& s, const std::string& location, const std::string& name) {
    RunState r;
    r.relation = true;
    r.programWord = systemProgramWord(s, kViewerName);
    if (r.programWord.empty()) {
        messageBox(s, "Could not find VARVIEW - Aborting request...");
        return;
    }
    if (prepareRelation(s, location, name, r)) run(s, name, "", r);
    s.desk.droppedIcon = -1;
}

} // namespace vd
