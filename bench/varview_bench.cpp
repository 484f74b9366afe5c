// varview against less on a 1 GiB text file: each a whole process on a pseudo-terminal
// of 80x25, timed from its start to its first screen, then from the key that goes to the
// end (End for varview, G for less) to the screen with the file's last line. Interleaved
// pairs, medians with min and max, CPU time (user + system) beside wall time, and peak
// resident memory. Prints whether varview is at most as slow as less with its memory
// bounded. Not a test.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/ptysession.h"

namespace {

using namespace vdbench;

constexpr uint64_t kFileBytes = uint64_t(1) << 30;
constexpr int kLineBytes = 64;
constexpr uint64_t kLines = kFileBytes / kLineBytes;
constexpr int kPairs = 9;
constexpr double kTimeoutMs = 60000;
// Bounded memory: whatever the file's size, varview stays below this peak.
constexpr long kMemoryBoundKiB = 32 * 1024;

std::string lineLabel(uint64_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L%09llu", static_cast<unsigned long long>(n));
    return buf;
}

bool writeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string chunk;
    const std::string fill(kLineBytes - 12, 'x');
    for (uint64_t n = 0; n < kLines; ++n) {
        chunk += lineLabel(n) + " " + fill + "\n";
        if (chunk.size() >= (1u << 20) || n + 1 == kLines) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) {
                std::fclose(f);
                return false;
            }
            chunk.clear();
        }
    }
    return std::fclose(f) == 0;
}

struct Run {
    double firstMs = -1, endMs = -1, cpuMs = -1;
    long rssKiB = -1;
};

// One viewer: its first screen, the end, then q; CPU and peak memory from its rusage.
Run runViewer(const std::vector<std::string>& argv, const std::string& endKey) {
    Run r;
    PtySession s;
    if (!s.start(argv, {{"LESSHISTFILE", "-"}, {"LESS", ""}, {"LANG", "C.UTF-8"}}, "/tmp")) return r;
    r.firstMs = s.frameWith({lineLabel(20)}, kTimeoutMs);
    if (r.firstMs < 0) return r;
    const double sent = s.msSinceStart();
    s.send(endKey);
    const double end = s.frameWith({lineLabel(kLines - 1)}, kTimeoutMs);
    if (end >= 0) r.endMs = end - sent;
    s.send("q");
    rusage ru{};
    int status = 0;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (wait4(s.pid, &status, WNOHANG, &ru) == s.pid) {
            s.pid = -1;
            r.cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000 +
                      static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
            r.rssKiB = ru.ru_maxrss;
            break;
        }
        s.read(20);
    }
    return r;
}

struct Figures {
    std::vector<double> first, end, cpu, rss;
    void add(const Run& r) {
        first.push_back(r.firstMs);
        end.push_back(r.endMs);
        cpu.push_back(r.cpuMs);
        rss.push_back(static_cast<double>(r.rssKiB));
    }
};

void print(const char* what, const char* unit, const std::vector<double>& v) {
    std::printf("  %-22s median %9.1f  min %9.1f  max %9.1f %s\n", what, median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()), unit);
}

}  // namespace

int main() {
    const std::string bin = selfPath().substr(0, selfPath().rfind('/'));
    const std::string varview = bin + "/varview";
    const std::string less = "/usr/bin/less";
    if (access(varview.c_str(), X_OK) != 0 || access(less.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "varview_bench needs %s and %s (Debian package less)\n", varview.c_str(), less.c_str());
        return 1;
    }
    const std::string dir = makeTemp("varview");
    const std::string file = dir + "/big.txt";
    std::printf("writing a 1 GiB text file of %llu lines...\n", static_cast<unsigned long long>(kLines));
    if (dir.empty() || !writeFile(file)) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        removeTree(dir);
        return 1;
    }
    Figures v, l;
    bool failed = false;
    for (int i = 0; i < kPairs && !failed; ++i) {
        // Interleaved, each going first in turn.
        for (int k = 0; k < 2; ++k) {
            const bool viewerNow = (i + k) % 2 == 0;
            const Run r = viewerNow ? runViewer({varview, file}, "\x1b[F") : runViewer({less, file}, "G");
            if (r.firstMs < 0 || r.endMs < 0 || r.cpuMs < 0) {
                std::fprintf(stderr, "%s did not show its screens\n", viewerNow ? "varview" : "less");
                failed = true;
                break;
            }
            (viewerNow ? v : l).add(r);
        }
    }
    removeTree(dir);
    if (failed) return 1;
    std::printf("varview against less, 1 GiB, %d interleaved pairs, pseudo-terminal 80x25:\n", kPairs);
    for (auto [name, f] : {std::pair<const char*, Figures*>{"varview", &v}, {"less", &l}}) {
        std::printf(" %s\n", name);
        print("first screen (wall)", "ms", f->first);
        print("to the end (wall)", "ms", f->end);
        print("CPU, whole run", "ms", f->cpu);
        print("peak RSS", "KiB", f->rss);
    }
    const bool faster = median(v.first) <= median(l.first) && median(v.end) <= median(l.end);
    const bool bounded = *std::max_element(v.rss.begin(), v.rss.end()) <= static_cast<double>(kMemoryBoundKiB);
    std::printf("goal (at most less's time to the first screen and to the end, peak memory under %ld KiB): %s\n",
                kMemoryBoundKiB, faster && bounded ? "met" : "NOT met");
    return 0;
}
