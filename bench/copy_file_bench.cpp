// The copy engine on one 1 GiB file: copyFile (its 65400-byte buffer, the kernel copy,
// the Esc checks and the bar of a big file) against `cp` of the same file, in paired runs
// in alternating order; and the peak resident memory of a shell copying 64 MiB and 1 GiB.
// Goals: at least 0.95 times cp's speed; a peak that does not grow with the file.
//
//   copy_file_bench [ROUNDS]       all figures (default 5 paired runs)
//   copy_file_bench --rss DIR      (internal) one shell copies DIR/src.bin; prints VmHWM
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "bench/bench_shell.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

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

void settle(const std::string& dst) {
    ::unlink(dst.c_str());
    ::sync();
}

// One copyFile in a shell with its progress box open, as copy and move call it.
double timeCopyFile(const std::string& root, bool& ok) {
    bench::HeadlessShell h(root);
    vd::progressBox(h.shell, "COPYING...", 1, 0);
    h.shell.ops.progress = h.kit.active();
    auto t0 = bench::Clock::now();
    vd::CopyResult r = vd::copyFile(h.shell, "C:\\SRC.BIN", "C:\\DST.BIN");
    double ms = bench::msSince(t0);
    ok = r == vd::CopyResult::copied;
    return ms;
}

// Peak resident KiB of a fresh process copying root/src.bin.
long peakOfCopy(const std::string& root) {
    const char* self = "/proc/self/exe";
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    const char* argv[] = {self, "--rss", root.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self, &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    if (rc != 0) return ::close(pipefd[0]), -1;
    char buf[64] = {};
    ssize_t n = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return n > 0 ? std::atol(buf) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
        bench::HeadlessShell h(argv[2]);
        bool ok = vd::copyFile(h.shell, "C:\\SRC.BIN", "C:\\DST.BIN") == vd::CopyResult::copied;
        std::printf("%ld\n", ok ? bench::statusKiB("VmHWM") : -1L);
        return ok ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string root = bench::makeTemp("copyfile");
    std::string src = root + "/src.bin", dst = root + "/dst.bin";
    if (root.empty() || !makeFile(src, 1024 * kMiB)) {
        std::fprintf(stderr, "could not make the 1 GiB file\n");
        return 1;
    }
    bench::Pairs runs;
    bool ran = bench::pairedRuns(
        rounds, [&] { settle(dst); }, [&] { return bench::timeProgram({"cp", src, dst}); },
        [&](bool& whole) {
            double ms = timeCopyFile(root, whole);
            whole = whole && bench::timeProgram({"cmp", "-s", src, dst}) > 0;
            return ms;
        },
        runs);
    if (!ran) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    settle(dst);
    long hwmBig = peakOfCopy(root);
    settle(dst);
    if (!makeFile(src, 64 * kMiB)) return 1;
    long hwmSmall = peakOfCopy(root);
    bench::removeTree(root);

    double mc = bench::median(runs.theirs), mo = bench::median(runs.ours);
    std::printf("copy of one 1 GiB file, %d paired runs\n", rounds);
    std::printf("  cp        median %8.1f ms (%.0f MB/s)\n", mc, 1024.0 / mc * 1000);
    std::printf("  copyFile  median %8.1f ms (%.0f MB/s)%s\n", mo, 1024.0 / mo * 1000,
                runs.whole ? "" : "  (COPY NOT EQUAL)");
    std::printf("  speed against cp: %.2fx of medians, %.2fx median of pairs (goal >= 0.95)\n",
                mc / mo, bench::median(runs.ratios));
    std::printf("  peak resident (VmHWM): %.1f MB copying 64 MiB, %.1f MB copying 1 GiB (goal: no growth)\n",
                static_cast<double>(hwmSmall) / 1024.0, static_cast<double>(hwmBig) / 1024.0);
    return runs.whole ? 0 : 1;
}
