// Deleting a tree of 10,000 files of 1-16 KiB in 100 directories with the real programs:
// vardeck in a pseudo-terminal, the tree dragged from the C: window onto the DEL icon and
// the question answered, from the drop until the tree's name is gone; against `rm -r` of
// the same tree, made afresh before each run, as a whole process. Interleaved pairs,
// medians with min and max, CPU beside wall, PSS beside RSS.
// Goal: at most 0.9 times rm -r's wall time (the median of the pairs' ratios).
//
//   delete_bench [PAIRS]              (default 9)
//   delete_bench --ours-only [RUNS]   vardeck alone (VDBENCH_ATTACH: a profiler on the shell)
#include "bench/bench_shell.h"
#include "bench/dropsession.h"

namespace {

constexpr double kGoal = 0.9;

struct Scene {
    std::string root = vdbench::makeTemp("delete");
    std::string tree = root + "/tree";
    dropbench::Desk desk;
    std::string vardeck = dropbench::vardeckPath();

    bool make() {
        if (root.size() <= 1) return false;
        bench::makeTree(tree);
        desk = dropbench::makeDesk(root, "", "TREE", dropbench::DropOn::del);
        return desk.ok();
    }
    // The tree made again where the last run deleted it, written out.
    void fresh() const {
        if (::access(tree.c_str(), F_OK) != 0) bench::makeTree(tree);
    }
    dropbench::Run rm(bool samplePss = false) const { return dropbench::runProgram({"rm", "-r", tree}, samplePss); }
    dropbench::Run ours() const {
        dropbench::Vardeck v;
        if (!v.begin(vardeck, desk, {"C:\\", "TREE"})) return {};
        dropbench::Run r = dropbench::dropAndWait(v, desk, "About to", root, "tree", false);
        if (v.quit() != 0 || ::access(tree.c_str(), F_OK) == 0) r.wallMs = -1;
        return r;
    }
};

} // namespace

int main(int argc, char** argv) {
    const bool oursOnly = argc > 1 && std::string(argv[1]) == "--ours-only";
    if (oursOnly) ++argv, --argc;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Scene sc;
    if (!sc.make()) {
        std::fprintf(stderr, "delete_bench: could not lay out the tree and the desktop\n");
        return 1;
    }
    if (oursOnly) {
        std::vector<dropbench::Run> runs;
        for (int r = 0; r < rounds; ++r) {
            sc.fresh();
            runs.push_back(sc.ours());
        }
        vdbench::removeTree(sc.root);
        vdbench::removeTree(sc.desk.home);
        auto wall = dropbench::spread(dropbench::field(runs, &dropbench::Run::wallMs));
        auto cpu = dropbench::spread(dropbench::field(runs, &dropbench::Run::cpuMs));
        std::printf("vardeck alone, %d runs: wall %.1f ms (min %.1f, max %.1f), CPU %.1f ms\n", rounds, wall.median,
                    wall.min, wall.max, cpu.median);
        return wall.min > 0 ? 0 : 1;
    }
    dropbench::Pairs p = dropbench::pairs(rounds, [&] { sc.fresh(); }, [&] { return sc.rm(); }, [&] { return sc.ours(); });
    sc.fresh();
    dropbench::Run rmMem = sc.rm(true);
    dropbench::Run ourMem = p.ours.empty() ? dropbench::Run{} : p.ours.back();
    vdbench::removeTree(sc.root);
    vdbench::removeTree(sc.desk.home);
    char what[128];
    std::snprintf(what, sizeof what, "delete of a tree of %d files in %d directories (1-16 KiB), from the drop",
                  bench::kTreeDirs * bench::kTreeFilesPerDir, bench::kTreeDirs);
    bool met = dropbench::report(what, "rm -r", p, kGoal, rmMem, ourMem);
    return p.ok && met ? 0 : 1;
}
