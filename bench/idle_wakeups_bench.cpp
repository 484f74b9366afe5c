// Wake-ups of the idle shell: the real `vardeck` started in two pseudo-terminals of
// 80x25 (TERM=xterm-256color, a temporary data directory and drive C:), one with the
// clock shown and one without, left alone on the desktop. Once start-up is over, the
// shell's (varshell's) voluntary context switches are counted from /proc/PID/status
// over the same 60 seconds in both: each time it wakes it goes to sleep again once, so
// every wake-up counts one. Goals: at most one wake-up a minute with the clock, none
// without it.
//
// Usage: idle_wakeups_bench [BIN_DIR [SECONDS]]; the programs are looked for beside this
// benchmark (the build's bin directory) unless BIN_DIR is given.
#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The default settings with the clock (the 22nd number) on or off; the screen blanks
// after 5 minutes, beyond the measurement.
std::string configFor(bool clock) {
    return std::string("3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 ") + (clock ? "1" : "0") +
           " 23 0 0 0\n";
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A temporary home for one run: the settings and drive C:, removed afterwards.
struct Home {
    std::string root;
    explicit Home(bool clock) {
        char tmpl[] = "/tmp/vd-idle-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        root = tmpl;
        if (mkdir((root + "/vardeck").c_str(), 0700) != 0 || mkdir((root + "/c").c_str(), 0700) != 0 ||
            !writeFile(root + "/vardeck/VARDECK.CFG", configFor(clock)) ||
            !writeFile(root + "/c/README.TXT", "hello\n"))
            root.clear();
    }
    ~Home() {
        if (root.empty()) return;
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) {}
    }
};

// vardeck on a pseudo-terminal whose output is read and dropped, as a terminal would.
struct Run {
    pid_t pid = -1;
    int fd = -1;
    size_t bytes = 0;

    bool start(const std::string& program, const Home& home) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid = forkpty(&fd, nullptr, nullptr, &ws);
        if (pid < 0) return false;
        if (pid == 0) {
            if (chdir((home.root + "/c").c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("XDG_CONFIG_HOME", home.root.c_str(), 1);
            setenv("VARDECK_DRIVES", ("C=" + home.root + "/c").c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(program.c_str(), "vardeck", static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }
    void take() {
        char buf[8192];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) bytes += static_cast<size_t>(n);
    }
    ~Run() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
    }
};

// Reads both terminals for `ms` milliseconds.
void serve(Run& a, Run& b, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        pollfd fds[2] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        if (fds[0].revents & POLLIN) a.take();
        if (fds[1].revents & POLLIN) b.take();
        // A terminal no program holds open (not yet, or no more) reports a hang-up at
        // once: wait a little instead of spinning.
        if (((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR)) &&
            !((fds[0].revents | fds[1].revents) & POLLIN))
            usleep(10000);
    }
}

// The shell the launcher runs: its child named varshell.
pid_t shellOf(pid_t launcher) {
    DIR* d = opendir("/proc");
    if (d == nullptr) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(d)) {
        const long pid = std::atol(e->d_name);
        if (pid <= 0) continue;
        FILE* f = std::fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r");
        if (f == nullptr) continue;
        char line[512] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = '\0';
        const char* close = std::strrchr(line, ')');
        long ppid = 0;
        if (std::strstr(line, "(varshell)") != nullptr && close != nullptr &&
            std::sscanf(close + 2, "%*c %ld", &ppid) == 1 && ppid == launcher) {
            found = static_cast<pid_t>(pid);
            break;
        }
    }
    closedir(d);
    return found;
}

// Voluntary context switches of a process so far (each a sleep it went into, and so one
// wake-up); -1 when unknown. Involuntary ones (preempted while it ran anyway) are none.
long long switchesOf(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return -1;
    long long n = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &n) == 1) break;
    std::fclose(f);
    return n;
}

// Absolute: the runs start in their own directories.
std::string binDir(int argc, char** argv) {
    if (argc > 1) {
        char full[4096];
        return realpath(argv[1], full) != nullptr ? full : argv[1];
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    self[n] = '\0';
    std::string s(self);
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string program = binDir(argc, argv) + "/vardeck";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    if (access(program.c_str(), X_OK) != 0 || seconds <= 0) {
        std::fprintf(stderr, "idle_wakeups_bench: %s not found (or no time to measure)\n", program.c_str());
        return 1;
    }
    Home withClock(true), without(false);
    Run a, b;
    if (withClock.root.empty() || without.root.empty() || !a.start(program, withClock) ||
        !b.start(program, without)) {
        std::fprintf(stderr, "idle_wakeups_bench: cannot set up the runs\n");
        return 1;
    }
    serve(a, b, 2000);  // start-up and the first frame
    const pid_t shellA = shellOf(a.pid), shellB = shellOf(b.pid);
    const long long a0 = switchesOf(shellA), b0 = switchesOf(shellB);
    if (shellA < 0 || shellB < 0 || a0 < 0 || b0 < 0 || a.bytes == 0 || b.bytes == 0) {
        std::fprintf(stderr, "idle_wakeups_bench: the shells did not start (%zu and %zu bytes written)\n",
                     a.bytes, b.bytes);
        return 1;
    }
    const size_t bytesA = a.bytes, bytesB = b.bytes;
    serve(a, b, seconds * 1000);
    const long long a1 = switchesOf(shellA), b1 = switchesOf(shellB);
    if (a1 < 0 || b1 < 0) {
        std::fprintf(stderr, "idle_wakeups_bench: a shell ended during the measurement\n");
        return 1;
    }
    const long long wakeA = a1 - a0, wakeB = b1 - b0;
    const long long minutes = (seconds + 59) / 60;
    std::printf("idle varshell over %d s, clock shown: %lld wake-ups, %zu bytes written "
                "(goal <= 1 a minute) %s\n",
                seconds, wakeA, a.bytes - bytesA, wakeA <= minutes ? "ok" : "MISSED");
    std::printf("idle varshell over %d s, no clock: %lld wake-ups, %zu bytes written (goal 0) %s\n", seconds,
                wakeB, b.bytes - bytesB, wakeB == 0 ? "ok" : "MISSED");
    return 0;
}
