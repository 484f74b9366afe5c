// Opening a directory window: reading the directory, its aliases, the sort, the layout
// and the first frame, on a headless machine.
//  1. Process against process: a driver process (this program with --open) that starts a
//     shell on an empty C:, opens one window on D: = the directory, presents the frame and
//     exits, against `find DIR -maxdepth 1 -printf '%y %s %T@ %f\n'` as a whole process,
//     at 1,000, 10,000 and 100,000 entries; medians of paired runs. Goal: at most 0.9
//     times find at 10,000 and 100,000 entries.
//  2. In the process, for every sort order: openDirWindow (the first read of the
//     directory, every name made) and readDirectory again (the directory unchanged),
//     against find's net time (find on the directory minus find on an empty directory,
//     measured in the same run).
//  3. On screen, against nnn (when it is installed): vardeck started in a pseudo-terminal
//     with a desktop file that opens a window on the directory, against `nnn DIR`, each
//     from its start to the last byte of the frame that shows the listing (the first
//     name and, for vardeck, the window's status line written, then a pause); medians of
//     paired runs. Goal: no slower than nnn.
//  4. Memory: the peak resident memory a window of 13,500 and of 100,000 entries adds to
//     the shell, in bytes per entry beyond the entry's host name. Goal: under 100.
//
//   dirwin_bench [rounds]          all figures (rounds: paired runs, at least 5; 11)
//   dirwin_bench --screen-only [rounds]   the figures on screen alone
//   dirwin_bench --memory-only     the memory figures alone
//   dirwin_bench --open C DIR DATA ORDER   (driver) one window on DIR, then exit
//   dirwin_bench --memory[-search|-on-c] DIR   (internal) one shell with one window
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/listing_dirs.h"
#include "bench/ptysession.h"
#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"

