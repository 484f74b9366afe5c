/*
 * Reads lines and hands them to runLine until exitRequested is set or readLine finds no more
 * input. runInterpreter wraps the same loop in a session with its own Cmd, so the echo switch,
 * level and exit flag start afresh and the caller's stay as they are. Outside a pipe stage, the
 * session's exit code becomes the caller's errorLevel.
 */
#include "varcmd/interactive.h"

#include <unistd.h>

#include "varcmd/lineedit.h"
#include "varcmd/prompt.h"
#include "varcmd/run.h"

namespace vd::varcmd {

int runPromptLoop(Cmd& cmd, Io io) {
    LineHistory history;
    bool ranSomething = false;
    while (!cmd.exitRequested) {
        // A Ctrl+C noted during the last line must not count against the next one.
        clearInterrupt();
        if (cmd.echo) put(io.out, (ranSomething ? "\n" : "") + currentPrompt(cmd.dos));
        std::string line;
        if (!readLine(io.in, io.out, history, line)) break;
        if (cmd.echo && !isatty(io.in)) put(io.out, line + "\n");  // what a terminal would show
        ranSomething = splitWords(line).size() > 0;
        if (!ranSomething) continue;
        history.add(line);
        runLine(cmd, line, io);
    }
    return 0;
}

int runInterpreter(Cmd& cmd, const Command& c, Io io) {
    auto session = [&cmd, &c]() {
        Cmd inner(cmd.dos);
        inner.inChild = false;
        Io console{};
        for (size_t k = 1; k < c.words.size(); ++k) {
            std::string sw = upper(c.words[k].substr(0, 2));
            if (sw != "/C" && sw != "/K") continue;
            std::string line = c.words[k].substr(2);
            // c.tail starts after words[0], so skipping k words passes the switch: "COMMAND /Cdir
            // /w" gives "dir" and "/w", joined as "dir /w".
            std::string rest = textAfterWords(c.tail, k);
            if (!rest.empty()) line += (line.empty() ? "" : " ") + rest;
            int rc = runLine(inner, line, console);
            if (sw == "/C" || inner.exitRequested) return rc;
            break;
        }
        return runPromptLoop(inner, console);
    };
    // A pipe stage already has its own process, so the session runs right there.
    if (cmd.inChild) return takeStdHandles(io) ? session() : 1;
    pid_t pid = startChild(session, io);
    if (pid < 0) {
        complain(io, "Insufficient memory");
        return 1;
    }
    cmd.errorLevel = waitChild(pid);
    return cmd.errorLevel;
}

} // namespace vd::varcmd
