// The commands made for batch files: REM, PAUSE, GOTO, SHIFT, CALL and IF.
#include <cstdlib>

#include "varcmd/builtins_impl.h"
#include "varcmd/cmdline.h"
#include "varcmd/lineedit.h"
#include "varcmd/run.h"

namespace vd::varcmd {

namespace {

// IF EXIST: a file matches (NAME\NUL stands for an existing directory NAME).
bool exists(Dos& dos, const std::string& name) {
    std::string file = upper(namePartOf(name));
    if (file == "NUL" || file.rfind("NUL.", 0) == 0) {
        std::string dir = dirPartOf(name);
        return dir.empty() || dir.back() == ':' || dir == "\\" || isDirectory(dos, dir) ||
               isDirectory(dos, dir.substr(0, dir.size() - 1));
    }
    FindData f;
    return dos.findFirst(name, 0, f) != 0;
}

int syntaxError(Io io) {
    complain(io, "Syntax error");
    return 1;
}

} // namespace

int cmdRem(Cmd&, const BuiltinArgs&, Io) { return 0; }

int cmdPause(Cmd&, const BuiltinArgs&, Io io) {
    put(io.out, "Press any key to continue . . .");
    readKey(io.in);
    put(io.out, "\n");
    return 0;
}

// The jump is not made here: the label and a pending flag are left in the batch state. Leading
// colons are dropped, so GOTO :END and GOTO END ask for the same label.
int cmdGoto(Cmd& cmd, const BuiltinArgs& a, Io) {
    if (!cmd.batch || a.words.empty()) return 0;
    std::string label = a.words[0];
    while (!label.empty() && label[0] == ':') label.erase(0, 1);
    cmd.batch->gotoLabel = label;
    cmd.batch->gotoPending = true;
    return 0;
}

// Dropping the first parameter moves the later ones down by one place; with none left nothing
// changes.
int cmdShift(Cmd& cmd, const BuiltinArgs&, Io) {
    if (cmd.batch && !cmd.batch->params.empty()) cmd.batch->params.erase(cmd.batch->params.begin());
    return 0;
}

int cmdCall(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (a.tail.empty()) return 0;
    // The flag covers just this one line: it is set before the tail is run as a command line and
    // cleared whatever the result.
    cmd.callNext = true;
    int rc = runLine(cmd, a.tail, io);
    cmd.callNext = false;
    return rc;
}

int cmdIf(Cmd& cmd, const BuiltinArgs& a, Io io) {
    size_t i = 0;
    // From here on i is the index of the condition's first word, 1 after NOT and 0 without it.
    bool negate = i < a.words.size() && upper(a.words[i]) == "NOT";
    if (negate) ++i;
    if (i >= a.words.size()) return syntaxError(io);
    std::string kind = upper(a.words[i]);
    bool holds = false;
    std::string rest;
    if (kind == "EXIST" || kind == "ERRORLEVEL") {
        if (i + 1 >= a.words.size()) return syntaxError(io);
        const std::string& operand = a.words[i + 1];
        if (kind == "EXIST") {
            holds = exists(cmd.dos, operand);
        } else {
            char* end = nullptr;
            long level = std::strtol(operand.c_str(), &end, 10);
            // The whole operand must be a number: for "5x" the parse stops at the x, which is a
            // syntax error.
            if (operand.empty() || *end != '\0') return syntaxError(io);
            // A threshold, not an equality: with an error level of 3, levels 1, 2 and 3 all hold,
            // so a batch file has to test the highest level first.
            holds = cmd.errorLevel >= level;
        }
        rest = textAfterWords(a.tail, i + 2);
    } else {
        // a==b, also with blanks around "=="
        std::string text = textAfterWords(a.tail, i);
        size_t eq = text.find("==");
        if (eq == std::string::npos) return syntaxError(io);
        std::vector<std::string> left = splitWords(text.substr(0, eq));
        std::string after = text.substr(eq + 2);
        std::vector<std::string> right = splitWords(after);
        // One word must stand before "=="; after it the first word is the operand and the
        // remainder is the command. "A == B DIR" compares A with B, case included, and leaves DIR.
        if (left.size() != 1 || right.empty()) return syntaxError(io);
        rest = textAfterWords(after, 1);
        holds = left[0] == right[0];
    }
    // The command runs when the condition and NOT disagree: true without NOT, or false with it. A
    // condition with no command after it is accepted and does nothing.
    if (holds == negate || rest.empty()) return 0;
    return runLine(cmd, rest, io);
}

} // namespace vd::varcmd
