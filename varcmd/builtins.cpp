// The table of built-in commands, how a command word is matched against it, and the
// commands of the session itself: EXIT, CD, a drive change, CLS, ECHO and VER.
#include "varcmd/builtins.h"

#include <unistd.h>

#include <cctype>

#include "varcmd/builtins_impl.h"

namespace vd::varcmd {

namespace {

// Turns a command word into a call of the code that carries it out. runBuiltin takes a drive
// letter with its colon first, then has match look the word up in kBuiltins and fill a
// BuiltinArgs, which goes to the function found. A false return means that no built-in was named,
// and rc is then left untouched. What must outlast a command, such as the echo state or the wish
// to exit, is kept in Cmd.
struct Builtin {
    const char* name;
    BuiltinFn run;
};

// Names stand in upper case because match compares them with the upper-cased word. Their order is
// free: a run-together name must be followed at once by a separator, which no name contains.
constexpr Builtin kBuiltins[] = {
    {"EXIT", cmdExit},     {"CD", cmdChdir},     {"CHDIR", cmdChdir},   {"CLS", cmdCls},
    {"ECHO", cmdEcho},     {"VER", cmdVer},      {"SET", cmdSet},       {"PATH", cmdPath},
    {"PROMPT", cmdPrompt}, {"DIR", cmdDir},      {"TYPE", cmdType},     {"MD", cmdMkdir},
    {"MKDIR", cmdMkdir},   {"RD", cmdRmdir},     {"RMDIR", cmdRmdir},   {"DEL", cmdDel},
    {"ERASE", cmdDel},     {"REN", cmdRename},   {"RENAME", cmdRename}, {"COPY", cmdCopy},
    {"REM", cmdRem},       {"PAUSE", cmdPause},  {"GOTO", cmdGoto},     {"SHIFT", cmdShift},
    {"CALL", cmdCall},     {"IF", cmdIf},
};

// "CD..\.." passes, but "CD.X" does not and so is no built-in.
bool onlyDotsAndBackslashes(const std::string& s) {
    for (char c : s)
        if (c != '.' && c != '\\') return false;
    return true;
}

// The built-in a command word names, and its arguments. A built-in's name may run
// straight into its first argument at "\", "/" or "=" ("CD\DOS", "DIR/W", "PATH=..."),
// and at "." for ECHO ("ECHO." prints an empty line) and for dots alone ("CD..").
const Builtin* match(const Command& c, BuiltinArgs& args) {
    std::string word = upper(c.words[0]);
    for (const Builtin& b : kBuiltins) {
        std::string name = b.name;
        if (word == name) {
            args.words.assign(c.words.begin() + 1, c.words.end());
            args.tail = c.tail;
            return &b;
        }
    }
    for (const Builtin& b : kBuiltins) {
        std::string name = b.name;
        if (word.size() <= name.size() || word.compare(0, name.size(), name) != 0) continue;
        // Cut from the word as typed, not from its upper-cased copy, so the argument keeps its
        // case.
        std::string rest = c.words[0].substr(name.size());
        char sep = rest[0];
        bool glued = sep == '\\' || sep == '/' || sep == '=' ||
                     (sep == '.' && (name == "ECHO" || onlyDotsAndBackslashes(rest)));
        if (!glued) continue;
        // "=" and ECHO's dot only separate and are dropped, while "\" and "/" belong to the
        // argument: "PATH=C:\DOS" leaves "C:\DOS", but "CD\DOS" leaves "\DOS".
        if (sep == '=' || (sep == '.' && name == "ECHO")) {
            rest = rest.substr(1);
            args.dotted = sep == '.';
        }
        args.tail = rest;
        // The blank is added only behind text, so "ECHO.a b" gives "a b" and "PATH= X" gives "X"
        // without a leading blank.
        if (!c.tail.empty()) args.tail += (args.tail.empty() ? "" : " ") + c.tail;
        args.words = splitWords(args.tail);
        return &b;
    }
    return nullptr;
}

} // namespace

bool runBuiltin(Cmd& cmd, const Command& c, Io io, int& rc) {
    const std::string& word = c.words[0];
    // Exactly two characters: "D:\X" is not a drive change and goes on to match.
    if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]))) {
        rc = changeDrive(cmd, word[0], io);
        return true;
    }
    BuiltinArgs args;
    const Builtin* b = match(c, args);
    if (!b) return false;
    rc = b->run(cmd, args, io);
    return true;
}

int changeDrive(Cmd& cmd, char letter, Io io) {
    int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (!cmd.dos.driveExists(drive)) {
        complain(io, "Invalid drive");
        return 1;
    }
    // The drive must have its medium before it becomes current.
    std::string root(1, static_cast<char>('A' + drive));
    root += ":\\";
    std::string host;
    if (!cmd.dos.toHost(root, host)) {
        complain(io, "Not ready reading drive " + root.substr(0, 1));
        return 1;
    }
    return cmd.dos.selectDrive(drive) ? 0 : 1;
}

int cmdExit(Cmd& cmd, const BuiltinArgs&, Io) {
    cmd.exitRequested = true;
    return 0;
}

int cmdChdir(Cmd& cmd, const BuiltinArgs& a, Io io) {
    const std::string target = a.words.empty() ? std::string() : a.words[0];
    // "CD D:" reports the directory of that drive and changes nothing.
    bool driveOnly = target.size() == 2 && target[1] == ':';
    if (target.empty() || driveOnly) {
        int drive = driveOnly ? std::toupper(static_cast<unsigned char>(target[0])) - 'A'
                              : cmd.dos.currentDrive();
        std::string dir;
        if (!cmd.dos.driveExists(drive) || !cmd.dos.getCurrentDir(drive, dir)) {
            complain(io, "Invalid drive");
            return 1;
        }
        put(io.out, std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir + "\n");
        return 0;
    }
    if (!cmd.dos.changeDir(target)) {
        complain(io, "Invalid directory");
        return 1;
    }
    return 0;
}

int cmdCls(Cmd&, const BuiltinArgs&, Io io) {
    // A redirected CLS writes nothing, which keeps the escape sequences out of files.
    if (isatty(io.out)) put(io.out, "\x1b[H\x1b[2J");
    return 0;
}

int cmdEcho(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (!a.dotted && a.tail.empty()) {
        put(io.out, cmd.echo ? "ECHO is on\n" : "ECHO is off\n");
        return 0;
    }
    // Only a tail that is ON or OFF as a whole switches; "ECHO on top" prints its text, and the
    // dot makes "ECHO.ON" print "ON".
    std::string word = upper(a.tail);
    if (!a.dotted && (word == "ON" || word == "OFF")) {
        cmd.echo = word == "ON";
        return 0;
    }
    put(io.out, a.tail + "\n");
    return 0;
}

int cmdVer(Cmd&, const BuiltinArgs&, Io io) {
    put(io.out, "\nVardeck Command Interpreter Version 1.0\n");
    return 0;
}

} // namespace vd::varcmd
