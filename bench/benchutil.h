// Small helpers the benchmarks share: wall-clock milliseconds, temporary directories,
// and a program run on a pseudo-terminal of 80x25 whose output is taken and dropped.
#pragma once
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vdbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline std::string makeTemp(const char* what) {
    std::string tmpl = std::string("/tmp/vdbench-") + what + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    return made ? made : "";
}

inline void removeTree(const std::string& path) {
    if (path.empty()) return;
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// Runs `child` in a new process on a pseudo-terminal of 80x25 with TERM=xterm-256color
// (it ends the process itself) and plays the terminal, taking everything written.
// Returns the wait status, -1 when the process could not be made.
inline int runInPty(const std::function<void()>& child) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        child();
        _exit(0);
    }
    char buf[65536];
    int status = 0;
    for (;;) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 100) > 0 && read(master, buf, sizeof buf) <= 0) {
            // the program closed the terminal
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    close(master);
    return status;
}

} // namespace vdbench
