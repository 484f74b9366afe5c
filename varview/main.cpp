// varview: the viewer. Shows a file of any size as text or in hex in the desktop's
// colours, on the whole terminal, until Esc or q.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/internal/tickclock.h"
#include "varview/colors.h"
#include "varview/decode.h"
#include "varview/frame.h"
#include "varview/source.h"
#include "varview/terminal.h"
#include "varview/viewer.h"

using namespace vd;
using namespace vd::varview;

namespace {

// How often the file's size is looked at: while following, and otherwise.
constexpr int kFollowMs = 200;
constexpr int kLookMs = 1000;
// Lines are counted for the status row only once the keys have rested this long.
constexpr uint64_t kCountAfterMs = 500;
constexpr uint16_t kCtrlL = 0x260C;
constexpr uint16_t kCtrlC = 0x2E03;  // as Esc: stops long work, closes a prompt, leaves
// Long work looks for Esc this often (in calls, each a chunk of work).
constexpr int kEscEvery = 8;

int usage() {
    std::fputs("usage: varview FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') return usage();
    if (std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: varview FILE\nShows FILE as text or in hex; F1 in the viewer lists the keys.");
        return 0;
    }
    const std::string path = argv[1];
    FileSource src;
    std::string why;
    if (!src.open(path, why)) {
        // The name as it may be sent to a terminal: no control characters (C1 ones too).
        const std::string shown =
            terminalText(path, localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
        std::fprintf(stderr, "varview: cannot show %s: %s\n", shown.c_str(), why.c_str());
        return 1;
    }
    const Colors colors = colorsFrom(desktopSettings());

    ViewTerminal term;
    if (!term.start()) {
        std::fputs("varview: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    Viewer viewer(src, path, colors, term.unicode());
    std::vector<InputEvent> events, later;
    bool stopped = false;
    int calls = 0;
    // Esc during long work stops it; other input waits for its turn.
    viewer.keepGoing = [&] {
        if (++calls % kEscEvery != 0) return !stopped;
        std::vector<InputEvent> got;
        term.poll(got);
        for (const InputEvent& e : got)
            if (e.type == InputEvent::Key && (e.key == keys::Esc || e.key == kCtrlC)) stopped = true;
            else later.push_back(e);
        return !stopped;
    };

    FrameRenderer renderer(term.colors());
    uint64_t lastInput = terminternal::monotonicMs(), lastLook = lastInput;
    bool running = true;
    while (running) {
        Frame frame(term.rows(), term.cols());
        viewer.draw(frame);
        std::string out;
        renderer.render(frame, out);
        term.write(out);

        const uint64_t now = terminternal::monotonicMs();
        const int lookMs = viewer.following() ? kFollowMs : kLookMs;
        int timeout = lookMs - static_cast<int>(std::min<uint64_t>(now - lastLook, static_cast<uint64_t>(lookMs)));
        const bool count = viewer.counting();
        if (count && now - lastInput >= kCountAfterMs) timeout = 0;
        else if (count) timeout = std::min<int>(timeout, static_cast<int>(kCountAfterMs - (now - lastInput)));

        events.clear();
        events.swap(later);
        if (events.empty() && term.wait(timeout, events)) renderer.invalidate();
        if (!events.empty()) lastInput = terminternal::monotonicMs();
        for (const InputEvent& e : events) {
            stopped = false;
            if (e.type == InputEvent::Mouse) {
                if (e.wheel != 0) viewer.wheel(e.wheel);
            } else if (e.key == kCtrlL) {
                renderer.invalidate();
            } else if (!viewer.key(e.key == kCtrlC ? keys::Esc : e.key)) {
                running = false;
                break;
            }
        }
        if (events.empty()) {
            if (terminternal::monotonicMs() - lastLook >= static_cast<uint64_t>(lookMs)) {
                viewer.checkFile();
                lastLook = terminternal::monotonicMs();
            }
            if (count && terminternal::monotonicMs() - lastInput >= kCountAfterMs) viewer.countStep();
        }
    }
    term.stop();
    return 0;
}
