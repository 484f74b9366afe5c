// What the file-operation benchmarks share beside benchutil.h: paired runs of two
// programs, peak memory, the tree they copy and delete, and a shell on a headless machine
// with its drives mapped.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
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
#include "shell/fileops/fileops.h"

extern char** environ;

namespace bench {

using vdbench::Clock;
using vdbench::median;
using vdbench::msSince;
using vdbench::makeTemp;
using vdbench::removeTree;
// Runs a program (looked up along PATH) to its end; its wall time in ms, -1 on failure.
inline double timeProgram(const std::vector<std::string>& args) { return vdbench::timeProcess(args); }

// Paired runs: each round times the reference program and ours once each, in turns
// first, with `prepare` before every run. `ours` returns its time and sets its bool to
// whether it did the whole work. False when a run failed.
struct Pairs {
    std::vector<double> theirs, ours, ratios;  // ms; theirs / ours
    bool whole = true;
};
template <class Prepare, class Theirs, class Ours>
bool pairedRuns(int rounds, Prepare prepare, Theirs theirs, Ours ours, Pairs& out) {
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        for (int k = 0; k < 2; ++k) {
            prepare();
            if ((k == 0) == (round % 2 == 0)) {
                a = theirs();
            } else {
                bool whole = false;
                b = ours(whole);
                out.whole = out.whole && whole;
            }
        }
        if (a <= 0 || b <= 0) return false;
        out.theirs.push_back(a);
        out.ours.push_back(b);
        out.ratios.push_back(a / b);
    }
    return true;
}

// A field of /proc/self/status in KiB ("VmHWM"), -1 when missing.
inline long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// The tree the file-operation benchmarks work on: 100 directories of 100 files at `tree`,
// sizes 1-16 KiB (the same each time), written out to the disk before any clock starts.
constexpr int kTreeDirs = 100, kTreeFilesPerDir = 100;
inline void makeTree(const std::string& tree) {
    ::mkdir(tree.c_str(), 0755);
    std::vector<char> data(16384, 'x');
    unsigned seed = 12345;
    for (int d = 0; d < kTreeDirs; ++d) {
        char dir[64];
        std::snprintf(dir, sizeof dir, "/dir%03d", d);
        std::string dpath = tree + dir;
        ::mkdir(dpath.c_str(), 0755);
        for (int f = 0; f < kTreeFilesPerDir; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/file%03d.dat", f);
            seed = seed * 1103515245u + 12345u;
            size_t size = 1024 + (seed >> 8) % (15 * 1024 + 1);
            int fd = ::open((dpath + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            if (::write(fd, data.data(), size) < 0) {}
            ::close(fd);
        }
    }
    ::sync();
}

// A started shell on a headless machine; C: is `root`.
struct HeadlessShell {
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    vd::Dos dos;
    vd::ResidentBlock block{};
    std::string dataDir = makeTemp("data");
    vd::Shell shell{m, kit, dos, &block};

    explicit HeadlessShell(const std::string& root) : dos({{'C', root, false}}) {
        std::ofstream(dataDir + "/VARDECK.CFG")
            << "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
        dos.selectDrive(2);
        shell.dataDir = dataDir;
        shell.exitProcess = [](int code) { std::exit(code); };
        vd::startShell(shell);
    }
    ~HeadlessShell() {
        if (::chdir("/") != 0) {}
        removeTree(dataDir);
    }
    // A directory window on a DOS directory ("C:\SRC"); its index, -1 on failure.
    int openWindow(const std::string& dir) {
        if (vd::openDirWindow(shell, 'C') != 1) return -1;
        int i = static_cast<int>(shell.desk.dirWindows.size()) - 1;
        vd::DirWindow& w = *shell.desk.dirWindows[i];
        w.path = dir + "\\*.*";
        kit.activate(w.handle);
        return vd::readDirectory(shell, w, i) ? i : -1;
    }
};

} // namespace bench
