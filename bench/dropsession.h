// The file-operation benchmarks on the real programs: vardeck started in a pseudo-terminal
// on a desktop that a headless shell laid out and saved, an entry dragged with the mouse
// and dropped, the question answered with Enter, and the work timed from the drop to its
// end on disk (an inotify watch sees the entry's name appear or go); against it the other
// program (cp, rm) as a whole process on the same directories, from spawning it to
// reaping it. Each side's CPU time (user and system, every thread and process) is taken
// beside its wall time, and its memory by proportional set size beside resident size.
#pragma once
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/benchutil.h"
#include "bench/ptysession.h"
#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/dispatch.h"
#include "shell/persist/persist.h"

extern char** environ;

namespace dropbench {

using vdbench::Clock;
using vdbench::median;
using vdbench::msSince;

constexpr const char* kConfig = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
// Longer than the hold that turns a press on an entry into a drag (3 ticks).
constexpr int kHoldMs = 250;
constexpr int kStartTimeoutMs = 20000;
constexpr int kWorkTimeoutMs = 120000;

// A screen position, 0-based.
struct Cell {
    int row = -1, col = -1;
    bool found() const { return row >= 0; }
};

// What one measured run of a side gave.
struct Run {
    double wallMs = -1;  // -1: the run failed
    double cpuMs = 0;    // user + system of every process of the side
    double askedMs = 0;  // vardeck: from the drop to the answer sent (the question shown)
    long pssKiB = 0, rssKiB = 0;  // memory of every process of the side (peak where told)
};

// --- the desktop --------------------------------------------------------------------------

// A shell on a headless machine with the drives `drives` and the data directory `data`
// (which holds the settings); it loads a desktop saved there, as the real shell does.
struct HeadlessDesk {
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    std::unique_ptr<vd::Dos> dos;
    vd::ResidentBlock block{};
    std::unique_ptr<vd::Shell> shell;

    HeadlessDesk(const std::vector<vd::DriveMapEntry>& drives, const std::string& data) {
        dos = std::make_unique<vd::Dos>(drives);
        dos->selectDrive(2);
        shell = std::make_unique<vd::Shell>(m, kit, *dos, &block);
        shell->dataDir = data;
        shell->exitProcess = [](int code) { std::exit(code); };
        vd::startShell(*shell);
    }
    ~HeadlessDesk() {
        if (::chdir("/") != 0) {}
    }
    // Where `text` stands on the screen, in rows [from, to); not found: row -1.
    Cell find(const std::string& text, int from, int to) const {
        for (int r = from; r < to && r < m.screen.rows(); ++r) {
            std::string row = m.screen.rowText(r);
            size_t at = row.find(text);
            if (at != std::string::npos) return {r, static_cast<int>(at)};
        }
        return {};
    }
};

// A home for vardeck (its data directory under XDG_CONFIG_HOME) whose saved desktop holds
// a window on the root of each drive given: the first drive's window active and at the
// left, the second's at the right beside it. `pick` is the entry the benchmark drags
// (a DOS name), `target` where it is dropped: the second window, or the DEL icon.
struct Desk {
    std::string home;
    std::string drives;  // VARDECK_DRIVES
    Cell pick, drop;
    bool ok() const { return pick.found() && drop.found(); }
};

enum class DropOn { window, del };

inline Desk makeDesk(const std::string& c, const std::string& d, const std::string& pick, DropOn target) {
    Desk out;
    out.home = vdbench::makeTemp("home");
    std::string data = out.home + "/vardeck";
    ::mkdir(data.c_str(), 0700);
    std::ofstream(data + "/VARDECK.CFG") << kConfig;
    std::vector<vd::DriveMapEntry> map{{'C', c, false}};
    out.drives = "C=" + c;
    if (!d.empty()) {
        map.push_back({'D', d, false});
        out.drives += ";D=" + d;
    }
    constexpr int kRightLeft = 42;
    {
        HeadlessDesk h(map, data);
        vd::Shell& s = *h.shell;
        // The second window first, moved to the right: the first one opens on top of it.
        if (!d.empty()) {
            if (vd::openDirWindow(s, 'D') != 1) return out;
            vd::DirWindow& w = *s.desk.dirWindows.back();
            s.kit.activate(w.handle);
            s.kit.move(w.top, kRightLeft);
            w.left = kRightLeft;
        }
        if (vd::openDirWindow(s, 'C') != 1) return out;
        if (!vd::saveDesktop(s, vd::DesktopFile::saved)) return out;
    }
    // The saved desktop as the real shell shows it on its first start.
    HeadlessDesk h(map, data);
    if (h.shell->desk.dirWindows.empty()) return out;
    const vd::DirWindow& first = *h.shell->desk.dirWindows.back();
    out.pick = h.find(pick, first.top + 1, first.top + 1 + first.height);
    if (out.pick.found()) out.pick.col += 1;
    if (target == DropOn::del) {
        out.drop = h.find("DEL", h.m.screen.rows() - 5, h.m.screen.rows());
    } else if (h.shell->desk.dirWindows.size() > 1) {
        const vd::DirWindow& second = *h.shell->desk.dirWindows.front();
        out.drop = {second.top + second.height / 2, second.left + second.width / 2};
    }
    return out;
}

// --- measuring a process from outside -----------------------------------------------------

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A field of a /proc file ("Pss:" of smaps_rollup, "VmHWM:" of status) in KiB; 0 when missing.
inline long procKiB(pid_t pid, const char* file, const char* field) {
    std::string text = readText("/proc/" + std::to_string(pid) + "/" + file);
    size_t at = text.find(field);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + std::strlen(field));
}