namespace {

using vdbench::Clock;
using vdbench::makeTemp;
using vdbench::median;
using vdbench::msSince;
using vdbench::removeTree;
using vdbench::Bench;
using vdbench::fillDirectory;
using vdbench::kConfig;
using vdbench::makeScreenHome;
using vdbench::onPath;

std::string makeDataDir() {
    std::string data = makeTemp("data");
    std::ofstream(data + "/VARDECK.CFG") << kConfig;
    return data;
}

// The driver: a shell, one window on D: sorted by `order`, its frame presented.
int openMode(const char* c, const char* dir, const char* data, int order) {
    Bench b(c, dir, data);
    b.shell->cfg.defaultSortOrder = static_cast<int16_t>(order);
    if (vd::openDirWindow(*b.shell, 'D') != 1) return 1;
    b.m.present();
    std::printf("%d\n", b.shell->desk.dirWindows[0]->entryCount);
    return 0;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS" ...), -1 when missing.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line, key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// The big directory is D: (the shell starts on C:, an empty directory), or with
// `onC` the start drive itself, which start-up already searches for its files.
// With `searchOnly` the directory is only searched through the DOS layer, no window:
// the share of the DOS layer's own tables. Prints the resident memory before the
// window, the peak after it, and the entries.
int memoryMode(const char* dir, bool onC, bool searchOnly) {
    std::string empty = makeTemp("c"), data = makeDataDir();
    {
        Bench b(onC ? dir : empty, onC ? std::string() : std::string(dir), data);
        long before = statusKiB("VmRSS");
        int n = 0;
        if (searchOnly) {
            vd::FindData fd;
            for (bool more = b.dos->findFirst("D:\\*.*", vd::kAttrDirectory, fd); more; more = b.dos->findNext(fd))
                ++n;
        } else {
            if (vd::openDirWindow(*b.shell, onC ? 'C' : 'D') != 1) return 1;
            n = b.shell->desk.dirWindows[0]->entryCount;
        }
        std::printf("%ld %ld %d\n", before, statusKiB("VmHWM"), n);
        if (::chdir("/") != 0) {}
    }
    removeTree(empty);
    removeTree(data);
    return 0;
}

// Runs this program again in memory mode, so that the peak belongs to that shell alone.
// Returns the bytes per entry of a window on D: beyond the host names.
double reportMemory(const std::string& self, int entries) {
    std::string dir = makeTemp("mem");
    size_t nameBytes = fillDirectory(dir, entries);
    if (::chdir("/") != 0) {}  // the DOS layer follows its current directory on the host
    double perEntry = -1;
    std::printf("memory of a window of %d entries (host names %.1f bytes each on average):\n", entries,
                static_cast<double>(nameBytes) / entries);
    for (const char* where : {"--memory-search", "--memory", "--memory-on-c"}) {
        std::string cmd = "'" + self + "' " + where + " '" + dir + "'";
        FILE* p = popen(cmd.c_str(), "r");
        long before = 0, peak = 0;
        int listed = 0;
        if (p && std::fscanf(p, "%ld %ld %d", &before, &peak, &listed) == 3 && listed > 0) {
            double added = static_cast<double>(peak - before) * 1024;
            double beyond = (added - static_cast<double>(nameBytes)) / listed;
            bool window = std::strcmp(where, "--memory") == 0;
            if (window) perEntry = beyond;
            std::printf("  %-36s resident %.1f MB before, peak %.1f MB after: %.0f bytes per entry, "
                        "%.0f beyond the host name%s\n",
                        std::strcmp(where, "--memory-on-c") == 0 ? "window on the start drive C:"
                        : window                                 ? "window on D:"
                                                                 : "DOS search of D: alone, no window",
                        static_cast<double>(before) / 1024, static_cast<double>(peak) / 1024, added / listed,
                        beyond, window ? (beyond < 100 ? " (goal < 100: met)" : " (goal < 100: NOT met)") : "");
        } else {
            std::printf("  %s: measurement failed\n", where);
        }
        if (p) pclose(p);
    }
    removeTree(dir);
    return perEntry;
}

const char* kOrderNames[] = {"none", "name", "date", "size", "type"};

// Process against process, medians of paired runs. Returns the ratio (median of the
// pairs' ratios).
double processFigures(const std::string& self, const std::string& emptyC, const std::string& dataDir,
                      const std::string& dir, int count, int rounds) {
    auto find = [&] { return vdbench::timeProcess(vdbench::findArgs(dir)); };
    auto window = [&] { return vdbench::timeProcess({self, "--open", emptyC, dir, dataDir, "1"}); };
    vdbench::Paired p = vdbench::pairedRuns(rounds, find, window);
    double ratio = median(p.ratio);
    std::printf("%8d  %10.2f  %10.2f  %6.2f  %s\n", count, median(p.a), median(p.b), ratio,
                !p.ok ? "A RUN FAILED"
                : count < 10000 ? ""
                : ratio <= 0.9  ? "goal <= 0.90: met"
                                : "goal <= 0.90: NOT met");
    return ratio;
}

void inProcessFigures(const std::string& emptyC, const std::string& dataDir, const std::string& dir,
                      int rounds) {
    const std::string emptyDir = emptyC;
    std::vector<double> findNet;
    for (int r = 0; r < rounds; ++r) {
        double full = vdbench::timeProcess(vdbench::findArgs(dir));
        double empty = vdbench::timeProcess(vdbench::findArgs(emptyDir));
        findNet.push_back(full - empty);
    }
    double findMs = median(findNet);
    for (int order = 0; order <= 4; ++order) {
        std::vector<double> firsts, agains;
        int listed = 0;
        for (int r = 0; r < rounds; ++r) {
            Bench b(emptyC, dir, dataDir);
            b.shell->cfg.defaultSortOrder = static_cast<int16_t>(order);
            auto t0 = Clock::now();
            if (vd::openDirWindow(*b.shell, 'D') != 1) {
                std::printf("open failed\n");
                return;
            }
            b.m.present();
            firsts.push_back(msSince(t0));
            vd::DirWindow& w = *b.shell->desk.dirWindows[0];
            t0 = Clock::now();
            vd::readDirectory(*b.shell, w, 0);
            b.m.present();
            agains.push_back(msSince(t0));
            listed = w.entryCount;
        }
        double first = median(firsts), again = median(agains);
        std::printf("%8d  %-5s  %10.2f  %10.2f  %12.2f  %6.2f  %6.2f  %9.3f\n", listed, kOrderNames[order],
                    first, again, findMs, first / findMs, again / findMs, 1000.0 * first / listed);
    }
}

// --- on screen -----------------------------------------------------------------------------

// From the start to the frame showing the listing; -1 when it did not come.
double timeOnScreen(const std::vector<std::string>& argv, const std::string& home, const std::string& dir,
                    const std::vector<std::string>& texts, const std::string& quitKeys) {
    vdbench::PtySession s;
    if (!s.start(argv,
                 {{"HOME", home}, {"XDG_CONFIG_HOME", home}, {"VARDECK_DRIVES", "C=" + dir}, {"LANG", "C.UTF-8"}},
                 dir))
        return -1;
    double ms = s.frameWith(texts, 30000);
    s.send(quitKeys);
    if (s.waitExit(5000) != 0) return -1;
    return ms;
}

void screenFigures(const std::string& self, const std::vector<std::pair<int, std::string>>& dirs, int rounds) {
    std::string nnn = onPath("nnn");
    if (nnn.empty()) {
        std::printf("On screen against nnn: nnn is not installed, not measured\n");
        return;
    }
    std::string vardeck = self.substr(0, self.rfind('/') + 1) + "vardeck";
    if (::access(vardeck.c_str(), X_OK) != 0) {
        std::printf("On screen against nnn: %s not built, not measured\n", vardeck.c_str());
        return;
    }
    std::printf("On screen, from the start to the frame that shows the listing: vardeck with a desktop file\n"
                "  opening a window on the directory, against nnn DIR; both in a pseudo-terminal of 80x25,\n"
                "  names only, sorted by name; medians of %d paired runs\n",
                rounds);
    std::printf("%8s  %10s  %10s  %6s\n", "entries", "nnn ms", "vardeck ms", "ratio");
    // An empty directory first: the start-up of each.
    std::string empty = makeTemp("screen-empty");
    std::vector<std::pair<int, std::string>> measured = {{0, empty}};
    for (const auto& d : dirs)
        if (d.first >= 10000) measured.push_back(d);
    for (const auto& [count, dir] : measured) {
        std::string home = makeScreenHome(dir);
        // The first entry by name in both, and the window's status line.
        std::vector<std::string> first = {"F000000.DAT"}, window = {"F000000.DAT", " Files in "};
        if (count == 0) {
            first.clear();
            window = {" Files in "};
        }
        auto byNnn = [&] { return timeOnScreen({nnn, dir}, home, dir, first, "q"); };
        auto byVardeck = [&] { return timeOnScreen({vardeck}, home, dir, window, "\x1bx"); };
        vdbench::Paired p = vdbench::pairedRuns(rounds, byNnn, byVardeck);
        double ratio = median(p.ratio);
        std::printf("%8d  %10.2f  %10.2f  %6.2f  %s\n", count, median(p.a), median(p.b), ratio,
                    !p.ok           ? "A RUN FAILED"
                    : count == 0    ? ""
                    : ratio <= 1.0  ? "goal <= 1.00: met"
                                    : "goal <= 1.00: NOT met");
        removeTree(home);
    }
    removeTree(empty);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--open") == 0) return openMode(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return memoryMode(argv[2], false, false);
    if (argc == 3 && std::strcmp(argv[1], "--memory-on-c") == 0) return memoryMode(argv[2], true, false);
    if (argc == 3 && std::strcmp(argv[1], "--memory-search") == 0) return memoryMode(argv[2], false, true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string self = vdbench::selfPath();
    if (argc == 2 && std::strcmp(argv[1], "--memory-only") == 0) {
        reportMemory(self, 13500);
        reportMemory(self, 100000);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--screen-only") == 0) {
        std::vector<std::pair<int, std::string>> dirs;
        for (int count : {10000, 100000}) {
            std::string dir = makeTemp("dir");
            fillDirectory(dir, count);
            dirs.emplace_back(count, dir);
        }
        ::sleep(4);  // past the moment the directories were written
        screenFigures(self, dirs, argc > 2 ? std::atoi(argv[2]) : 9);
        for (auto& d : dirs) removeTree(d.second);
        return 0;
    }
    const int rounds = std::max(5, argc > 1 ? std::atoi(argv[1]) : 11);
    const int inProcessRounds = std::max(5, rounds / 2);

    std::string emptyC = makeTemp("c"), dataDir = makeDataDir();
    std::vector<std::pair<int, std::string>> dirs;
    for (int count : {1000, 10000, 100000}) {
        std::string dir = makeTemp("dir");
        fillDirectory(dir, count);
        dirs.emplace_back(count, dir);
    }
    std::printf("Opening a window (read, aliases, sort by name, layout, first frame), process against "
                "process:\n  a driver process (headless shell, one window, exit) against find DIR "
                "-maxdepth 1 -printf '%%y %%s %%T@ %%f\\n', both whole processes; medians of %d paired runs\n",
                rounds);
    std::printf("%8s  %10s  %10s  %6s\n", "entries", "find ms", "window ms", "ratio");
    processFigures(self, emptyC, dataDir, emptyC, 0, rounds);
    for (auto& [count, dir] : dirs) processFigures(self, emptyC, dataDir, dir, count, rounds);

    std::printf("\nIn the process, every sort order: openDirWindow (first read) and readDirectory again (the "
                "directory unchanged),\n  against find's net time (find on the directory minus find on an empty "
                "directory, same run); medians of %d runs\n",
                inProcessRounds);
    std::printf("%8s  %-5s  %10s  %10s  %12s  %6s  %6s  %9s\n", "entries", "order", "first ms", "again ms",
                "find net ms", "first", "again", "us/entry");
    for (auto& [count, dir] : dirs) inProcessFigures(emptyC, dataDir, dir, inProcessRounds);
    if (::chdir("/") != 0) {}
    std::printf("\n");
    screenFigures(self, dirs, rounds);
    for (auto& d : dirs) removeTree(d.second);
    removeTree(emptyC);
    removeTree(dataDir);
    std::printf("\n");
    reportMemory(self, 13500);
    reportMemory(self, 100000);
    return 0;
}
