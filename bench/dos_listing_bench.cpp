// Listing a large directory of long names through the DOS layer (find first / find next,
// every entry needing an alias, in groups that clash so that hashed aliases are made),
// against `find DIR -maxdepth 1 -printf '%y %s %T@ %f\n'` on the same directory, which
// does the same stat per entry; at 10,000 and 100,000 entries.
//  - Process against process: a driver process (this program with --list) that makes a
//    DOS layer, lists the directory once and exits, against find as a whole process;
//    medians of paired runs. Goal: at most 0.9 times find.
//  - In the process: the first listing (every alias made) and a second one (the names
//    known), against find's net time (find on the directory minus find on an empty
//    directory, in the same run); and how the cost grows from 10,000 to 100,000 entries
//    (linear: 10).
//
//   dos_listing_bench [rounds]     all figures (rounds: paired runs, at least 5)
//   dos_listing_bench --list ROOT  (driver) list ROOT/list once, then exit
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "platform/dos.h"

namespace {

using vdbench::Clock;
using vdbench::median;
using vdbench::msSince;

// Long names that all need aliases and clash in groups (so hashed aliases are made).
void populate(const std::string& dir, int n) {
    static const char* words[] = {"Annual report", "Budget plan", "Customer list", "Draft letter",
                                  "Expense claim", "Field notes", "Meeting minutes", "Project brief"};
    char name[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%s/%s %06d final version.docx", dir.c_str(), words[i % 8], i);
        int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// One listing of C:\LIST; `sum` keeps the work from being optimised away. Returns the
// entries listed.
long listOnce(vd::Dos& dos, uint64_t& sum) {
    vd::FindData f;
    long entries = 0;
    for (int ok = dos.findFirst("C:\\LIST\\*.*", 0x16, f); ok; ok = dos.findNext(f)) {
        ++entries;
        sum += f.size + f.date + f.time + f.attr + static_cast<unsigned char>(f.name[0]);
    }
    return entries;
}

// The driver: a DOS layer on ROOT, one listing, its count printed.
int listMode(const char* root) {
    vd::Dos dos({{'C', root, false}});
    uint64_t sum = 0;
    long n = listOnce(dos, sum);
    std::printf("%ld %llu\n", n, static_cast<unsigned long long>(sum % 1000));
    return 0;
}

struct Figures {
    double ratio = 0, first = 0, again = 0, findNet = 0;
};

Figures measure(const std::string& self, int n, int rounds) {
    std::string root = vdbench::makeTemp("dos-listing"), list = root + "/list", empty = root + "/empty";
    std::filesystem::create_directory(list);
    std::filesystem::create_directory(empty);
    populate(list, n);
    std::vector<vd::DriveMapEntry> map = {{'C', root, false}};
    Figures fig;

    auto find = [&] { return vdbench::timeProcess(vdbench::findArgs(list)); };
    auto driver = [&] { return vdbench::timeProcess({self, "--list", root}); };
    vdbench::Paired p = vdbench::pairedRuns(rounds, find, driver);
    fig.ratio = median(p.ratio);

    std::vector<double> firsts, agains, nets;
    uint64_t sum = 0;
    long entries = 0;
    for (int r = 0; r < rounds; ++r) {
        nets.push_back(vdbench::timeProcess(vdbench::findArgs(list)) - vdbench::timeProcess(vdbench::findArgs(empty)));
        vd::Dos dos(map);  // a new layer: every alias is made afresh
        auto t0 = Clock::now();
        entries = listOnce(dos, sum);
        firsts.push_back(msSince(t0));
        t0 = Clock::now();
        listOnce(dos, sum);
        agains.push_back(msSince(t0));
    }
    fig.first = median(firsts);
    fig.again = median(agains);
    fig.findNet = median(nets);
    if (entries != n + 2) std::fprintf(stderr, "listed %ld entries, expected %d\n", entries, n + 2);
    std::filesystem::remove_all(root);
    std::printf("  %7d entries: process against process: find %8.2f ms, listing %8.2f ms, ratio %.2f%s%s\n", n,
                median(p.a), median(p.b), fig.ratio, fig.ratio <= 0.9 ? " (goal <= 0.90: met)" : " (goal <= 0.90: NOT met)",
                p.ok ? "" : " A RUN FAILED");
    std::printf("  %7s          in the process: first listing %8.2f ms (%.2fx find net %.2f ms), listing again "
                "%8.2f ms (%.2fx)   [check %llu]\n",
                "", fig.first, fig.first / fig.findNet, fig.findNet, fig.again, fig.again / fig.findNet,
                static_cast<unsigned long long>(sum % 1000));
    return fig;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return listMode(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    const std::string self = vdbench::selfPath();
    std::printf("Directory listing through the DOS layer against find -maxdepth 1 -printf '%%y %%s %%T@ %%f\\n' "
                "(medians of %d paired runs)\n",
                rounds);
    Figures small = measure(self, 10000, rounds);
    Figures large = measure(self, 100000, rounds);
    std::printf("  growth from 10,000 to 100,000 entries (linear = 10): first listing %.1f, again %.1f, "
                "find net %.1f\n",
                large.first / small.first, large.again / small.again, large.findNet / small.findNet);
    return 0;
}
