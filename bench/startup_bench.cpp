// Start-up and idle cost of the built programs, run in a pseudo-terminal of 80x25 with
// TERM=xterm-256color, a temporary data directory holding the default VARDECK.CFG and
// a temporary directory as drive C:
//  - the time from starting `vardeck` to its first complete frame: the output has
//    written the menu titles and the DEL icon's text, and then pauses;
//  - the CPU share of the shell on the idle desktop, the clock running, over 10 seconds
//    after start-up (goal: under 1% of one core).
// The programs are looked for beside this benchmark (the build's bin directory), or in
// the directory given as the first argument.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kConfig = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
// Output that stops for this long after the first frame's texts counts as a finished frame.
constexpr int kQuietMs = 100;
constexpr int kRuns = 10;
constexpr int kIdleSeconds = 10;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool writeFile(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

void removeTree(const std::string& path) {
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            std::string sub = path + "/" + e->d_name;
            struct stat st {};
            if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(sub);
            else
                unlink(sub.c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

// The screen text the output carries, escape sequences left out.
void appendText(const char* data, size_t n, std::string& text, int& escState) {
    for (size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (escState == 0) {
            if (c == '\x1b')
                escState = 1;
            else
                text += c;
        } else if (escState == 1) {
            escState = (c == '[') ? 2 : (c == ']') ? 3 : 0;
        } else if (escState == 2) {
            if (c >= 0x40 && c <= 0x7E) escState = 0;
        } else if (c == '\x07' || c == '\\') {  // the end of an OSC string
            escState = 0;
        }
    }
}

struct Sandbox {
    std::string root, config, drive;

    bool make() {
        char tmpl[] = "/tmp/vd-startup-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return false;
        root = tmpl;
        config = root + "/config";
        drive = root + "/c";
        return mkdir(config.c_str(), 0700) == 0 && mkdir((config + "/vardeck").c_str(), 0700) == 0 &&
               mkdir(drive.c_str(), 0700) == 0 && mkdir((drive + "/WORK").c_str(), 0700) == 0 &&
               writeFile(config + "/vardeck/VARDECK.CFG", kConfig) &&
               writeFile(drive + "/README.TXT", "hello\n");
    }
    ~Sandbox() {
        if (!root.empty()) removeTree(root);
    }
};

// One run of `vardeck` in a pseudo-terminal.
class Session {
public:
    pid_t pid = -1;
    int fd = -1;
    Clock::time_point started;
    std::string text;     // the screen text written so far
    size_t bytes = 0;     // all bytes written so far

    bool start(const std::string& program, const Sandbox& box) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        started = Clock::now();
        pid = forkpty(&fd, nullptr, nullptr, &ws);
        if (pid < 0) return false;
        if (pid == 0) {
            if (chdir(box.drive.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("XDG_CONFIG_HOME", box.config.c_str(), 1);
            setenv("VARDECK_DRIVES", ("C=" + box.drive).c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(program.c_str(), "vardeck", static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Reads what arrives within `ms` milliseconds; false once the pty is closed.
    bool read(int ms) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, ms);
        if (r <= 0) return r == 0 || errno == EINTR;
        char buf[8192];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        bytes += static_cast<size_t>(n);
        appendText(buf, static_cast<size_t>(n), text, escState_);
        return true;
    }

    // Keeps reading for `ms` milliseconds.
    bool drain(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                until - Clock::now()).count());
            if (!read(std::max(left, 1))) return false;
        }
        return true;
    }

    bool firstFrameTexts() const {
        for (const char* t : {"Info", "File", "View", "Sort", "Options", "DEL"})
            if (text.find(t) == std::string::npos) return false;
        return true;
    }

    // Waits for the first complete frame; its time in ms after the start, or -1.
    double firstFrame(double timeoutMs, size_t& frameBytes) {
        double last = -1;
        while (msSince(started) < timeoutMs) {
            size_t before = bytes;
            if (!read(kQuietMs)) return -1;
            if (bytes != before) {
                last = msSince(started);
            } else if (firstFrameTexts() && last >= 0) {
                frameBytes = bytes;
                return last;
            }
        }
        return -1;
    }

    // Alt-X, then the launcher's exit status (-1 if it did not end in time).
    int quit() {
        const char altX[] = "\x1bx";
        if (write(fd, altX, 2) != 2) return -1;
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (!read(20)) usleep(20000);
        }
        return -1;
    }

    ~Session() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
    }

private:
    int escState_ = 0;
};

// The pid of the child of `parent` named `name`, or -1.
pid_t childNamed(pid_t parent, const char* name) {
    DIR* d = opendir("/proc");
    if (d == nullptr) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        std::string path = std::string("/proc/") + e->d_name + "/stat";
        FILE* f = std::fopen(path.c_str(), "r");
        if (f == nullptr) continue;
        char line[1024] = {};
        size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = '\0';
        const char* open = std::strchr(line, '(');
        const char* close = std::strrchr(line, ')');
        if (open == nullptr || close == nullptr) continue;
        std::string comm(open + 1, close);
        char state = 0;
        long ppid = 0;
        if (std::sscanf(close + 2, "%c %ld", &state, &ppid) != 2) continue;
        if (comm == name && ppid == parent && state != 'Z') {
            found = static_cast<pid_t>(pid);
            break;
        }
    }
    closedir(d);
    return found;
}

