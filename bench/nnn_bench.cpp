// Vardeck against nnn, both as whole processes in a pseudo-terminal of 80x25
// (TERM=xterm-256color) on the same directories: vardeck started with a desktop file that
// opens a window on the directory, against `nnn DIR`. Each run goes from the start to the
// frame that shows the listing (the first name, and vardeck's status line, written, then
// 100 ms without output), then the program is told to quit and reaped.
//  - CPU: user + system time of every process and thread (the launcher, the shell it
//    waited for and the shell's threads; nnn), from the start to the exit, beside the wall
//    time to the frame; at 1,000, 10,000 and 100,000 entries. Goal: CPU at most 0.9 times
//    nnn's at every size.
//  - Start-up: the wall time to the first frame on an empty directory. Goal: at most 0.9.
//  - Memory, taken at the frame: PSS and RSS summed over the processes (launcher and
//    shell; nnn), from /proc/PID/smaps_rollup, and their anonymous memory; with 13,500 and
//    100,000 entries. Goal: PSS at most 0.9 times nnn's; anonymous memory per entry (beyond
//    the empty directory's) at most 80 bytes.
//  - Repaint: the bytes of the first frame, a full repaint, on the empty directory and on
//    1,000 entries. Goal: at most 1.2 times nnn's.
// Medians of interleaved pairs (each pair in the other order than the one before), with
// the minimum and maximum.
//
//   nnn_bench [pairs [bin directory]]     (pairs: at least 9; 9; vardeck from the directory
//                                          this program is in, or the one given)
//   nnn is taken from PATH; without it: apt-get install nnn
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/listing_dirs.h"
#include "bench/ptysession.h"

namespace {

using vdbench::makeTemp;
using vdbench::removeTree;

// PSS, RSS and anonymous memory in KiB, summed over processes.
struct Memory {
    long pss = 0, rss = 0, anon = 0;
};

// What one run took; ok false when it failed.
struct Run {
    bool ok = false;
    double wallMs = 0, cpuMs = 0;
    Memory mem;
    double bytes = 0;
};

void addRollup(pid_t pid, Memory& m) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long kib = 0;
        if (!(fields >> key >> kib)) continue;
        if (key == "Pss:") m.pss += kib;
        else if (key == "Rss:") m.rss += kib;
        else if (key == "Anonymous:") m.anon += kib;
    }
}

// The process and its descendants.
void addTree(pid_t pid, Memory& m) {
    addRollup(pid, m);
    std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(taskDir.c_str());
    if (d == nullptr) return;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream children(taskDir + "/" + e->d_name + "/children");
        pid_t child = 0;
        while (children >> child) addTree(child, m);
    }
    ::closedir(d);
}

