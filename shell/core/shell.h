// The state of one run of the shell. Every operation takes the Shell it works on, so a
// test can build a fresh one on a headless machine and temporary drives.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "shell/core/menus.h"
#include "shell/core/model.h"
#include "shell/settings/settings.h"

namespace vd {

struct CoreState {
    bool boundaryHeld = false;
    uint32_t lastActivity = 0;
    int lastPointerRow = 0, lastPointerCol = 0;
    uint32_t clickTime = 0;
    MouseState press;                 // buttons and pointer as the main loop saw the press
    uint64_t blankDelay = 0;          // ticks; 0 = never blank
    std::string clockText;            // last time text drawn
    WinHandle desktopHandle = 0;      // the borderless background window
    uint8_t startAttr = 0x07;         // attribute under the hardware cursor at process start
    bool moveFlag = false;            // Ctrl held: move instead of copy
    bool extendFlag = false;          // Shift held: extend the selection
    std::string typedName;            // name characters typed for the cursor to jump to
    uint32_t typedAt = 0;             // tick of the last of them
};

// The answers to the question a move in place asks about a file in the way; the ones
// for all stand for every further clash of the operation.
enum class Overwrite : int16_t { unasked, skip, skipAll, overwrite, overwriteAll };

// The flags one copy or move shares with its tree walks.
struct MoveRecord;  // what a move to another drive copied (shell/fileops/fileops.h)

struct FileOpsState {
    bool keepOriginals = false;   // something was skipped or cancelled: a move keeps its sources
    bool movedInPlace = false;    // an item was moved by rename on its own drive
    Overwrite overwriteAnswer = Overwrite::unasked;  // the last answer in this operation
    WinHandle progress = 0;       // the progress box of the copy or move under way, 0 none
    MoveRecord* record = nullptr; // a move that copies notes here what it copied whole
};

// One file or directory Ctrl-C or Ctrl-X took: by its host name, and by what it was then,
// so that an entry renamed, deleted or replaced since is told, never another one taken.
struct ClipItem {
    std::string host;   // host name in the clipboard's directory
    std::string name;   // DOS name as it was taken, for messages
    FileId id;          // device and inode as it was taken
    bool isFile = true;
};

// What Ctrl-C (to copy) or Ctrl-X (to move) took, for Ctrl-V; a move empties it.
struct ClipboardState {
    std::string hostDir;  // the host directory the items were taken from
    std::string dosDir;   // its DOS path then, with a trailing backslash ("C:\SRC\")
    std::vector<ClipItem> items;  // none: nothing taken
    bool move = false;
};

struct Shell {
    Shell(Machine& machine, Kit& textKit, Dos& dosLayer, ResidentBlock* resident)
        : m(machine), kit(textKit), dos(dosLayer), block(resident) {}

    Machine& m;
    Kit& kit;
    Dos& dos;
    ResidentBlock* block;

    Settings cfg;
    CoreState core;
    Desktop desk;
    MenuState menus;
    FileOpsState ops;
    ClipboardState clip;

    // The user's data directory (host path) holding VARDECK.CFG, VARDECK.DSK, VARDECK.TMP.
    std::string dataDir;
    // Where the system's own VARDECK.CFG is looked for when the user has none (host
    // paths, in order); empty: nowhere.
    std::vector<std::string> systemDirs;

    // Ends the process (after the terminal is restored). Tests run fatal paths in a
    // child process, so the default really exits.
    std::function<void(int)> exitProcess;
    // Starts a program (host path and argv): in place of the shell's process when
    // `inPlace` (returns only on failure), else waiting for its exit code; -1 when it
    // could not be started. Tests record or fake the start here; unset, the process
    // layer runs it.
    std::function<int(bool inPlace, const std::string& host, const std::vector<std::string>& argv)>
        startProgram;
    // The launcher's process id: the main loop ends the shell once it is no longer the
    // parent. 0: not watched.
    int launcherPid = 0;
    // A first start (no saved desktop) brings the relations to the system's viewer.
    bool firstStartRelations = true;
};

// [[noreturn]] end of the shell process with `code`.
[[noreturn]] void endProcess(Shell& s, int code);

} // namespace vd