// CPU time of a process in seconds: from schedstat (nanoseconds) where the kernel keeps
// it, else utime + stime from stat; -1 when neither can be read.
double cpuSeconds(pid_t pid) {
    std::string base = "/proc/" + std::to_string(pid);
    if (FILE* f = std::fopen((base + "/schedstat").c_str(), "r")) {
        unsigned long long ns = 0;
        int got = std::fscanf(f, "%llu", &ns);
        std::fclose(f);
        if (got == 1) return static_cast<double>(ns) / 1e9;
    }
    FILE* f = std::fopen((base + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char line[1024] = {};
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    const char* close = std::strrchr(line, ')');
    if (close == nullptr) return -1;
    // Fields after the command: state is field 3; utime and stime are fields 14 and 15.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string binDir(int argc, char** argv) {
    if (argc > 1) return argv[1];
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    self[n] = '\0';
    std::string s(self);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string program = binDir(argc, argv) + "/vardeck";
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "startup_bench: %s not found\n", program.c_str());
        return 1;
    }
    Sandbox box;
    if (!box.make()) {
        std::fprintf(stderr, "startup_bench: cannot make the temporary directories\n");
        return 1;
    }

    // (a) Start-up to the first complete frame, over several runs.
    std::vector<double> times;
    size_t frameBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        Session s;
        if (!s.start(program, box)) {
            std::fprintf(stderr, "startup_bench: forkpty failed\n");
            return 1;
        }
        size_t b = 0;
        double ms = s.firstFrame(10000, b);
        if (ms < 0) {
            std::fprintf(stderr, "startup_bench: no complete frame within 10 s; screen text:\n%s\n",
                         s.text.c_str());
            return 1;
        }
        times.push_back(ms);
        frameBytes = b;
        int rc = s.quit();
        if (rc != 0) {
            std::fprintf(stderr, "startup_bench: Alt-X ended vardeck with %d\n", rc);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to first complete frame (%d runs): median %.1f ms, min %.1f ms, max %.1f ms; "
                "%zu bytes written\n",
                kRuns, times[times.size() / 2], times.front(), times.back(), frameBytes);
    std::printf("  (the frame counts as complete after %d ms without output; that pause is not included)\n",
                kQuietMs);

    // (b) CPU share of the idle desktop with the clock running.
    Session s;
    if (!s.start(program, box)) return 1;
    size_t b = 0;
    if (s.firstFrame(10000, b) < 0) {
        std::fprintf(stderr, "startup_bench: no complete frame for the idle run\n");
        return 1;
    }
    s.drain(1000);  // start-up is over
    pid_t shell = childNamed(s.pid, "varshell");
    if (shell < 0) {
        std::fprintf(stderr, "startup_bench: no varshell process under the launcher\n");
        return 1;
    }
    double shell0 = cpuSeconds(shell), launcher0 = cpuSeconds(s.pid);
    size_t bytes0 = s.bytes;
    auto t0 = Clock::now();
    s.drain(kIdleSeconds * 1000);
    double wall = msSince(t0) / 1000.0;
    double shell1 = cpuSeconds(shell), launcher1 = cpuSeconds(s.pid);
    size_t idleBytes = s.bytes - bytes0;
    int rc = s.quit();
    if (shell0 < 0 || shell1 < 0) {
        std::fprintf(stderr, "startup_bench: cannot read the shell's CPU time\n");
        return 1;
    }
    double share = 100.0 * (shell1 - shell0) / wall;
    std::printf("idle desktop, clock running, %.1f s: varshell %.3f%% of one core (%.1f ms CPU), "
                "launcher %.3f%%; %zu bytes written; goal: under 1%% -> %s\n",
                wall, share, 1000.0 * (shell1 - shell0), 100.0 * (launcher1 - launcher0) / wall, idleBytes,
                share < 1.0 ? "met" : "NOT met");
    if (rc != 0) {
        std::fprintf(stderr, "startup_bench: Alt-X ended vardeck with %d\n", rc);
        return 1;
    }
    return 0;
}
