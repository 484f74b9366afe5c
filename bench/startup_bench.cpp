// Start-up and idle cost of the built programs, run in a pseudo-terminal of 80x25 with
// TERM=xterm-256color, a temporary data directory holding the default VARDECK.CFG and
// a temporary directory as drive C:
//  - the time from starting `vardeck` to its first complete frame: the output has
//    written the menu titles and the DEL icon's text, and then pauses;
//  - the CPU share of the real varshell on the idle desktop, the clock running, over 10
//    seconds after start-up (goal: under 1% of one core), and its wake-ups meanwhile.
// The programs are looked for beside this benchmark (the build's bin directory), or in
// the directory given as the first argument.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ptysession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kConfig = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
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

// One run of `vardeck` in a pseudo-terminal, in the sandbox.
class Session : public vdbench::PtySession {
public:
    bool start(const std::string& program, const Sandbox& box) {
        return PtySession::start({program}, {{"XDG_CONFIG_HOME", box.config}, {"VARDECK_DRIVES", "C=" + box.drive},
                                             {"LANG", "C.UTF-8"}},
                                 box.drive);
    }

    // Waits for the first complete frame; its time in ms after the start, or -1.
    double firstFrame(double timeoutMs, size_t& frameBytes) {
        double ms = frameWith({"Info", "File", "View", "Sort", "Options", "DEL"}, timeoutMs);
        frameBytes = bytes;
        return ms;
    }

    // Alt-X, then the launcher's exit status (-1 if it did not end in time).
    int quit() { return send("\x1bx") ? waitExit(10000) : -1; }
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

// The times a process gave up the processor to wait (voluntary context switches): its
// wake-ups while idle; -1 when they cannot be read.
long wakeUps(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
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
                vdbench::PtySession::kQuietMs);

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
    long wakes0 = wakeUps(shell);
    size_t bytes0 = s.bytes;
    auto t0 = Clock::now();
    s.drain(kIdleSeconds * 1000);
    double wall = msSince(t0) / 1000.0;
    double shell1 = cpuSeconds(shell), launcher1 = cpuSeconds(s.pid);
    long wakes1 = wakeUps(shell);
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
    if (wakes0 >= 0 && wakes1 >= 0)
        std::printf("  varshell woke %ld times in those %.1f s (%.1f a second)\n", wakes1 - wakes0, wall,
                    static_cast<double>(wakes1 - wakes0) / wall);
    if (rc != 0) {
        std::fprintf(stderr, "startup_bench: Alt-X ended vardeck with %d\n", rc);
        return 1;
    }
    return 0;
}
