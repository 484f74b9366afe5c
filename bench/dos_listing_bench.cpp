// Listing a large directory of long names through the DOS layer (find first / find next,
// every entry needing an alias), against `find DIR -maxdepth 1 -printf ...` on the same
// directory, which does the same stat per entry. Goal: at most 1.5 times find's time, and
// a cost that grows linearly (10,000 against 100,000 entries).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Long names that all need aliases and clash in groups (so hashed aliases are made).
void populate(const std::string& dir, int n) {
    static const char* words[] = {"Annual report", "Budget plan", "Customer list", "Draft letter",
                                  "Expense claim", "Field notes", "Meeting minutes", "Project brief"};
    char name[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%s/%s %06d final version.docx", dir.c_str(),
                      words[i % 8], i);
        int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

double timeFind(const std::string& dir) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"find", dir, "-maxdepth", "1", "-printf", "%y %s %T@ %f\n"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/usr/bin/find", &fa, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    auto t1 = Clock::now();
    posix_spawn_file_actions_destroy(&fa);
    return seconds(t0, t1);
}

// One listing; `entries` and `bytes` keep the work from being optimised away.
double timeListing(vd::Dos& dos, long& entries, uint64_t& sum) {
    auto t0 = Clock::now();
    vd::FindData f;
    entries = 0;
    for (int ok = dos.findFirst("C:\\LIST\\*.*", 0x16, f); ok; ok = dos.findNext(f)) {
        ++entries;
        sum += f.size + f.date + f.time + f.attr + static_cast<unsigned char>(f.name[0]);
    }
    return seconds(t0, Clock::now());
}

struct Figures {
    int n;
    double find, first, again;
};

Figures measure(int n, int rounds) {
    char t[] = "/tmp/vd-dos-bench-XXXXXX";
    if (!mkdtemp(t)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::string root = t, list = root + "/list";
    std::filesystem::create_directory(list);
    populate(list, n);
    std::vector<vd::DriveMapEntry> map = {{'C', root, false}};
    uint64_t sum = 0;
    long entries = 0;
    {
        vd::Dos warm(map);  // page cache and dentry cache warm for both
        timeListing(warm, entries, sum);
        timeFind(list);
    }
    Figures fig{n, 1e9, 1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        fig.find = std::min(fig.find, timeFind(list));
        vd::Dos dos(map);  // a new run: every alias is made afresh
        fig.first = std::min(fig.first, timeListing(dos, entries, sum));
        fig.again = std::min(fig.again, timeListing(dos, entries, sum));
    }
    if (entries != n + 2) std::fprintf(stderr, "listed %ld entries, expected %d\n", entries, n + 2);
    std::filesystem::remove_all(root);
    std::printf("  %7d entries: find %8.2f ms | DOS layer first listing %8.2f ms (%.2fx), "
                "listing again %8.2f ms (%.2fx)   [check %llu]\n",
                n, fig.find * 1e3, fig.first * 1e3, fig.first / fig.find, fig.again * 1e3,
                fig.again / fig.find, static_cast<unsigned long long>(sum % 1000));
    return fig;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("Directory listing through the DOS layer against find (best of %d)\n", rounds);
    Figures small = measure(10000, rounds);
    Figures large = measure(100000, rounds);
    std::printf("  ratio to find at 100,000 entries: first listing %.2f, listing again %.2f "
                "(goal <= 1.5)\n", large.first / large.find, large.again / large.find);
    std::printf("  growth from 10,000 to 100,000 entries (linear = 10): DOS layer first %.1f, "
                "again %.1f, find %.1f\n",
                large.first / small.first, large.again / small.again, large.find / small.find);
    return 0;
}
