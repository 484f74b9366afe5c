// Copying a tree of 10,000 files of 1-16 KiB in 100 directories: copyMove of the
// selected tree into another window's directory (the tree walk, a copy per file into a
// new file put in place, the progress box with a frame per count, the re-read of both
// windows) against `cp -r` of the same tree, in paired runs in alternating order.
// Goal: at least 0.8 times cp's speed (the medians of the paired runs).
#include "bench/bench_shell.h"

namespace {

constexpr int kDirs = bench::kTreeDirs, kFilesPerDir = bench::kTreeFilesPerDir;

// SRC/TREE under `root`.
void makeTree(const std::string& root) {
    ::mkdir((root + "/src").c_str(), 0755);
    bench::makeTree(root + "/src/tree");
}

// An empty DST beside SRC, the last copy's written out first.
void freshTarget(const std::string& root) {
    bench::removeTree(root + "/dst");
    ::mkdir((root + "/dst").c_str(), 0755);
    ::sync();
}

double timeCopyMove(const std::string& root, bool& complete) {
    bench::HeadlessShell h(root);
    int src = h.openWindow("C:\\SRC"), dst = h.openWindow("C:\\DST");
    if (src < 0 || dst < 0) return -1;
    vd::DirWindow& w = *h.shell.desk.dirWindows[src];
    for (int i = 0; i < w.entryCount; ++i)
        if (std::string(w.entries[i].name) == "TREE") w.entries[i].selected = 1, w.selectedCount = 1;
    if (w.selectedCount != 1) return -1;
    h.shell.cfg.confirmCopy = 0;
    h.shell.core.moveFlag = 0;
    h.kit.activate(w.handle);
    auto t0 = bench::Clock::now();
    int r = vd::copyMove(h.shell, src, dst, -1);
    double ms = bench::msSince(t0);
    std::string out = root + "/dst/tree/dir099/file099.dat";
    complete = r == 1 && ::access(out.c_str(), F_OK) == 0 && h.hb.frames > 0;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    // --ours-only N: copyMove alone, N times (for a profiler).
    const bool oursOnly = argc > 1 && std::string(argv[1]) == "--ours-only";
    if (oursOnly) ++argv, --argc;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;  // paired runs
    std::string root = bench::makeTemp("copytree");
    if (root.empty()) return 1;
    makeTree(root);
    if (oursOnly) {
        std::vector<double> times;
        bool whole = true;
        for (int r = 0; r < rounds; ++r) {
            freshTarget(root);
            bool w = false;
            times.push_back(timeCopyMove(root, w));
            whole = whole && w;
        }
        bench::removeTree(root);
        std::printf("copyMove alone, %d runs: median %.1f ms%s\n", rounds, bench::median(times),
                    whole ? "" : "  (TREE NOT COPIED WHOLE)");
        return whole ? 0 : 1;
    }
    std::string src = root + "/src/tree", dst = root + "/dst/tree";
    bench::Pairs runs;
    bool ran = bench::pairedRuns(
        rounds, [&] { freshTarget(root); }, [&] { return bench::timeProgram({"cp", "-r", src, dst}); },
        [&](bool& whole) {
            double ms = timeCopyMove(root, whole);
            whole = whole && bench::timeProgram({"diff", "-r", "-q", src, dst}) > 0;
            return ms;
        },
        runs);
    if (!ran) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    bench::removeTree(root);
    double mc = bench::median(runs.theirs), mo = bench::median(runs.ours);
    std::printf("copy of %d files in %d directories (1-16 KiB), %d paired runs\n", kDirs * kFilesPerDir,
                kDirs, rounds);
    std::printf("  cp -r     median %8.1f ms\n", mc);
    std::printf("  copyMove  median %8.1f ms%s\n", mo, runs.whole ? "" : "  (TREE NOT COPIED WHOLE)");
    std::printf("  speed against cp -r: %.2fx of medians, %.2fx median of pairs (goal >= 0.80)\n", mc / mo,
                bench::median(runs.ratios));
    return runs.whole ? 0 : 1;
}
