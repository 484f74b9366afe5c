// Copying a tree of 10,000 files of 1-16 KiB in 100 directories with the real programs:
// vardeck in a pseudo-terminal, the tree dragged from the C: window onto the D: window and
// the question answered, from the drop until the copy stands complete under its name;
// against `cp -r` of the same tree into the same place as a whole process. Interleaved
// pairs, medians with min and max, CPU beside wall, PSS beside RSS.
// Goal: at most 0.9 times cp -r's wall time (the median of the pairs' ratios).
//
//   copy_tree_bench [PAIRS]            (default 9)
//   copy_tree_bench --ours-only [RUNS] vardeck alone (VDBENCH_ATTACH: a profiler on the shell)
#include "bench/bench_shell.h"
#include "bench/dropsession.h"

namespace {

constexpr double kGoal = 0.9;

struct Scene {
    std::string root = vdbench::makeTemp("copytree");
    std::string src = root + "/src", dst = root + "/dst";
    dropbench::Desk desk;
    std::string vardeck = dropbench::vardeckPath();

    bool make() {
        if (root.size() <= 1 || ::mkdir(src.c_str(), 0755) != 0 || ::mkdir(dst.c_str(), 0755) != 0) return false;
        bench::makeTree(src + "/tree");
        desk = dropbench::makeDesk(src, dst, "TREE", dropbench::DropOn::window);
        return desk.ok();
    }
    // No copy at the target, the last one written out.
    void fresh() const {
        vdbench::removeTree(dst + "/tree");
        ::sync();
    }
    bool whole() const { return bench::timeProgram({"diff", "-r", "-q", src + "/tree", dst + "/tree"}) > 0; }

    dropbench::Run cp(bool samplePss = false) const {
        return dropbench::runProgram({"cp", "-r", src + "/tree", dst + "/tree"}, samplePss);
    }
    dropbench::Run ours() const {
        dropbench::Vardeck v;
        if (!v.begin(vardeck, desk, {"C:\\", "D:\\", "TREE"})) return {};
        dropbench::Run r = dropbench::dropAndWait(v, desk, "About to", dst, "tree", true);
        if (v.quit() != 0 || !whole()) r.wallMs = -1;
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
        std::fprintf(stderr, "copy_tree_bench: could not lay out the tree and the desktop\n");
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
    dropbench::Pairs p = dropbench::pairs(rounds, [&] { sc.fresh(); }, [&] { return sc.cp(); }, [&] { return sc.ours(); });
    sc.fresh();
    dropbench::Run cpMem = sc.cp(true);
    dropbench::Run ourMem = p.ours.empty() ? dropbench::Run{} : p.ours.back();
    vdbench::removeTree(sc.root);
    vdbench::removeTree(sc.desk.home);
    char what[128];
    std::snprintf(what, sizeof what, "copy of a tree of %d files in %d directories (1-16 KiB), from the drop",
                  bench::kTreeDirs * bench::kTreeFilesPerDir, bench::kTreeDirs);
    bool met = dropbench::report(what, "cp -r", p, kGoal, cpMem, ourMem);
    return p.ok && met ? 0 : 1;
}
