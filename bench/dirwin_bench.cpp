// Reading a directory into a window (search, sort, layout and the first frame in video
// memory) against `find DIR -maxdepth 1 -printf ...` on the same directory, for 1,000,
// 10,000 and 100,000 entries and every sort order; and the peak resident memory of the
// shell with a 13,500-entry window open.
//
//   dirwin_bench            all figures
//   dirwin_bench --memory-only      the peak memory figures alone
//   dirwin_bench --memory[-on-c] DIR   (internal) one shell with one window; prints VmHWM
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string makeTemp(const char* what) {
    std::string tmpl = std::string("/tmp/vdbench-") + what + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    return mkdtemp(buf.data());
}

void removeTree(const std::string& path) {
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// `count` entries: one in 50 a subdirectory, the rest files of varied sizes, names in
// the mixed style of a real directory (8.3 names and long ones needing aliases).
void fillDirectory(const std::string& dir, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 3 == 0) std::snprintf(name, sizeof name, "F%06d.DAT", i);
        else std::snprintf(name, sizeof name, "report_%06d_final.txt", i);
        std::string path = dir + "/" + name;
        if (i % 50 == 0) {
            ::mkdir(path.c_str(), 0755);
            continue;
        }
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) continue;
        if (i % 7 == 0 && ::ftruncate(fd, static_cast<off_t>(i) * 37) != 0) {}
        ::close(fd);
    }
}

