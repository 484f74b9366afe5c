// Dragging on the terminal, in the headless harness with the terminal renderer diffing
// each presented frame as the terminal backend does:
//  - bytes written and frames drawn while a directory window is dragged by its title in
//    40 motion steps, and while a selection's count box follows the pointer for 40
//    steps (goal: each step writes only the cells that changed);
//  - the time from a motion report to the frame that shows its result (goal: under one
//    tick, 54.9 ms), as wall-clock processing time and in virtual ticks.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/termout.h"
#include "shell/core/core.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

using namespace vd;
using Clock = std::chrono::steady_clock;

namespace {

// The headless backend with a terminal behind it: every presented frame is rendered,
// and each mouse report is timed until the frame after it.
class MeteredBackend : public HeadlessBackend {
public:
    struct Figures {
        uint64_t bytes = 0, presents = 0, framesDrawn = 0, cellsChanged = 0;
        int reports = 0, shown = 0;
        std::vector<double> latencyUs;
        std::vector<uint32_t> latencyTicks;
    };

    bool recording = false;
    Figures fig;
    // Whether a frame shows what the latest report should have brought about.
    std::function<bool(const Screen&, const InputEvent&)> shows;

    void wait(uint32_t maxTicks, const Screen& screen, const PointerImage& ptr,
              std::vector<InputEvent>& out) override {
        if (maxTicks > 0) present(screen, ptr);
        size_t before = out.size();
        HeadlessBackend::wait(maxTicks, screen, ptr, out);
        if (recording && out.size() > before && out.back().type == InputEvent::Mouse) {
            pending_ = true;
            report_ = out.back();
            reportAt_ = Clock::now();
            reportTick_ = ticks();
            ++fig.reports;
        }
    }

private:
    void present(const Screen& screen, const PointerImage& ptr) {
        std::string bytes;
        renderer_.render(screen, ptr, bytes);
        if (recording) {
            ++fig.presents;
            fig.bytes += bytes.size();
            if (!bytes.empty()) ++fig.framesDrawn;
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    if (!(screen.cells[r][c] == last_.cells[r][c])) ++fig.cellsChanged;
            if (pending_) {
                pending_ = false;
                fig.latencyUs.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - reportAt_).count());
                fig.latencyTicks.push_back(ticks() - reportTick_);
                if (!shows || shows(screen, report_)) ++fig.shown;
            }
        }
        last_ = screen;
    }

    TermRenderer renderer_;
    Screen last_;
    bool pending_ = false;
    InputEvent report_;
    Clock::time_point reportAt_;
    uint32_t reportTick_ = 0;
};

std::string makeTempDir() {
    char tmpl[] = "/tmp/vdbench-XXXXXX";
    return mkdtemp(tmpl);
}

struct Rig {
    MeteredBackend hb;
    Machine m{hb};
    Kit kit{m};
    std::string cdrive = makeTempDir(), data = makeTempDir();
    ResidentBlock block{};
    std::unique_ptr<Dos> dos;
    std::unique_ptr<Shell> shell;

    Rig() {
        std::ofstream(data + "/VARDECK.CFG")
            << "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";
        for (int i = 0; i < 30; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "/FILE%02d.TXT", i);
            std::ofstream(cdrive + name) << std::string(static_cast<size_t>(100 * i), 'x');
        }
        dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', cdrive, false}});
        dos->selectDrive(2);
        shell = std::make_unique<Shell>(m, kit, *dos, &block);
        shell->dataDir = data;
        startShell(*shell);
    }
    ~Rig() {
        std::string cmd = "rm -rf '" + cdrive + "' '" + data + "'";
        if (std::system(cmd.c_str()) != 0) {}
    }

    // A held left button: pressed at `from`, `steps` motion reports one tick apart along
    // `step(i)`, released at the last one. Returns once the press is down.
    void hold(int row, int col, int steps, const std::function<std::pair<int, int>(int)>& step) {
        uint32_t t = hb.ticks() + 1;
        hb.press(t, row, col);
        std::pair<int, int> at{row, col};
        for (int i = 1; i <= steps; ++i) {
            at = step(i);
            hb.move(t + static_cast<uint32_t>(i), at.first, at.second);
        }
        hb.release(t + static_cast<uint32_t>(steps) + 1, at.first, at.second);
        while (m.mouse().buttons == 0) m.pump(1);
    }
};