// CPU time of a whole process (every thread, those ended too) in ms; -1 when it cannot be told.
inline double processCpuMs(pid_t pid) {
    clockid_t id;
    timespec ts{};
    if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &ts) != 0) return -1;
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The first child of `pid`, 0 when it has none.
inline pid_t childOf(pid_t pid) {
    std::string p = std::to_string(pid);
    std::istringstream in(readText("/proc/" + p + "/task/" + p + "/children"));
    pid_t child = 0;
    in >> child;
    return child;
}

// A program (looked up along PATH) run to its end, its output dropped: wall and CPU time
// from its rusage, its peak resident size; with `samplePss` its proportional set size
// read every few milliseconds while it runs (which costs it a little), the largest seen.
inline Run runProgram(const std::vector<std::string>& args, bool samplePss = false) {
    Run out;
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
    if (rc != 0) return out;
    int status = 0;
    rusage ru{};
    for (;;) {
        pid_t got = wait4(pid, &status, samplePss ? WNOHANG : 0, &ru);
        if (got == pid) break;
        if (got < 0) return out;
        out.pssKiB = std::max(out.pssKiB, procKiB(pid, "smaps_rollup", "Pss:"));
        usleep(2000);
    }
    double wall = msSince(t0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
    out.wallMs = wall;
    out.cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    out.rssKiB = ru.ru_maxrss;
    return out;
}

// --- vardeck in a pseudo-terminal ----------------------------------------------------------

// An inotify watch on a directory for a name that appears there (made, or renamed into
// place) or goes.
class NameWatch {
public:
    NameWatch(const std::string& dir, const std::string& name, bool appears) : name_(name) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), appears ? IN_CREATE | IN_MOVED_TO : IN_DELETE | IN_MOVED_FROM);
    }
    ~NameWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;
    int fd() const { return fd_; }
    // Reads what is waiting; true once the name was seen.
    bool seen() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return seen_;
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && name_ == e->name) seen_ = true;
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

private:
    int fd_ = -1;
    std::string name_;
    bool seen_ = false;
};

// An SGR mouse report of the left button (0-based cell): pressed, moved with it held, released.
inline std::string mouseReport(char kind, Cell at) {
    int code = kind == 'm' ? 32 : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%d%c", code, at.col + 1, at.row + 1, kind == 'r' ? 'm' : 'M');
    return buf;
}