// Wall time of one run of find, output to /dev/null.
double timeFind(const std::string& dir) {
    const char* argv[] = {"find", dir.c_str(), "-maxdepth", "1", "-printf", "%y %s %T@ %f\n", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &fa, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = msSince(t0);
    posix_spawn_file_actions_destroy(&fa);
    return ms;
}

// One shell on a headless machine with C: mapped to `dir`.
struct Bench {
    std::string dataDir;
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    std::unique_ptr<vd::Dos> dos;
    vd::ResidentBlock block{};
    std::unique_ptr<vd::Shell> shell;

    // C: is `dir`; with `dDrive` given, D: is that directory.
    explicit Bench(const std::string& dir, const std::string& dDrive = {}) {
        dataDir = makeTemp("data");
        std::ofstream(dataDir + "/VARDECK.CFG")
            << "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
        std::vector<vd::DriveMapEntry> map{{'C', dir, false}};
        if (!dDrive.empty()) map.push_back({'D', dDrive, false});
        dos = std::make_unique<vd::Dos>(map);
        dos->selectDrive(2);
        shell = std::make_unique<vd::Shell>(m, kit, *dos, &block);
        shell->dataDir = dataDir;
        shell->exitProcess = [](int code) { std::exit(code); };
        vd::startShell(*shell);
    }
    ~Bench() { removeTree(dataDir); }
};

double best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

// A field of /proc/self/status in KiB ("VmHWM", "RssAnon" ...), -1 when missing.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line, key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

long vmHwmKiB() {
    long hwm = statusKiB("VmHWM");
    if (hwm >= 0) return hwm;
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The big directory is D: (the shell starts on C:, an empty directory), or with
// `onC` the start drive itself, which start-up already searches for its files.
// With `searchOnly` the directory is only searched through the DOS layer, no window:
// the share of the DOS layer's own tables.
int memoryMode(const char* dir, bool onC, bool searchOnly = false) {
    long before = 0;
    std::string empty = makeTemp("c");
    {
        Bench b(onC ? dir : empty, onC ? std::string() : std::string(dir));
        before = vmHwmKiB();
        if (searchOnly) {
            vd::FindData fd;
            int n = 0;
            for (bool more = b.dos->findFirst("D:\\*.*", vd::kAttrDirectory, fd); more; more = b.dos->findNext(fd)) ++n;
            std::printf("%ld %ld %d %ld %ld\n", before, vmHwmKiB(), n, statusKiB("RssAnon"), statusKiB("RssFile"));
        } else {
            if (vd::openDirWindow(*b.shell, onC ? 'C' : 'D') != 1) return 1;
            std::printf("%ld %ld %d %ld %ld\n", before, vmHwmKiB(), b.shell->desk.dirWindows[0]->entryCount,
                        statusKiB("RssAnon"), statusKiB("RssFile"));
        }
        if (::chdir("/") != 0) {}
    }
    removeTree(empty);
    return 0;
}

// Runs this program again in memory mode, so that the peak belongs to that shell alone.
void reportMemory(const char* self, int entries) {
    std::string dir = makeTemp("mem");
    fillDirectory(dir, entries);
    if (::chdir("/") != 0) {}  // the DOS layer follows its current directory on the host
    for (const char* where : {"--memory-search", "--memory", "--memory-on-c"}) {
        std::string cmd = std::string("'") + self + "' " + where + " '" + dir + "'";
        FILE* p = popen(cmd.c_str(), "r");
        long before = 0, after = 0, anon = 0, file = 0;
        int listed = 0;
        if (p && std::fscanf(p, "%ld %ld %d %ld %ld", &before, &after, &listed, &anon, &file) == 5)
            std::printf("%s: peak resident (VmHWM) after start-up %.1f MB, with %d entries %.1f MB "
                        "(goal < 8 MB); resident then: anonymous %.1f MB, program and libraries %.1f MB\n",
                        std::strcmp(where, "--memory-on-c") == 0 ? "window on the start drive C:"
                        : std::strcmp(where, "--memory") == 0    ? "window on D:"
                                                                 : "DOS search of D: alone, no window",
                        static_cast<double>(before) / 1024, listed, static_cast<double>(after) / 1024,
                        static_cast<double>(anon) / 1024, static_cast<double>(file) / 1024);
        else
            std::printf("peak memory: measurement failed\n");
        if (p) pclose(p);
    }
    removeTree(dir);
}

const char* kOrderNames[] = {"none", "name", "date", "size", "type"};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return memoryMode(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--memory-on-c") == 0) return memoryMode(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "--memory-search") == 0) return memoryMode(argv[2], false, true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char self[4096] = {};
    ssize_t selfLen = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const char* selfPath = selfLen > 0 ? self : argv[0];
    if (argc == 2 && std::strcmp(argv[1], "--memory-only") == 0) {
        reportMemory(selfPath, 13500);
        return 0;
    }

    std::printf("readDirectory (search, sort, layout, first frame) vs find -maxdepth 1 -printf\n");
    std::printf("%8s  %-5s  %10s  %10s  %10s  %6s  %9s\n", "entries", "order", "first ms", "again ms",
                "find ms", "ratio", "us/entry");
    // The directory is D:; the shell starts on an empty C:, so the first read of D: is
    // the DOS layer's first look at it too.
    std::string emptyC = makeTemp("c");
    for (int count : {1000, 10000, 100000}) {
        std::string dir = makeTemp("dir");
        fillDirectory(dir, count);
        const int runs = count >= 100000 ? 5 : (count >= 10000 ? 11 : 15);
        std::vector<double> finds;
        for (int i = 0; i < runs; ++i) finds.push_back(timeFind(dir));
        double findMs = best(finds);

        for (int order = 0; order <= 4; ++order) {
            std::vector<double> firsts, agains;
            int listed = 0;
            for (int r = 0; r < runs; ++r) {
                Bench b(emptyC, dir);
                b.shell->cfg.defaultSortOrder = static_cast<int16_t>(order);
                auto t0 = Clock::now();
                if (vd::openDirWindow(*b.shell, 'D') != 1) {
                    std::printf("open failed\n");
                    return 1;
                }
                firsts.push_back(msSince(t0));
                vd::DirWindow& w = *b.shell->desk.dirWindows[0];
                t0 = Clock::now();
                vd::readDirectory(*b.shell, w, 0);
                agains.push_back(msSince(t0));
                listed = w.entryCount;
            }
            double first = best(firsts), again = best(agains);
            std::printf("%8d  %-5s  %10.2f  %10.2f  %10.2f  %6.2f  %9.3f\n", listed, kOrderNames[order], first,
                        again, findMs, std::max(first, again) / findMs, 1000.0 * std::max(first, again) / listed);
        }
        if (::chdir("/") != 0) {}
        removeTree(dir);
    }
    removeTree(emptyC);
    reportMemory(selfPath, 13500);
    return 0;
}
