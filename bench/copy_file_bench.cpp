// Copying one 1 GiB file with the real programs: vardeck in a pseudo-terminal, the file
// dragged from the C: window onto the D: window and the question answered, from the drop
// until the copy stands complete under its name; against `cp` of the same file into the
// same place as a whole process. Interleaved pairs, medians with min and max, CPU beside
// wall, PSS beside RSS (the shell's peak, which must not grow with the file). Then Esc
// typed a while into a copy: the time until the question is on the screen.
// Goals: at most 1.0 times cp's wall time; Esc answered within 0.2 s.
//
//   copy_file_bench [PAIRS]            (default 9)
//   copy_file_bench --ours-only [RUNS] vardeck alone (VDBENCH_ATTACH: a profiler on the shell)
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "bench/bench_shell.h"
#include "bench/dropsession.h"

namespace {

constexpr double kGoal = 1.0;
constexpr double kEscGoalMs = 200;
constexpr int kEscAfterMs = 100;  // into the copy
constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kFileSize = 1024 * kMiB;

// Bytes that do not compress or deduplicate, written out before any clock starts.
bool makeFile(const std::string& path, size_t size) {
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<uint64_t> block(kMiB / 8);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t done = 0; done < size; done += kMiB) {
        for (uint64_t& v : block) v = (x ^= x << 13, x ^= x >> 7, x ^= x << 17);
        size_t n = std::min(kMiB, size - done);
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) return ::close(fd), false;
    }
    ::fsync(fd);
    return ::close(fd) == 0;
}

struct Scene {
    std::string root = vdbench::makeTemp("copyfile");
    std::string c = root + "/c", d = root + "/d";
    std::string src = c + "/src.bin", dst = d + "/src.bin";
    dropbench::Desk desk;
    std::string vardeck = dropbench::vardeckPath();

    bool make() {
        if (root.size() <= 1 || ::mkdir(c.c_str(), 0755) != 0 || ::mkdir(d.c_str(), 0755) != 0) return false;
        if (!makeFile(src, kFileSize)) return false;
        desk = dropbench::makeDesk(c, d, "SRC.BIN", dropbench::DropOn::window);
        return desk.ok();
    }
    void fresh() const {
        ::unlink(dst.c_str());
        ::sync();
    }
    bool equal() const { return bench::timeProgram({"cmp", "-s", src, dst}) > 0; }
    dropbench::Run cp(bool samplePss = false) const { return dropbench::runProgram({"cp", src, dst}, samplePss); }
    dropbench::Run ours() const {
        dropbench::Vardeck v;
        if (!v.begin(vardeck, desk, {"C:\\", "D:\\", "SRC.BIN"})) return {};
        dropbench::Run r = dropbench::dropAndWait(v, desk, "About to", d, "src.bin", true);
        if (v.quit() != 0 || !equal()) r.wallMs = -1;
        return r;
    }
    // Esc typed kEscAfterMs into a copy: ms until the question shows, -1 when it did not
    // (or the copy was not dropped); `clean` tells that Abort left nothing at the target.
    double escAnswer(bool& clean) const {
        clean = false;
        dropbench::Vardeck v;
        dropbench::Clock::time_point dropped;
        if (!v.begin(vardeck, desk, {"C:\\", "D:\\", "SRC.BIN"}) || !v.drag(desk, dropped)) return -1;
        if (!v.waitShown({"About to"}, 10000) || !v.send("\r") || !v.takeFor(kEscAfterMs) || !v.send("\x1b")) return -1;
        auto typed = dropbench::Clock::now();
        if (!v.waitShown({"ESC key was pressed"}, 5000)) return v.fail("Esc was not answered"), -1;
        double ms = vdbench::msSince(typed);
        if (!v.send("a") || !v.waitShown({"0 Files", "0 Files"}, 5000)) {}
        v.quit();
        clean = ::access(dst.c_str(), F_OK) != 0 && bench::timeProgram({"sh", "-c", "[ -z \"$(ls -A " + d + ")\" ]"}) > 0;
        return ms;
    }
};

} // namespace

int main(int argc, char** argv) {
    const bool oursOnly = argc > 1 && std::string(argv[1]) == "--ours-only";
    if (oursOnly) ++argv, --argc;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Scene sc;
    if (!sc.make()) {
        std::fprintf(stderr, "copy_file_bench: could not make the 1 GiB file and the desktop\n");
        vdbench::removeTree(sc.root);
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
        std::printf("vardeck alone, %d runs: wall %.1f ms (min %.1f, max %.1f)\n", rounds, wall.median, wall.min,
                    wall.max);
        return wall.min > 0 ? 0 : 1;
    }
    dropbench::Pairs p = dropbench::pairs(rounds, [&] { sc.fresh(); }, [&] { return sc.cp(); }, [&] { return sc.ours(); });
    sc.fresh();
    dropbench::Run cpMem = sc.cp(true);
    dropbench::Run ourMem = p.ours.empty() ? dropbench::Run{} : p.ours.back();
    std::vector<double> esc;
    bool clean = true;
    for (int k = 0; k < 3; ++k) {
        sc.fresh();
        bool c = false;
        esc.push_back(sc.escAnswer(c));
        clean = clean && c;
    }
    vdbench::removeTree(sc.root);
    vdbench::removeTree(sc.desk.home);
    bool met = dropbench::report("copy of one 1 GiB file, from the drop", "cp", p, kGoal, cpMem, ourMem);
    auto e = dropbench::spread(esc);
    bool escMet = e.min >= 0 && e.max <= kEscGoalMs;
    std::printf("  Esc typed %d ms into the copy: the question after %.1f ms (min %.1f, max %.1f of 3)%s; goal <= %.0f ms: %s\n",
                kEscAfterMs, e.median, e.min, e.max, clean ? "" : " (ABORT LEFT SOMETHING AT THE TARGET)", kEscGoalMs,
                escMet ? "met" : "NOT MET");
    return p.ok && met && escMet && clean ? 0 : 1;
}
