// A terminal smaller than the screen: a notice asking for more room in place of the
// desktop, until the terminal is large enough again.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/terminal_impl.h"
#include "platform/internal/tickclock.h"
#include "platform/screen.h"

namespace vd {
namespace {

// The notice wrapped at blanks to the terminal's width, however narrow.
std::string noticeText(int cols, int rows, ScreenSize least) {
    std::string text = "Please enlarge the terminal to at least " + screenSizeText(least) + " (it is " +
                       screenSizeText({rows, cols}) + " now).";
    std::string shown;
    size_t width = static_cast<size_t>(std::max(cols, 1)), line = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        // A word wider than the terminal is cut to its width; its tail is dropped, not carried
        // over.
        std::string word = text.substr(pos, end - pos).substr(0, width);
        // At width 10, "enlarge" after "Please" would need 6 + 1 + 7 = 14 cells, so it starts a
        // new line.
        if (line > 0 && line + 1 + word.size() > width) {
            shown += "\r\n";
            line = 0;
        } else if (line > 0) {
            shown += ' ';
            ++line;
        }
        shown += word;
        line += word.size();
        pos = end + 1;
    }
    return shown;
}

}  // namespace

void TerminalBackend::Impl::showNotice() {
    out("\x1b[0m\x1b[H\x1b[2J" + noticeText(cols, rows, leastSize()));
    renderer.invalidate();
}

void TerminalBackend::Impl::waitUntilLargeEnough(std::vector<InputEvent>& events) {
    const uint8_t heldBefore = decoder.buttons();
    InputEvent last{};
    bool moved = false;
    showNotice();
    while (tooSmall) {
        pollfd fds[2] = {{resize.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // No timeout: only a resize, input or a signal ends the wait. An interrupted poll goes on
        // to drainWinch() below; after other failures the pause keeps the loop from spinning.
        int r = ::poll(fds, inputDead ? 1 : 2, -1);
        if (r < 0 && errno != EINTR) {
            terminternal::sleepMs(terminternal::kBrokenPollMs);
            continue;
        }
        if (!inputDead && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::vector<InputEvent> dropped;
            readInput(dropped);
            // Keys typed under the notice are dropped; just the newest mouse event is kept, for
            // its position.
            for (const InputEvent& e : dropped)
                if (e.type == InputEvent::Mouse) {
                    last = e;
                    moved = true;
                }
        }
        if (drainWinch() && tooSmall) showNotice();
    }
    renderer.invalidate();
    // A button held before the notice and let go under it must still be reported. With buttons 3
    // before and 2 now, released is 1 and the event carries 3 & 2 = 2; a button first pressed
    // under the notice is masked out.
    const uint8_t released = heldBefore & static_cast<uint8_t>(~decoder.buttons());
    if (moved && released) {
        last.buttons = heldBefore & decoder.buttons();
        last.wheel = 0;
        events.push_back(last);
    }
}

}  // namespace vd