// The screen a terminal would show for what the renderer writes: characters placed at
// the cursor, which the cursor moves (CUP, CHA, CUF, CR, LF) and erases (ED, EL, ECH)
// move and clear; colours and modes are passed over.
class Grid {
public:
    Grid(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols), " ") {}

    void feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) byte(static_cast<unsigned char>(data[i]));
    }
    std::string row(int r) const {
        std::string out;
        for (int c = 0; c < cols_; ++c) out += cells_[static_cast<size_t>(r * cols_ + c)];
        return out;
    }
    bool shows(const std::string& text) const {
        for (int r = 0; r < rows_; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }

private:
    void put(const std::string& glyph) {
        if (col_ >= cols_) {  // past the last column: the next character wraps
            col_ = 0;
            row_ = std::min(row_ + 1, rows_ - 1);
        }
        cells_[static_cast<size_t>(row_ * cols_ + col_)] = glyph;
        ++col_;
    }
    void clear(int r, int from, int to) {
        for (int c = std::max(0, from); c < std::min(to, cols_); ++c) cells_[static_cast<size_t>(r * cols_ + c)] = " ";
    }
    int param(size_t k, int dflt) const { return k < params_.size() && params_[k] > 0 ? params_[k] : dflt; }
    void csi(char final) {
        switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
            col_ = std::clamp(param(1, 1) - 1, 0, cols_ - 1);
            break;
        case 'G': col_ = std::clamp(param(0, 1) - 1, 0, cols_ - 1); break;
        case 'C': col_ = std::min(col_ + param(0, 1), cols_ - 1); break;
        case 'X': clear(row_, col_, col_ + param(0, 1)); break;
        case 'K': {
            int mode = params_.empty() ? 0 : params_[0];
            clear(row_, mode == 0 ? col_ : 0, mode == 1 ? col_ + 1 : cols_);
            break;
        }
        case 'J':
            if (!params_.empty() && params_[0] == 2)
                for (int r = 0; r < rows_; ++r) clear(r, 0, cols_);
            break;
        default: break;
        }
    }
    void byte(unsigned char b) {
        if (state_ == State::escape) {
            state_ = b == '[' ? State::csi : b == ']' ? State::osc : State::text;
            params_.clear();
            private_ = false;
            return;
        }
        if (state_ == State::csi) {
            if (b >= '0' && b <= '9') {
                if (params_.empty()) params_.push_back(0);
                params_.back() = params_.back() * 10 + (b - '0');
            } else if (b == ';') {
                if (params_.empty()) params_.push_back(0);
                params_.push_back(0);
            } else if (b >= 0x40 && b <= 0x7E) {
                if (!private_) csi(static_cast<char>(b));
                state_ = State::text;
            } else {
                private_ = true;  // "?" and the like: a mode, nothing drawn
            }
            return;
        }
        if (state_ == State::osc) {
            if (b == 0x07 || b == '\\') state_ = State::text;
            return;
        }
        if (pending_ > 0) {
            glyph_.push_back(static_cast<char>(b));
            if (--pending_ == 0) put(glyph_);
            return;
        }
        if (b == 0x1b) state_ = State::escape;
        else if (b == '\r') col_ = 0;
        else if (b == '\n') row_ = std::min(row_ + 1, rows_ - 1);
        else if (b >= 0xC0) {
            glyph_.assign(1, static_cast<char>(b));
            pending_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else if (b >= 0x20 && b < 0x7F) {
            put(std::string(1, static_cast<char>(b)));
        }
    }

    enum class State { text, escape, csi, osc };
    int rows_, cols_;
    std::vector<std::string> cells_;
    int row_ = 0, col_ = 0;
    State state_ = State::text;
    std::vector<int> params_;
    bool private_ = false;
    std::string glyph_;
    int pending_ = 0;
};

// vardeck started on a desk; the launcher and the shell it runs.
class Vardeck : public vdbench::PtySession {
public:
    pid_t shellPid = 0;
    Grid screen{25, 80};

