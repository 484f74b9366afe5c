/*
 * Takes a command line from its text to an exit code. runLine parses it and hands a single command
 * to runCommand, or several to runPipe, whose child processes call runCommand for their own stage.
 * runCommand opens the redirections, lets runWords pick what to run, and closes them afterwards.
 * The Cmd passed along holds the shared state: the batch file being run, the mark that a CALL is
 * under way, whether this is already a child process, and the error level. The returned code and
 * the error level are separate: several failures return 1 and leave the level alone.
 */
#include "varcmd/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "varcmd/args.h"
#include "varcmd/batch.h"
#include "varcmd/builtins.h"
#include "varcmd/interactive.h"
#include "varcmd/lookup.h"
#include "varcmd/redirect.h"

namespace vd::varcmd {

namespace {

std::string startFailure(int err) {
    return err == EACCES || err == EPERM ? "Access denied" : "Bad command or file name";
}

int runHostProgram(Cmd& cmd, const Location& loc, const Command& c, Io io) {
    std::vector<std::string> argv{loc.hostPath};
    std::vector<std::string> words(c.words.begin() + 1, c.words.end());
    for (std::string& a : translateArguments(cmd.dos, words)) argv.push_back(std::move(a));
    if (cmd.inChild) {
        // A stage of a pipe is a process of its own already: the program takes its place.
        if (takeStdHandles(io)) execProgram(loc.hostPath, argv);
        // Reached only when the handles could not be taken or the exec failed, since a successful
        // exec does not return.
        complain(Io{}, startFailure(errno));
        return 1;
    }
    pid_t pid = startProgram(loc.hostPath, argv, io);
    if (pid < 0) {
        complain(io, startFailure(errno));
        return 1;
    }
    // Set only once a program has run; one that could not be started returns 1 and leaves the old
    // level.
    cmd.errorLevel = waitChild(pid);
    return cmd.errorLevel;
}

int runWords(Cmd& cmd, const Command& c, Io io) {
    bool calling = cmd.callNext;
    // Cleared before anything runs, so that the mark holds for this command alone and not for
    // commands started from within it.
    cmd.callNext = false;
    int rc = 0;
    if (runBuiltin(cmd, c, io, rc)) return rc;
    const std::string& word = c.words[0];
    if (namesInterpreter(word)) return runInterpreter(cmd, c, io);
    Location loc = lookUp(cmd.dos, word);
    switch (loc.kind) {
    case Found::none:
        complain(io, "Bad command or file name");
        return 1;
    case Found::dosProgram:
        complain(io, "Cannot run a DOS program on this system");
        return 1;
    case Found::batch:
        if (cmd.batch && !calling) {
            // Named without CALL, a batch file ends the one running and takes its place.
            cmd.batch->chainPending = true;
            cmd.batch->chainPath = loc.dosPath;
            cmd.batch->chainParams = c.words;
            return cmd.errorLevel;
        }
        return runBatch(cmd, loc.dosPath, c.words, io);
    case Found::program:
        break;
    }
    return runHostProgram(cmd, loc, c, io);
}

int runPipe(Cmd& cmd, const Pipeline& p, Io io) {
    std::vector<pid_t> pids;
    int prevRead = -1;
    size_t n = p.commands.size();
    for (size_t i = 0; i < n; ++i) {
        bool last = i + 1 == n;
        int fds[2] = {-1, -1};
        if (!last && pipe2(fds, O_CLOEXEC) != 0) {
            complain(io, "Too many open files");
            break;
        }
        Io stage = io;
        if (prevRead >= 0) stage.in = prevRead;
        if (!last) stage.out = fds[1];
        // The writing stage must not keep the pipe's read end, or it would never notice that its
        // reader has gone. Close-on-exec is not enough, because a built-in runs without an exec.
        std::vector<int> closeInChild;
        if (!last) closeInChild.push_back(fds[0]);
        const Command& c = p.commands[i];
        pid_t pid = startChild([&] {
            Cmd child = cmd;
            child.inChild = true;
            child.batch = nullptr;
            return runCommand(child, c, Io{});
        }, stage, closeInChild);
        if (pid > 0) pids.push_back(pid);
        // The parent drops its copies before the next stage starts; a write end left open anywhere
        // would keep the reader from seeing end of file.
        if (prevRead >= 0) ::close(prevRead);
        if (!last) ::close(fds[1]);
        // After the last stage this is -1, so the close below the loop acts only when the loop was
        // broken off.
        prevRead = fds[0];
    }
    if (prevRead >= 0) ::close(prevRead);
    int rc = 1;
    for (pid_t pid : pids) rc = waitChild(pid);
    cmd.errorLevel = rc;
    return rc;
}

} // namespace

int runCommand(Cmd& cmd, const Command& c, Io io) {
    if (!c.words.empty() && upper(c.words[0]) == "IF") {
        // The redirections of "IF condition command" are the command's: a file is made
        // or emptied only when the condition holds and the command runs.
        Command cond;
        cond.words = splitWords(c.text);
        cond.tail = textAfterWords(c.text, 1);
        return runWords(cmd, cond, io);
    }
    Io use = io;
    std::string error;
    // Input is opened first: with "SORT < A > B" and no A, the command fails before B is emptied.
    if (!c.inFile.empty()) {
        use.in = openRedirectInput(cmd.dos, c.inFile, error);
        if (use.in < 0) {
            complain(io, error);
            return 1;
        }
    }
    if (!c.outFile.empty()) {
        use.out = openRedirectOutput(cmd.dos, c.outFile, c.append, error);
        if (use.out < 0) {
            complain(io, error);
            if (use.in != io.in) ::close(use.in);
            return 1;
        }
    }
    // A line of redirections alone, such as "> B", still creates or empties B and gives 0.
    int rc = c.words.empty() ? 0 : runWords(cmd, c, use);
    if (use.in != io.in) ::close(use.in);
    if (use.out != io.out) ::close(use.out);
    return rc;
}

int runLine(Cmd& cmd, const std::string& line, Io io) {
    Pipeline p;
    if (!parseLine(line, p)) {
        complain(io, "Syntax error");
        return 1;
    }
    if (p.commands.empty()) return 0;
    if (p.commands.size() == 1) return runCommand(cmd, p.commands[0], io);
    return runPipe(cmd, p, io);
}

} // namespace vd::varcmd
