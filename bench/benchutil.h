// Small helpers the benchmarks share: wall-clock milliseconds, temporary directories,
// medians, a whole process timed, and a program run on a pseudo-terminal of 80x25 whose
// output is taken and dropped.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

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

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The path of the running program (for a benchmark that runs itself as a driver).
inline std::string selfPath() {
    char buf[4096] = {};
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Wall time in ms of one whole process, from spawning it to reaping it, its standard
// output sent to /dev/null (the program is looked for along PATH). -1 when it could not
// be started or did not exit with 0.
inline double timeProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    auto t0 = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = msSince(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The run of find that the listing benchmarks compare with: one stat per entry, and a
// line of type, size, time and name printed for each.
inline std::vector<std::string> findArgs(const std::string& dir) {
    return {"find", dir, "-maxdepth", "1", "-printf", "%y %s %T@ %f\n"};
}

// Paired runs of two measurements: one warm-up of each, then `rounds` pairs, each pair in
// the other order than the one before so that neither side always goes first.
struct Paired {
    std::vector<double> a, b, ratio;  // ratio: b / a of each pair
    bool ok = true;                   // no run failed
};
inline Paired pairedRuns(int rounds, const std::function<double()>& a, const std::function<double()>& b) {
    Paired p;
    a();
    b();
    for (int r = 0; r < rounds; ++r) {
        double x = 0, y = 0;
        if (r % 2 == 0) {
            x = a();
            y = b();
        } else {
            y = b();
            x = a();
        }
        if (x <= 0 || y <= 0) p.ok = false;
        p.a.push_back(x);
        p.b.push_back(y);
        p.ratio.push_back(x > 0 ? y / x : 0);
    }
    return p;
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
