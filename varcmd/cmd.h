// The command interpreter's state for one run: the DOS layer, the level of the last
// program, the echo switch, the batch file being run, and what ends the run.
#pragma once
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/spawn.h"

namespace vd::varcmd {

using Io = StdHandles;

// A batch file being run: its lines, the next line, its parameters (%0 is the name as
// typed), and what its last line asked of the batch loop.
struct BatchState {
    std::vector<std::string> lines;
    size_t next = 0;
    std::vector<std::string> params;
    std::string gotoLabel;       // GOTO: the label to go on from
    bool gotoPending = false;
    bool chainPending = false;   // a batch file named without CALL takes this one's place
    std::string chainPath;       // its DOS path
    std::vector<std::string> chainParams;
};

struct Cmd {
    explicit Cmd(Dos& d) : dos(d) {}
    Dos& dos;
    int errorLevel = 0;          // exit code of the last program (IF ERRORLEVEL)
    bool echo = true;            // ECHO ON/OFF: batch lines and the prompt are shown
    bool exitRequested = false;  // EXIT
    bool inChild = false;        // a stage of a pipe: programs replace this process
    bool callNext = false;       // CALL: the next batch file runs nested
    int batchDepth = 0;
    BatchState* batch = nullptr; // the innermost batch file, null at the prompt
};

// Text to a handle (all of it, unless the reader has gone or the write fails: false).
bool put(int fd, const std::string& text);
// A message of the interpreter's own, on the error handle, with a line end.
void complain(const Io& io, const std::string& message);

// The signals of the interpreter's process, whatever the process that started it had
// set: children are waited for, and at Ctrl+C the interpreter keeps running while a
// program it started ends by it. The handler only notes the key, so that a batch file
// or PAUSE can stop.
void setUpSignals();
bool interrupted();
void clearInterrupt();

// Upper case of ASCII letters.
std::string upper(std::string s);

} // namespace vd::varcmd
