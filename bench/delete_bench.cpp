// Deleting a tree of 10,000 files of 1-16 KiB in 100 directories: the shell's delete of
// the selected tree (listings, the deletes, the progress box and the re-read of the
// window) against `rm -r` of the same tree, in paired runs on freshly made trees.
// Goal: at least 0.8 times rm's speed (the medians of the paired runs).
#include "bench/bench_shell.h"

namespace {

// A shell with a window on C: = `root`, TREE selected, deleted without the question.
double timeDelete(const std::string& root, bool& complete) {
    bench::HeadlessShell h(root);
    if (vd::openDirWindow(h.shell, 'C') != 1) return -1;
    vd::DirWindow& w = *h.shell.desk.dirWindows[0];
    if (w.entryCount != 1) return -1;
    w.entries[0].selected = 1;
    w.selectedCount = 1;
    h.shell.cfg.confirmDelete = 0;
    auto t0 = bench::Clock::now();
    vd::deleteSelection(h.shell, 0);
    double ms = bench::msSince(t0);
    complete = w.entryCount == 0 && ::access((root + "/tree").c_str(), F_OK) != 0;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;  // paired runs
    std::string root = bench::makeTemp("delete");
    if (root.empty()) return 1;
    std::string tree = root + "/tree";
    bench::Pairs runs;
    bool ran = bench::pairedRuns(
        rounds, [&] { bench::makeTree(tree); }, [&] { return bench::timeProgram({"rm", "-r", tree}); },
        [&](bool& whole) { return timeDelete(root, whole); }, runs);
    bench::removeTree(root);
    if (!ran) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    double mr = bench::median(runs.theirs), mo = bench::median(runs.ours);
    std::printf("delete of %d files in %d directories (1-16 KiB), %d paired runs\n",
                bench::kTreeDirs * bench::kTreeFilesPerDir, bench::kTreeDirs, rounds);
    std::printf("  rm -r            median %8.1f ms\n", mr);
    std::printf("  deleteSelection  median %8.1f ms%s\n", mo, runs.whole ? "" : "  (TREE NOT FULLY DELETED)");
    std::printf("  speed against rm: %.2fx of medians, %.2fx median of pairs (goal >= 0.80)\n", mr / mo,
                bench::median(runs.ratios));
    return runs.whole ? 0 : 1;
}
