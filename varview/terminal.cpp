/*
 * Takes over the terminal for the viewer and turns its input into events. start() works out the
 * entering and leaving sequences from the terminal's capabilities, stores what must be put back,
 * then switches to raw mode; stop() undoes this. In between, wait() polls the resize signal and
 * standard input together, passes the bytes to the decoder and returns as soon as there are
 * events, a new size or no time left. The size lives in rows_ and cols_, and the decoder is told
 * of it too.
 */
#include "varview/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/internal/terminfo.h"
#include "platform/internal/termrestore.h"
#include "platform/internal/tickclock.h"

namespace vd::varview {

using namespace terminternal;

namespace {
// Buttons and the wheel in SGR form; no motion reports, the viewer follows no pointer.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool namesUtf8(std::string_view v) {
    for (std::string_view name : {"UTF-8", "utf-8", "UTF8", "utf8"})
        if (v.find(name) != std::string_view::npos) return true;
    return false;
}
}  // namespace

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
    // The first variable that is set and not empty decides alone, even when it says no: LC_ALL=C
    // with LANG=en_US.UTF-8 gives false.
    for (const char* v : {lcAll, lcCtype, lang})
        if (v != nullptr && *v != '\0') return namesUtf8(v);
    return false;
}

bool ViewTerminal::start() {
    if (started_) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;

    auto [term, caps] = envTermCaps();
    mouse_ = mouseFor(term, caps);
    colors_ = colorModeFor(term, caps);
    unicode_ = localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    for (auto& k : caps.keys) decoder_.addKey(std::move(k.first), k.second);

    const std::string enter = caps.smcup + caps.smkx + caps.civis + (mouse_ ? kMouseOn : "");
    // Undoes the entering sequence from its end backwards: mouse, cursor, keypad mode, and the
    // screen last. The colour reset comes before the screen switch so that no attribute carries
    // over.
    leaveSeq_ = std::string(mouse_ ? kMouseOff : "") + "\x1b[0m" + caps.cnorm + caps.rmkx + caps.rmcup;
    if (leaveSeq_.size() > kRestoreRoom) leaveSeq_.resize(kRestoreRoom);

    // No signals from the keyboard: Ctrl+Z would stop the viewer with the terminal
    // still raw.
    const termios raw = rawModes(saved);

    // What has to be put back is stored before the handlers are installed and before the
    // terminal's modes change.
    prepareRestore(leaveSeq_, saved);
    resize_.open();
    installRestoreHandlers();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    writeAll(enter.data(), enter.size());
    setArmed(true);
    started_ = true;
    querySize();
    return true;
}

void ViewTerminal::stop() {
    // Makes a second call do nothing, such as the destructor's after an explicit stop().
    if (!started_) return;
    setArmed(false);
    writeAll(leaveSeq_.data(), leaveSeq_.size());
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes());
    resize_.close();
    removeRestoreHandlers();
    started_ = false;
}

void ViewTerminal::querySize() {
    winsize ws{};
    // A failed query or a size of zero keeps the last known size, which is 25 by 80 at first.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows_ = ws.ws_row;
        cols_ = ws.ws_col;
    }
    // The wheel counts over every cell of the terminal.
    decoder_.setScreenSize({rows_, cols_});
}

void ViewTerminal::write(const std::string& bytes) {
    if (!bytes.empty()) writeAll(bytes.data(), bytes.size());
}

// Each turn flushes the decoder, sleeps until input, a resize or the nearest deadline, and then
// reads once. A true result may leave input unread; the next call picks it up.
bool ViewTerminal::wait(int timeoutMs, std::vector<InputEvent>& out) {
    // `out` may already hold events, so only growth beyond this count means that something
    // arrived.
    const size_t before = out.size();
    const uint64_t start = monotonicMs();
    for (;;) {
        const uint64_t now = monotonicMs();
        decoder_.flush(now, out);
        if (out.size() > before) return false;
        int64_t left = timeoutMs < 0 ? -1 : timeoutMs - static_cast<int64_t>(now - start);
        if (timeoutMs >= 0 && left < 0) left = 0;
        const int64_t esc = decoder_.msUntilFlush(now);
        // Wakes early when the decoder has something to release by time alone: with 1000 ms left
        // and 30 ms until its flush, the poll lasts 30 ms and the next turn flushes. With no
        // timeout (-1) the decoder's time is the only limit.
        if (esc >= 0 && (left < 0 || esc < left)) left = esc;
        pollfd fds[2] = {{resize_.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int r = ::poll(fds, 2, static_cast<int>(left));
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (fds[0].revents & POLLIN) && resize_.drain()) {
            querySize();
            return true;
        }
        if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n > 0) {
                // May add no event when the bytes are only part of a key sequence; the loop then
                // goes on with the time that is left.
                decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), monotonicMs(), out);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal hung up: nothing more will come; Esc ends the viewer.
                out.push_back(InputEvent{InputEvent::Key, 0x011B});
                return false;
            }
        }
        if (out.size() > before) return false;
        // With a timeout of 0 this holds on the first pass, so poll() never goes round again.
        if (timeoutMs >= 0 && static_cast<int64_t>(monotonicMs() - start) >= timeoutMs) {
            decoder_.flush(monotonicMs(), out);
            return false;
        }
    }
}

}  // namespace vd::varview