double cpuMs(const rusage& u) {
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

Run runOnce(const std::vector<std::string>& argv, const std::string& home, const std::string& dir,
            const std::vector<std::string>& texts, const std::string& quitKeys) {
    Run r;
    vdbench::PtySession s;
    if (!s.start(argv,
                 {{"HOME", home}, {"XDG_CONFIG_HOME", home}, {"VARDECK_DRIVES", "C=" + dir}, {"LANG", "C.UTF-8"}},
                 dir))
        return r;
    r.wallMs = s.frameWith(texts, 30000);
    r.bytes = static_cast<double>(s.bytes);
    addTree(s.pid, r.mem);
    s.send(quitKeys);
    if (r.wallMs < 0 || s.waitExit(5000) != 0) return r;
    r.cpuMs = cpuMs(s.usage);
    r.ok = true;
    return r;
}

struct Stat {
    double med = 0, min = 0, max = 0;
};
Stat stat(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {vdbench::median(v), v.front(), v.back()};
}

// The figures of one directory: each side's runs, and the pairs' ratios.
struct Pairs {
    std::vector<Run> nnn, ours;
    bool ok = true;
    template <typename F> Stat of(const std::vector<Run>& runs, F f) const {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(f(r));
        return stat(v);
    }
    template <typename F> Stat ratio(F f) const {
        std::vector<double> v;
        for (size_t i = 0; i < nnn.size(); ++i) v.push_back(f(nnn[i]) > 0 ? f(ours[i]) / f(nnn[i]) : 0);
        return stat(v);
    }
};

Pairs measure(const std::string& nnn, const std::string& vardeck, const std::string& dir, int count, int pairs) {
    std::string home = vdbench::makeScreenHome(dir);
    std::vector<std::string> first = {"F000000.DAT"}, window = {"F000000.DAT", " Files in "};
    if (count == 0) {
        first.clear();
        window = {" Files in "};
    }
    auto byNnn = [&] { return runOnce({nnn, dir}, home, dir, first, "q"); };
    auto byVardeck = [&] { return runOnce({vardeck}, home, dir, window, "\x1bx"); };
    Pairs p;
    byNnn();
    byVardeck();
    for (int i = 0; i < pairs; ++i) {
        Run a, b;
        if (i % 2 == 0) {
            a = byNnn();
            b = byVardeck();
        } else {
            b = byVardeck();
            a = byNnn();
        }
        p.ok = p.ok && a.ok && b.ok;
        p.nnn.push_back(a);
        p.ours.push_back(b);
    }
    removeTree(home);
    return p;
}

const char* verdict(bool ok, double ratio, double goal) {
    if (!ok) return "A RUN FAILED";
    return ratio <= goal ? "met" : "NOT met";
}

void printRow(const char* what, const Stat& n, const Stat& o, const Stat& r) {
    std::printf("  %-12s nnn %9.2f (%.2f-%.2f)  vardeck %9.2f (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n", what, n.med,
                n.min, n.max, o.med, o.min, o.max, r.med, r.min, r.max);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int pairs = std::max(9, argc > 1 ? std::atoi(argv[1]) : 9);
    const std::string nnn = vdbench::onPath("nnn");
    if (nnn.empty()) {
        std::printf("nnn is not installed (apt-get install nnn): nothing measured\n");
        return 1;
    }
    const std::string self = vdbench::selfPath();
    const std::string bin = argc > 2 ? std::string(argv[2]) + "/" : self.substr(0, self.rfind('/') + 1);
    const std::string vardeck = bin + "vardeck";
    if (::access(vardeck.c_str(), X_OK) != 0) {
        std::printf("%s not built: nothing measured\n", vardeck.c_str());
        return 1;
    }
    std::printf("vardeck (a window on the directory) against nnn DIR, whole processes in a pseudo-terminal of\n"
                "  80x25; medians of %d interleaved pairs (min-max); CPU = user + system of every process and\n"
                "  thread, start to exit; memory at the frame showing the listing, summed over the processes\n",
                pairs);
    std::vector<std::pair<int, std::string>> dirs;
    for (int count : {0, 1000, 10000, 13500, 100000}) {
        std::string dir = makeTemp("nnn-dir");
        vdbench::fillDirectory(dir, count);
        dirs.emplace_back(count, dir);
    }
    ::sleep(2);  // past the moment the directories were written
    long anonEmpty = 0;
    for (const auto& [count, dir] : dirs) {
        Pairs p = measure(nnn, vardeck, dir, count, pairs);
        std::printf("\n%d entries%s\n", count, p.ok ? "" : " (A RUN FAILED)");
        auto wall = [](const Run& r) { return r.wallMs; };
        auto cpu = [](const Run& r) { return r.cpuMs; };
        auto pss = [](const Run& r) { return static_cast<double>(r.mem.pss); };
        auto rss = [](const Run& r) { return static_cast<double>(r.mem.rss); };
        auto anon = [](const Run& r) { return static_cast<double>(r.mem.anon); };
        auto bytes = [](const Run& r) { return r.bytes; };
        Stat wallR = p.ratio(wall), cpuR = p.ratio(cpu), pssR = p.ratio(pss), bytesR = p.ratio(bytes);
        printRow("wall ms", p.of(p.nnn, wall), p.of(p.ours, wall), wallR);
        printRow("CPU ms", p.of(p.nnn, cpu), p.of(p.ours, cpu), cpuR);
        printRow("PSS KiB", p.of(p.nnn, pss), p.of(p.ours, pss), pssR);
        printRow("RSS KiB", p.of(p.nnn, rss), p.of(p.ours, rss), p.ratio(rss));
        printRow("anon KiB", p.of(p.nnn, anon), p.of(p.ours, anon), p.ratio(anon));
        printRow("frame bytes", p.of(p.nnn, bytes), p.of(p.ours, bytes), bytesR);
        const double ourAnon = p.of(p.ours, anon).med;
        if (count == 0) {
            anonEmpty = static_cast<long>(ourAnon);
            std::printf("  goal start-up wall <= 0.90: %s\n", verdict(p.ok, wallR.med, 0.9));
        }
        if (count == 1000 || count == 10000 || count == 100000)
            std::printf("  goal CPU <= 0.90: %s\n", verdict(p.ok, cpuR.med, 0.9));
        if (count == 0 || count == 1000)
            std::printf("  goal repaint bytes <= 1.20: %s\n", verdict(p.ok, bytesR.med, 1.2));
        if (count == 13500 || count == 100000) {
            double perEntry = (ourAnon - static_cast<double>(anonEmpty)) * 1024.0 / count;
            std::printf("  anonymous memory per entry: %.1f bytes\n", perEntry);
            std::printf("  goal PSS <= 0.90: %s; goal anonymous per entry <= 80: %s\n",
                        verdict(p.ok, pssR.med, 0.9), verdict(p.ok, perEntry, 80));
        }
    }
    for (auto& d : dirs) removeTree(d.second);
    return 0;
}
