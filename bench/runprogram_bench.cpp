// Running programs:
//  - bytes written to the terminal around a run in wait mode, from the hand-over to the
//    desktop's first frame back, on the real terminal backend in a pseudo-terminal of
//    80x25 (goal: one full repaint, under 16 KiB);
//  - the overlay round trip: a shell restarted after a program, restoring a desktop of
//    8 directory windows of 1,000 entries each from VARDECK.TMP, up to its first complete
//    frame, against the plain start-up on an empty desktop in the same run (the time to
//    start the process itself, the same for both, is not counted).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "platform/termout.h"
#include "shell/core/core.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"
#include "shell/programs/runprogram.h"

using namespace vd;

namespace {

using vdbench::Clock;
using vdbench::makeTemp;
using vdbench::msSince;
using vdbench::removeTree;

constexpr const char* kConfig = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 %d 1 23 0 0 0\n";
constexpr int kWindows = 8;
constexpr int kEntries = 1000;
constexpr int kRuns = 5;

void writeConfig(const std::string& dataDir, int runMode) {
    mkdir(dataDir.c_str(), 0700);
    char text[128];
    std::snprintf(text, sizeof text, kConfig, runMode);
    std::ofstream(dataDir + "/VARDECK.CFG") << text;
}

// --- bytes of a wait-mode run --------------------------------------------------------------

// In the pseudo-terminal: a desktop with two windows, a run of /bin/true in wait mode,
// and the first frame after it. Reports the bytes written from the hand-over on, and
// those of a full repaint of the same desktop for comparison.
[[noreturn]] void waitModeProgram(const std::string& drive, const std::string& dataDir, int reportFd) {
    TerminalBackend tb;
    if (!tb.start()) _exit(2);
    Machine m(tb);
    Kit kit(m);
    Dos dos({{'C', drive, false}});
    ResidentBlock block{};
    Shell s(m, kit, dos, &block);
    s.dataDir = dataDir;
    s.exitProcess = [](int code) { _exit(code); };
    setenv("COMSPEC", "/bin/true", 1);
    startShell(s);
    openDirWindow(s, 'C');
    openDirWindow(s, 'C');
    m.pump(1);
    TermRenderer fresh;
    std::string full;
    fresh.render(m.screen, PointerImage{m.pointerShown(), 12, 39}, full);

    uint64_t before = tb.bytesWritten();
    runProgram(s, "C:\\*.*", "TRUE.EXE", " ");
    m.pump(1);
    uint64_t after = tb.bytesWritten();
    tb.shutdown();
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "%llu %zu\n", static_cast<unsigned long long>(after - before), full.size());
    if (write(reportFd, buf, static_cast<size_t>(n)) < 0) _exit(3);
    _exit(0);
}

int waitModeBytes() {
    std::string drive = makeTemp("run-c"), data = makeTemp("run-data");
    writeConfig(data, 1);
    for (int i = 0; i < 40; ++i) std::ofstream(drive + "/file" + std::to_string(i) + ".txt") << "x";
    int report[2];
    if (pipe(report) != 0) return 1;
    int status = vdbench::runInPty([&] {
        close(report[0]);
        waitModeProgram(drive, data, report[1]);
    });
    close(report[1]);
    char rep[96] = {};
    ssize_t n = read(report[0], rep, sizeof rep - 1);
    close(report[0]);
    removeTree(drive);
    removeTree(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0) {
        std::printf("wait-mode run failed (status %d)\n", status);
        return 1;
    }
    unsigned long long bytes = 0;
    size_t full = 0;
    std::sscanf(rep, "%llu %zu", &bytes, &full);
    std::printf("wait-mode run, hand-over to the first frame back: %llu bytes (a full repaint of that "
                "desktop: %zu bytes; goal < 16384) %s\n",
                bytes, full, bytes < 16384 ? "ok" : "MISSED");
    return 0;
}

// --- the overlay round trip ----------------------------------------------------------------------

struct Desk {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    Dos dos;
    Shell s;
    explicit Desk(const std::string& drive, const std::string& dataDir, ResidentBlock& block)
        : dos({{'C', drive, false}}), s(m, kit, dos, &block) {
        s.dataDir = dataDir;
    }
};

// Start-up to the first complete frame: the shell built, its screen rendered once.
double startToFirstFrame(Desk& d) {
    auto t0 = Clock::now();
    startShell(d.s);
    TermRenderer r;
    std::string frame;
    r.render(d.m.screen, PointerImage{d.m.pointerShown(), 12, 39}, frame);
    return msSince(t0);
}

int overlayRoundTrip() {
    std::string drive = makeTemp("overlay-c"), data = makeTemp("overlay-data");
    writeConfig(data, 0);
    for (int w = 0; w < kWindows; ++w) {
        std::string dir = drive + "/dir" + std::to_string(w);
        mkdir(dir.c_str(), 0755);
        for (int i = 0; i < kEntries; ++i) std::ofstream(dir + "/f" + std::to_string(i) + ".dat") << i;
    }
    std::vector<double> plain, restored;
    int windows = 0;
    for (int run = 0; run < kRuns; ++run) {
        ResidentBlock block{};
        {
            Desk d(drive, data, block);
            plain.push_back(startToFirstFrame(d));
            // The desktop a program is started from: 8 windows of 1,000 entries.
            for (int w = 0; w < kWindows; ++w) {
                openDirWindow(d.s, 'C');
                DirWindow& win = *d.s.desk.dirWindows.back();
                win.path = "C:\\DIR" + std::to_string(w) + "\\*.*";
                readDirectory(d.s, win, static_cast<int>(d.s.desk.dirWindows.size()) - 1);
            }
            saveDesktop(d.s, DesktopFile::temporary);
        }
        // The restarted shell: VARDECK.TMP read, every window read again from the disk.
        Desk d(drive, data, block);
        restored.push_back(startToFirstFrame(d));
        windows = static_cast<int>(d.s.desk.dirWindows.size());
    }
    if (chdir("/") != 0) {}  // the shell's drive followed into the directories removed now
    removeTree(drive);
    removeTree(data);
    std::sort(plain.begin(), plain.end());
    std::sort(restored.begin(), restored.end());
    double p = plain[plain.size() / 2], o = restored[restored.size() / 2];
    std::printf("overlay round trip, %d windows of %d entries restored (%d back): %.2f ms; plain start-up: "
                "%.2f ms; ratio %.1f (medians of %d)\n",
                kWindows, kEntries, windows, o, p, o / p, kRuns);
    return windows == kWindows ? 0 : 1;
}

} // namespace

int main() {
    int status = waitModeBytes();
    status |= overlayRoundTrip();
    return status;
}
