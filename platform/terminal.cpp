// Taking the terminal over, handing it to programs and back, and the frame loop: each
// wait presents the frame and sleeps in poll() until input, a resize or the time is up.
#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/terminal_impl.h"
#include "platform/internal/terminfo.h"
#include "platform/internal/termrestore.h"
#include "platform/internal/tickclock.h"
#include "platform/termreset.h"

namespace vd {

using namespace terminternal;

namespace {

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// xterm sends Alt+key as a character with the eighth bit set unless told to send ESC
// before the key; its setting is saved and put back.
constexpr const char* kMetaEscOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kMetaEscOff = "\x1b[?1036r";
}  // namespace

void TerminalBackend::Impl::out(const std::string& s) {
    if (s.empty()) return;
    writeAll(s.data(), s.size());
    bytes += s.size();
}

void TerminalBackend::Impl::enter() {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    out(enterSeq);
    setArmed(true);
    renderer.invalidate();
    decoder.reset();
    querySize();
}

void TerminalBackend::Impl::leave() {
    setArmed(false);
    out(leaveSeq);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes());
}

void TerminalBackend::Impl::querySize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    }
    const ScreenSize least = leastSize();
    bool small = rows < least.rows || cols < least.cols;
    if (tooSmall && !small) renderer.invalidate();
    tooSmall = small;
    // Too small: the screen keeps the size it had until the terminal grows again.
    if (!small) offered = fixed.rows > 0 ? fixed : ScreenSize{rows, cols};
    renderer.setTerminalSize({rows, cols});
    decoder.setScreenSize(offered);
}

bool TerminalBackend::Impl::drainWinch() {
    bool any = resize.drain();
    if (any) {
        querySize();
        // Whatever the terminal did with its contents on a resize, paint afresh.
        renderer.invalidate();
    }
    return any;
}

void TerminalBackend::Impl::readInput(std::vector<InputEvent>& events) {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        decoder.feed(std::string_view(buf, static_cast<size_t>(n)), monotonicMs(), events);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal hung up: end as its hang-up signal ends the process, with the
        // terminal put back as far as it still can be.
        inputDead = true;
        restoreNow();
        ::signal(SIGHUP, SIG_DFL);
        ::raise(SIGHUP);
    }
}