    // Reads what arrives within `ms` milliseconds into the screen; false once the
    // terminal is closed.
    bool take(int ms) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, ms);
        if (r <= 0) return r == 0 || errno == EINTR;
        char buf[16384];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        screen.feed(buf, static_cast<size_t>(n));
        return true;
    }
    // Reads for `ms` milliseconds.
    bool takeFor(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until)
            if (!take(1)) return false;
        return true;
    }
    // Waits until the screen shows every one of `texts`.
    bool waitShown(const std::vector<std::string>& texts, int timeoutMs) {
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        auto all = [&] {
            for (const std::string& t : texts)
                if (!screen.shows(t)) return false;
            return true;
        };
        while (!all())
            if (Clock::now() > until || !take(20)) return false;
        return true;
    }

    // Says what went wrong, with the end of the screen text; false.
    bool fail(const char* what) const {
        std::fprintf(stderr, "vardeck run: %s; the screen:\n", what);
        for (int r = 0; r < 25; ++r) std::fprintf(stderr, "%s\n", screen.row(r).c_str());
        return false;
    }

    bool begin(const std::string& program, const Desk& desk, const std::vector<std::string>& shown) {
        if (!start({program}, {{"HOME", desk.home}, {"XDG_CONFIG_HOME", desk.home}, {"VARDECK_DRIVES", desk.drives},
                               {"LANG", "C.UTF-8"}},
                   desk.home))
            return false;
        if (!waitShown(shown, kStartTimeoutMs) || !takeFor(kQuietMs)) return fail("the desktop did not show");
        shellPid = childOf(pid);
        return shellPid > 0 || fail("no shell process");
    }
    double cpuMs() const {
        double a = processCpuMs(pid), b = processCpuMs(shellPid);
        return a < 0 || b < 0 ? -1 : a + b;
    }
    long pssKiB() const { return procKiB(pid, "smaps_rollup", "Pss:") + procKiB(shellPid, "smaps_rollup", "Pss:"); }
    // Alt-X, then the launcher's exit status (-1 if it did not end in time).
    int quit() { return send("\x1bx") ? waitExit(10000) : -1; }
    long peakRssKiB() const { return procKiB(pid, "status", "VmHWM:") + procKiB(shellPid, "status", "VmHWM:"); }

    // The entry at desk.pick selected with a click, held until the drag shows its count
    // box, moved and released at desk.drop. Returns the time of the release.
    bool drag(const Desk& desk, Clock::time_point& dropped) {
        if (!send(mouseReport('p', desk.pick) + mouseReport('r', desk.pick)) || !waitShown({"1 Selected"}, 5000))
            return fail("the click selected nothing");
        if (!send(mouseReport('p', desk.pick)) || !takeFor(kHoldMs)) return false;
        if (!waitShown({"1 Item"}, 5000)) return fail("the hold showed no count box");
        constexpr int kSteps = 6;
        for (int k = 1; k <= kSteps; ++k) {
            Cell at{desk.pick.row + (desk.drop.row - desk.pick.row) * k / kSteps,
                    desk.pick.col + (desk.drop.col - desk.pick.col) * k / kSteps};
            if (!send(mouseReport('m', at)) || !takeFor(10)) return false;
        }
        dropped = Clock::now();
        return send(mouseReport('r', desk.drop));
    }

    // Reads the terminal until the watch sees its name (or the time runs out).
    bool waitFor(NameWatch& watch, int timeoutMs) {
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            pollfd p[2] = {{fd, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
            if (poll(p, 2, 100) < 0) continue;
            if (p[1].revents && watch.seen()) return true;
            if (p[0].revents && !take(0)) return false;
        }
        return false;
    }
};

