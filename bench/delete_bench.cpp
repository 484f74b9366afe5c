// Deleting a tree of 10,000 files of 1-16 KiB in 100 directories: the shell's delete of
// the selected tree (listings, the deletes, the progress box and the re-read of the
// window) against `rm -r` of the same tree, in paired runs on freshly made trees.
// Goal: at least 0.8 times rm's speed (the medians of the paired runs).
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

#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDirs = 100, kFilesPerDir = 100;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string makeTemp(const char* what) {
    std::string tmpl = std::string("/tmp/vdbench-") + what + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    return mkdtemp(buf.data());
}

// TREE under `root`: 100 directories of 100 files, sizes 1-16 KiB (the same each time),
// written out to the disk before the clock starts.
void makeTree(const std::string& root) {
    std::string tree = root + "/tree";
    ::mkdir(tree.c_str(), 0755);
    std::vector<char> data(16384, 'x');
    unsigned seed = 12345;
    for (int d = 0; d < kDirs; ++d) {
        char dir[64];
        std::snprintf(dir, sizeof dir, "/dir%03d", d);
        std::string dpath = tree + dir;
        ::mkdir(dpath.c_str(), 0755);
        for (int f = 0; f < kFilesPerDir; ++f) {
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

double timeRm(const std::string& root) {
    std::string tree = root + "/tree";
    const char* argv[] = {"rm", "-r", tree.c_str(), nullptr};
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return msSince(t0);
}

// One shell on a headless machine with C: mapped to `root` and a window on it, TREE
// selected, deleted without the question.
double timeDelete(const std::string& root, const std::string& dataDir, bool& complete) {
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    vd::Dos dos({{'C', root, false}});
    dos.selectDrive(2);
    vd::ResidentBlock block{};
    vd::Shell shell(m, kit, dos, &block);
    shell.dataDir = dataDir;
    shell.exitProcess = [](int code) { std::exit(code); };
    vd::startShell(shell);
    if (vd::openDirWindow(shell, 'C') != 1) return -1;
    vd::DirWindow& w = *shell.desk.dirWindows[0];
    if (w.entryCount != 1) return -1;
    w.entries[0].selected = 1;
    w.selectedCount = 1;
    shell.cfg.confirmDelete = 0;
    auto t0 = Clock::now();
    vd::deleteSelection(shell, 0);
    double ms = msSince(t0);
    complete = w.entryCount == 0 && ::access((root + "/tree").c_str(), F_OK) != 0;
    if (::chdir("/") != 0) {}
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;  // paired runs
    std::string root = makeTemp("delete");
    std::string dataDir = makeTemp("data");
    std::ofstream(dataDir + "/VARDECK.CFG")
        << "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
    std::vector<double> rm, ours, ratios;
    bool allComplete = true;
    for (int round = 0; round < rounds; ++round) {
        // Each pair in both orders over the rounds, so neither side always goes first.
        double a = 0, b = 0;
        bool complete = false;
        for (int k = 0; k < 2; ++k) {
            makeTree(root);
            if ((k == 0) == (round % 2 == 0)) a = timeRm(root);
            else b = timeDelete(root, dataDir, complete);
        }
        if (a <= 0 || b <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        allComplete = allComplete && complete;
        rm.push_back(a);
        ours.push_back(b);
        ratios.push_back(a / b);
    }
    std::string cmd = "rm -rf '" + root + "' '" + dataDir + "'";
    if (std::system(cmd.c_str()) != 0) {}
    double mr = median(rm), mo = median(ours);
    std::printf("delete of %d files in %d directories (1-16 KiB), %d paired runs\n",
                kDirs * kFilesPerDir, kDirs, rounds);
    std::printf("  rm -r            median %8.1f ms\n", mr);
    std::printf("  deleteSelection  median %8.1f ms%s\n", mo, allComplete ? "" : "  (TREE NOT FULLY DELETED)");
    std::printf("  speed against rm: %.2fx of medians, %.2fx median of pairs (goal >= 0.80)\n",
                mr / mo, median(ratios));
    return allComplete ? 0 : 1;
}