void TerminalBackend::Impl::present(const Screen& screen, const PointerImage& ptr) {
    std::string frame;
    renderer.render(screen, ptr, frame);
    if (frame.empty()) return;
    out(frame);
    ++frames;
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() { shutdown(); }

bool TerminalBackend::start() {
    Impl& d = *impl_;
    if (d.started) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;

    auto [term, caps] = envTermCaps();
    d.mouse = mouseFor(term, caps);

    TermOutOptions opts;
    opts.colors = colorModeFor(term, caps);
    opts.hideCursor = caps.civis;
    opts.showCursor = caps.cnorm;
    opts.repeat = caps.rep;
    d.renderer = TermRenderer(opts);
    d.decoder = InputDecoder();
    for (auto& k : caps.keys) d.decoder.addKey(std::move(k.first), k.second);

    d.smcup = caps.smcup;
    d.rmcup = caps.rmcup;
    d.enterSeq = caps.smcup + caps.smkx + kMetaEscOn + (d.mouse ? kMouseOn : "");
    d.leaveSeq = std::string(d.mouse ? kMouseOff : "") + kMetaEscOff + "\x1b[0m" + caps.cnorm +
                 caps.rmkx + caps.rmcup;
    if (d.leaveSeq.size() > kRestoreRoom) d.leaveSeq.resize(kRestoreRoom);

    d.raw = rawModes(saved);

    prepareRestore(d.leaveSeq, saved);
    d.resize.open();
    installRestoreHandlers();

    d.started = true;
    d.suspended = false;
    d.inputDead = false;
    d.enter();
    return true;
}

void TerminalBackend::fixSize(ScreenSize size) {
    impl_->fixed = size;
    impl_->offered = size;
}

ScreenSize TerminalBackend::screenSize() {
    Impl& d = *impl_;
    if (d.started && !d.suspended) d.drainWinch();
    return d.offered;
}

uint32_t TerminalBackend::ticks() { return ticksNow(); }

void TerminalBackend::wait(uint32_t maxTicks, const Screen& screen, const PointerImage& ptr,
                           std::vector<InputEvent>& out) {
    Impl& d = *impl_;
    const bool forever = maxTicks == kWaitForever;
    if (!d.started || d.suspended) {
        // No terminal to wake the wait: a wait for input has nothing to wait for.
        if (!forever) sleepMs(ticksToMs(maxTicks));
        return;
    }
    const size_t before = out.size();
    const ScreenSize sizeBefore = d.offered;
    d.drainWinch();
    if (d.tooSmall) d.waitUntilLargeEnough(out);
    if (maxTicks > 0 && !d.programScreen) d.present(screen, ptr);
    // The screen is to take a new size: its owner applies it now.
    if (d.offered != sizeBefore) return;

    const uint64_t start = monotonicMs();
    const int64_t budget = maxTicks == 0 ? 0 : forever ? -1 : msUntilTicksPassed(maxTicks);
    for (;;) {
        uint64_t now = monotonicMs();
        d.decoder.flush(now, out);
        if (out.size() > before) return;
        int64_t left = budget - static_cast<int64_t>(now - start);
        if (left < 0) left = forever ? -1 : 0;
        // Sleep no longer than a waiting ESC may wait for its partner.
        int64_t esc = d.decoder.msUntilFlush(now);
        int64_t timeout = (esc >= 0 && (left < 0 || esc < left)) ? esc : left;
        if (timeout > INT32_MAX) timeout = INT32_MAX;
        pollfd fds[2] = {{d.resize.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int nfds = d.inputDead ? 1 : 2;
        int r = ::poll(fds, static_cast<nfds_t>(nfds), static_cast<int>(timeout));
        if (r < 0 && errno != EINTR) sleepMs(timeout < 0 ? kBrokenPollMs : timeout);
        if (r > 0) {
            if (fds[0].revents & POLLIN) {
                d.drainWinch();
                if (d.tooSmall) d.waitUntilLargeEnough(out);
                if (maxTicks > 0 && !d.programScreen) d.present(screen, ptr);
                // The screen is to take a new size: its owner applies it now.
                if (d.offered != sizeBefore) return;
            }
            if (nfds == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
                if (fds[1].revents & POLLNVAL)
                    d.inputDead = true;
                else
                    d.readInput(out);
            }
        }
        if (out.size() > before) return;
        if (!forever && static_cast<int64_t>(monotonicMs() - start) >= budget) {
            d.decoder.flush(monotonicMs(), out);
            return;
        }
    }
}

void TerminalBackend::present(const Screen& screen, const PointerImage& ptr) {
    Impl& d = *impl_;
    if (!d.started || d.suspended || d.programScreen) return;
    d.drainWinch();
    // Too small: the next wait shows the notice and waits for the terminal to grow.
    if (!d.tooSmall) d.present(screen, ptr);
}

bool TerminalBackend::mouseAvailable() { return impl_->started && impl_->mouse; }

void TerminalBackend::suspend() {
    Impl& d = *impl_;
    if (!d.started || d.suspended) return;
    d.leave();
    // A program starts on a cleared screen in the default colours, cursor at the top.
    d.out("\x1b[H\x1b[2J");
    d.suspended = true;
    setHandedOver(true);
}

void TerminalBackend::resume() {
    Impl& d = *impl_;
    if (!d.started || !d.suspended) return;
    d.suspended = false;
    setHandedOver(false);
    d.inputDead = false;
    // Whatever modes the program left changed go back before anything is shown: the pause
    // prompt under its output, then the desktop.
    d.out(kProgramModesReset);
    d.enter();
}

void TerminalBackend::shutdown() {
    Impl& d = *impl_;
    if (!d.started) return;
    if (!d.suspended) d.leave();
    d.resize.close();
    removeRestoreHandlers();
    setHandedOver(false);
    d.started = false;
    d.suspended = false;
}

uint64_t TerminalBackend::bytesWritten() const { return impl_->bytes; }
uint64_t TerminalBackend::framesWritten() const { return impl_->frames; }

}  // namespace vd