// One drop on a started vardeck: dragged, dropped, `question` answered with Enter, timed
// from the drop to `name` appearing in (or going from) `watchDir`; CPU and memory of
// launcher and shell over that time.
// With VDBENCH_ATTACH set ("strace -c -o OUT -p {}"), that command is started on the
// shell's process id before the drag and interrupted once the work is done.
class Attached {
public:
    explicit Attached(pid_t shell) {
        const char* cmd = std::getenv("VDBENCH_ATTACH");
        if (!cmd || !*cmd) return;
        std::string line = cmd;
        for (size_t at; (at = line.find("{}")) != std::string::npos;) line.replace(at, 2, std::to_string(shell));
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", ("exec " + line).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(500000);  // time to attach
    }
    ~Attached() {
        if (pid_ <= 0) return;
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    pid_t pid_ = -1;
};

inline Run dropAndWait(Vardeck& v, const Desk& desk, const std::string& question, const std::string& watchDir,
                       const std::string& name, bool appears) {
    Run out;
    NameWatch watch(watchDir, name, appears);
    Attached attached(v.shellPid);
    double cpu0 = v.cpuMs();
    Clock::time_point dropped;
    if (watch.fd() < 0 || !v.drag(desk, dropped)) return out;
    if (!v.waitShown({question}, 10000) || !v.send("\r")) return v.fail("the drop asked nothing"), out;
    out.askedMs = msSince(dropped);
    if (!v.waitFor(watch, kWorkTimeoutMs)) return v.fail("the work did not end on disk"), out;
    out.wallMs = msSince(dropped);
    out.cpuMs = v.cpuMs() - cpu0;
    out.pssKiB = v.pssKiB();
    out.rssKiB = v.peakRssKiB();
    return out;
}

// --- figures ---------------------------------------------------------------------------------

struct Spread {
    double median = 0, min = 0, max = 0;
};
inline Spread spread(const std::vector<double>& v) {
    if (v.empty()) return {};
    return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// Interleaved pairs: `prepare` before every run, one warm-up run of each side, then
// `rounds` pairs, each in the other order than the one before.
struct Pairs {
    std::vector<Run> theirs, ours;
    std::vector<double> ratios;  // ours / theirs by wall time, pair by pair
    bool ok = true;
};
inline Pairs pairs(int rounds, const std::function<void()>& prepare, const std::function<Run()>& theirs,
                   const std::function<Run()>& ours) {
    Pairs p;
    prepare();
    theirs();
    prepare();
    ours();
    for (int r = 0; r < rounds; ++r) {
        Run a, b;
        for (int k = 0; k < 2; ++k) {
            prepare();
            if ((k == 0) == (r % 2 == 0)) a = theirs();
            else b = ours();
        }
        if (a.wallMs <= 0 || b.wallMs <= 0) {
            p.ok = false;
            continue;
        }
        p.theirs.push_back(a);
        p.ours.push_back(b);
        p.ratios.push_back(b.wallMs / a.wallMs);
    }
    return p;
}

inline std::vector<double> field(const std::vector<Run>& runs, double Run::*f) {
    std::vector<double> out;
    for (const Run& r : runs) out.push_back(r.*f);
    return out;
}

// Prints the pairs' figures; true when the median of the pairs' ratios is at most `goal`.
inline bool report(const char* what, const char* theirName, const Pairs& p, double goal, const Run& theirMem,
                   const Run& ourMem) {
    auto line = [](const char* name, const std::vector<Run>& runs, const Run& mem) {
        Spread w = spread(field(runs, &Run::wallMs)), c = spread(field(runs, &Run::cpuMs));
        std::printf("  %-8s wall %8.1f ms (min %7.1f, max %7.1f)   CPU %8.1f ms (min %7.1f, max %7.1f)\n", name,
                    w.median, w.min, w.max, c.median, c.min, c.max);
        std::printf("  %-8s memory: PSS %.1f MB, RSS %.1f MB (peak)\n", "", static_cast<double>(mem.pssKiB) / 1024.0,
                    static_cast<double>(mem.rssKiB) / 1024.0);
    };
    std::printf("%s, %zu interleaved pairs%s\n", what, p.ratios.size(), p.ok ? "" : " (A RUN FAILED)");
    line(theirName, p.theirs, theirMem);
    line("vardeck", p.ours, ourMem);
    Spread asked = spread(field(p.ours, &Run::askedMs));
    std::printf("  %-8s of that from the drop to the question answered: %.1f ms (min %.1f, max %.1f)\n", "", asked.median,
                asked.min, asked.max);
    Spread r = spread(p.ratios);
    std::vector<double> cpuRatios;
    for (size_t k = 0; k < p.ours.size(); ++k) cpuRatios.push_back(p.ours[k].cpuMs / p.theirs[k].cpuMs);
    Spread rc = spread(cpuRatios);
    bool met = p.ok && !p.ratios.empty() && r.median <= goal;
    std::printf("  vardeck / %s: wall %.2fx (min %.2f, max %.2f), CPU %.2fx (min %.2f, max %.2f); goal wall <= %.2fx: %s\n",
                theirName, r.median, r.min, r.max, rc.median, rc.min, rc.max, goal, met ? "met" : "NOT MET");
    return met;
}

// The path of vardeck beside this benchmark program.
inline std::string vardeckPath() {
    std::string self = vdbench::selfPath();
    return self.substr(0, self.rfind('/') + 1) + "vardeck";
}

} // namespace dropbench