// Bytes a terminal needs to be shown this screen from nothing, for comparison.
size_t fullRepaint(const Screen& s) {
    TermRenderer r;
    std::string out;
    r.render(s, PointerImage{}, out);
    return out.size();
}

void report(const char* what, const MeteredBackend::Figures& f, int steps, size_t full) {
    double perStep = static_cast<double>(f.bytes) / steps;
    double perCell = f.cellsChanged ? static_cast<double>(f.bytes) / static_cast<double>(f.cellsChanged) : 0;
    std::printf("%s, %d motion steps:\n", what, steps);
    std::printf("  %llu bytes in %llu frames drawn (%llu presented): %.0f bytes a step\n",
                static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.framesDrawn),
                static_cast<unsigned long long>(f.presents), perStep);
    std::printf("  %llu cells changed: %.1f bytes per changed cell; a full repaint of the screen "
                "is %zu bytes\n",
                static_cast<unsigned long long>(f.cellsChanged), perCell, full);
    std::vector<double> us = f.latencyUs;
    std::sort(us.begin(), us.end());
    uint32_t maxTicks = f.latencyTicks.empty() ? 0 : *std::max_element(f.latencyTicks.begin(), f.latencyTicks.end());
    double maxUs = us.empty() ? 0 : us.back();
    std::printf("  report to frame: median %.0f us, max %.0f us, max %u virtual ticks "
                "(goal < 1 tick = 54945 us) %s\n",
                us.empty() ? 0 : us[us.size() / 2], maxUs, maxTicks,
                maxUs < 54945.0 && maxTicks == 0 ? "ok" : "MISSED");
    std::printf("  frames showing the report's result: %d of %d reports %s\n", f.shown, f.reports - 1,
                f.shown == f.reports - 1 ? "ok" : "MISSED");
}

int windowDrag(int steps) {
    Rig rig;
    if (openDirWindow(*rig.shell, 'C') != 1) return 1;
    // The first window's title row is row 5 from column 6; grabbed at column 11 and taken
    // down and right across the screen.
    auto path = [](int i) { return std::pair<int, int>{5 + i / 8, 11 + i}; };
    rig.hb.shows = [](const Screen& s, const InputEvent& ev) {
        if (ev.buttons == 0) return true;  // the release
        return s.at(ev.row, ev.col - 5).ch == 0xC9 && s.at(ev.row, ev.col - 5 + 28).ch == 0xBB;
    };
    rig.m.pump(1);  // the terminal shows the desktop before the drag
    rig.hold(5, 11, steps, path);
    rig.hb.recording = true;
    moveWindow(*rig.shell, 0);
    rig.hb.recording = false;
    report("window dragged by its title", rig.hb.fig, steps, fullRepaint(rig.m.screen));
    return 0;
}

int countBoxDrag(int steps) {
    Rig rig;
    if (openDirWindow(*rig.shell, 'C') != 1) return 1;
    DirWindow& w = *rig.shell->desk.dirWindows[0];
    pickEntry(*rig.shell, 0, 0);
    rig.shell->core.extendFlag = 1;
    pickEntry(*rig.shell, 0, 1);
    rig.shell->core.extendFlag = 0;
    if (w.selectedCount != 2) return 1;
    // From the first entry out across the desktop; the box's corner follows the pointer.
    auto path = [](int i) { return std::pair<int, int>{6 + i / 5, 7 + i}; };
    rig.hb.shows = [](const Screen& s, const InputEvent& ev) {
        if (ev.buttons == 0) return true;
        return s.at(ev.row, ev.col).ch == 0xDB && s.at(ev.row + 1, ev.col + 3).ch == '2';
    };
    rig.m.pump(1);
    rig.hold(6, 7, steps, path);
    rig.hb.recording = true;
    dragIndicator(*rig.shell, 0);
    rig.hb.recording = false;
    report("selection count box following the pointer", rig.hb.fig, steps, fullRepaint(rig.m.screen));
    return 0;
}

}  // namespace

int main() {
    int status = windowDrag(40);
    status |= countBoxDrag(40);
    return status;
}
