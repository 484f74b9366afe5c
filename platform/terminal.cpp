#include "platform/terminal.h"

#include "platform/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/termin.h"
#include "platform/terminfo.h"
#include "platform/termout.h"
#include "platform/termreset.h"

namespace vd {
namespace {

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// xterm sends Alt+key as a character with the eighth bit set unless told to send ESC
// before the key; its setting is saved and put back.
constexpr const char* kMetaEscOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kMetaEscOff = "\x1b[?1036r";

constexpr int kCaughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV,
                                  SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGWINCH};
constexpr int kSignalCount = sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0]);

// The one piece of global state: what a signal handler or exit needs to put the
// terminal back, and the write end of the pipe that wakes wait() on a resize.
struct RestoreState {
    volatile sig_atomic_t armed = 0;       // the terminal is in our modes
    volatile sig_atomic_t handedOver = 0;  // suspended: a child program has the terminal
    char seq[512] = {};
    size_t seqLen = 0;
    termios saved{};
    int winchFd = -1;
    bool installed[kSignalCount] = {};
    struct sigaction old[kSignalCount] = {};
    bool atexitDone = false;
};
RestoreState g_restore;

void writeRaw(const char* p, size_t n) {  // async-signal-safe
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void restoreNow() {  // async-signal-safe
    if (!g_restore.armed) return;
    g_restore.armed = 0;
    writeRaw(g_restore.seq, g_restore.seqLen);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
}

void restoreAtExit() { restoreNow(); }

int signalIndex(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kCaughtSignals[i] == sig) return i;
    return -1;
}

void onWinch(int) {
    int e = errno;
    if (g_restore.winchFd >= 0) {
        char c = 'w';
        ssize_t r = ::write(g_restore.winchFd, &c, 1);
        (void)r;
    }
    errno = e;
}

// Ending and fatal signals: put the terminal back, then let the signal do what it did
// before we came (by default: end the process).
void onSignal(int sig, siginfo_t* info, void*) {
    // While a child program has the terminal, its Ctrl+C or Ctrl+\ is its own (as with
    // system()); a handler, unlike SIG_IGN, is not inherited across exec.
    if (g_restore.handedOver && (sig == SIGINT || sig == SIGQUIT)) return;
    int e = errno;
    restoreNow();
    int i = signalIndex(sig);
    if (i >= 0) ::sigaction(sig, &g_restore.old[i], nullptr);
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) &&
                 info != nullptr && info->si_code > 0;
    // A real fault repeats when the handler returns; a sent signal must be raised again.
    if (!fault) ::raise(sig);
    errno = e;
}

void installSignals() {
    for (int i = 0; i < kSignalCount; ++i) {
        int sig = kCaughtSignals[i];
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        if (sig == SIGWINCH) {
            sa.sa_handler = onWinch;
            sa.sa_flags = SA_RESTART;
        } else {
            sa.sa_sigaction = onSignal;
            sa.sa_flags = SA_SIGINFO;
        }
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        // An ignored ending signal (nohup) stays ignored.
        if (sig != SIGWINCH && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        g_restore.old[i] = old;
        if (::sigaction(sig, &sa, nullptr) == 0) g_restore.installed[i] = true;
    }
    if (!g_restore.atexitDone) {
        std::atexit(restoreAtExit);
        g_restore.atexitDone = true;
    }
}

void removeSignals() {
    for (int i = 0; i < kSignalCount; ++i)
        if (g_restore.installed[i]) {
            ::sigaction(kCaughtSignals[i], &g_restore.old[i], nullptr);
            g_restore.installed[i] = false;
        }
}

uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

int64_t ticksToMs(uint32_t t) {
    return static_cast<int64_t>(static_cast<double>(t) * 1000.0 / kTicksPerSecond + 0.5);
}

// Seconds since local midnight by the real-time clock, which the tick count follows.
double secondsOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t t = ts.tv_sec;
    tm lt{};
    localtime_r(&t, &lt);
    return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

uint32_t ticksAt(double secs) {
    auto n = static_cast<uint32_t>(secs * kTicksPerSecond);
    return n < kTicksPerDay ? n : kTicksPerDay - 1;
}

// Milliseconds until the tick count has advanced by n from what it is now, and a little
// more: a wait for one tick ends as the next tick begins, and a wait until the clock's
// minute changes ends just after the change, never a little before it.
int64_t msUntilTicksPassed(uint32_t n) {
    const double secs = secondsOfDay();
    const double due = (static_cast<double>(ticksAt(secs)) + n) / kTicksPerSecond;
    return static_cast<int64_t>((due - secs) * 1000.0) + 2;
}

void sleepMs(int64_t ms) {
    if (ms <= 0) return;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

struct TerminalBackend::Impl {
    bool started = false;
    bool suspended = false;
    bool mouse = false;
    bool inputDead = false;   // standard input hung up: poll only the wake-up pipe
    bool tooSmall = false;
    bool programScreen = false;  // the normal screen shows; no frames are presented
    bool programText = false;    // text was written on the programs' screen since it showed
    std::string smcup, rmcup;
    int rows = kRows, cols = kCols;
    termios raw{};
    int pipeRead = -1, pipeWrite = -1;
    std::string enterSeq, leaveSeq;
    TermRenderer renderer;
    InputDecoder decoder;
    uint64_t bytes = 0, frames = 0;

    void out(const std::string& s) {
        if (s.empty()) return;
        writeRaw(s.data(), s.size());
        bytes += s.size();
    }

    void enter() {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        out(enterSeq);
        g_restore.armed = 1;
        renderer.invalidate();
        decoder.reset();
        querySize();
    }

    void leave() {
        g_restore.armed = 0;
        out(leaveSeq);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
    }

    void querySize() {
        winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            rows = ws.ws_row;
            cols = ws.ws_col;
        }
        bool small = rows < kRows || cols < kCols;
        if (tooSmall && !small) renderer.invalidate();
        tooSmall = small;
    }

    // True when a resize was signalled (the size is then read again).
    bool drainWinch() {
        char buf[64];
        bool any = false;
        while (pipeRead >= 0 && ::read(pipeRead, buf, sizeof buf) > 0) any = true;
        if (any) {
            querySize();
            // Whatever the terminal did with its contents on a resize, paint afresh.
            renderer.invalidate();
        }
        return any;
    }

    void showNotice() {
        std::string text = "Please enlarge the terminal to at least 80x25 (it is " +
                           std::to_string(cols) + "x" + std::to_string(rows) + " now).";
        // Wrapped at blanks to the terminal's width, however narrow.
        std::string shown;
        size_t width = static_cast<size_t>(std::max(cols, 1)), line = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find(' ', pos);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(pos, end - pos).substr(0, width);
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
        out("\x1b[0m\x1b[H\x1b[2J" + shown);
        renderer.invalidate();
    }

    // Reads what standard input holds into the decoder.
    void readInput(std::vector<InputEvent>& events) {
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

    // A terminal smaller than the screen: say so and wait for it to grow. Input that
    // arrives meanwhile is decoded (to keep the button state) and dropped, except that a
    // button held before and released meanwhile is reported released (a drag that began
    // before ends), by one mouse event in `out`.
    void waitUntilLargeEnough(std::vector<InputEvent>& out) {
        const uint8_t heldBefore = decoder.buttons();
        InputEvent last{};
        bool moved = false;
        showNotice();
        while (tooSmall) {
            pollfd fds[2] = {{pipeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            int r = ::poll(fds, inputDead ? 1 : 2, -1);
            if (r < 0 && errno != EINTR) {
                sleepMs(100);
                continue;
            }
            if (!inputDead && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                std::vector<InputEvent> dropped;
                readInput(dropped);
                for (const InputEvent& e : dropped)
                    if (e.type == InputEvent::Mouse) {
                        last = e;
                        moved = true;
                    }
            }
            if (drainWinch() && tooSmall) showNotice();
        }
        renderer.invalidate();
        const uint8_t released = heldBefore & static_cast<uint8_t>(~decoder.buttons());
        if (moved && released) {
            last.buttons = heldBefore & decoder.buttons();
            last.wheel = 0;
            out.push_back(last);
        }
    }

    void present(const Screen& screen, const PointerImage& ptr) {
        std::string frame;
        renderer.render(screen, ptr, frame);
        if (frame.empty()) return;
        out(frame);
        ++frames;
    }
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() { shutdown(); }

bool TerminalBackend::start() {
    Impl& d = *impl_;
    if (d.started) return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;

    const char* env = std::getenv("TERM");
    const std::string term = env != nullptr ? env : "";
    TermCaps caps;
    if (!dumbTerm(term)) loadTermCaps(term.c_str(), caps);
    d.mouse = mouseFor(term, caps);

    TermOutOptions opts;
    opts.colors = colorModeFor(term, caps);
    opts.hideCursor = caps.civis;
    opts.showCursor = caps.cnorm;
    d.renderer = TermRenderer(opts);
    d.decoder = InputDecoder();
    for (auto& k : caps.keys) d.decoder.addKey(std::move(k.first), k.second);

    d.smcup = caps.smcup;
    d.rmcup = caps.rmcup;
    d.enterSeq = caps.smcup + caps.smkx + kMetaEscOn + (d.mouse ? kMouseOn : "");
    d.leaveSeq = std::string(d.mouse ? kMouseOff : "") + kMetaEscOff + "\x1b[0m" + caps.cnorm +
                 caps.rmkx + caps.rmcup;
    if (d.leaveSeq.size() > sizeof g_restore.seq) d.leaveSeq.resize(sizeof g_restore.seq);

    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        d.pipeRead = p[0];
        d.pipeWrite = p[1];
    }

    d.raw = saved;
    d.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    d.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    d.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    d.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    d.raw.c_cflag |= CS8;
    d.raw.c_cc[VMIN] = 1;
    d.raw.c_cc[VTIME] = 0;

    g_restore.saved = saved;
    std::memcpy(g_restore.seq, d.leaveSeq.data(), d.leaveSeq.size());
    g_restore.seqLen = d.leaveSeq.size();
    g_restore.winchFd = d.pipeWrite;
    installSignals();

    d.started = true;
    d.suspended = false;
    d.inputDead = false;
    d.enter();
    return true;
}

uint32_t TerminalBackend::ticks() { return ticksAt(secondsOfDay()); }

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
    d.drainWinch();
    if (d.tooSmall) d.waitUntilLargeEnough(out);
    if (maxTicks > 0 && !d.programScreen) d.present(screen, ptr);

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
        pollfd fds[2] = {{d.pipeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int nfds = d.inputDead ? 1 : 2;
        int r = ::poll(fds, static_cast<nfds_t>(nfds), static_cast<int>(timeout));
        if (r < 0 && errno != EINTR) sleepMs(timeout < 0 ? 100 : timeout);  // no busy loop on a broken poll
        if (r > 0) {
            if (fds[0].revents & POLLIN) {
                d.drainWinch();
                if (d.tooSmall) d.waitUntilLargeEnough(out);
                if (maxTicks > 0 && !d.programScreen) d.present(screen, ptr);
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
    g_restore.handedOver = 1;
}

void TerminalBackend::resume() {
    Impl& d = *impl_;
    if (!d.started || !d.suspended) return;
    d.suspended = false;
    g_restore.handedOver = 0;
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
    removeSignals();
    g_restore.handedOver = 0;
    g_restore.winchFd = -1;
    if (d.pipeRead >= 0) ::close(d.pipeRead);
    if (d.pipeWrite >= 0) ::close(d.pipeWrite);
    d.pipeRead = d.pipeWrite = -1;
    d.started = false;
    d.suspended = false;
}

void TerminalBackend::showProgramScreen(bool on) {
    Impl& d = *impl_;
    if (!d.started || d.suspended || on == d.programScreen) return;
    d.programScreen = on;
    if (on) {
        // The normal screen with what programs left on it; raw input and the mouse stay.
        d.out("\x1b[0m" + d.rmcup);
        d.programText = false;
    } else {
        // The text written there was a prompt, answered now: its line is emptied, so that
        // what stays on the normal screen is the programs' output.
        if (d.programText) d.out("\r\x1b[2K");
        d.out(d.smcup);
        d.renderer.invalidate();
    }
}

void TerminalBackend::writeProgramText(const std::string& text) {
    Impl& d = *impl_;
    if (!d.started || d.suspended || !d.programScreen) return;
    std::string utf8;
    for (unsigned char ch : text) {
        if (ch == '\n')
            utf8 += "\r\n";
        else if (ch < 0x20 && ch != '\r')
            continue;
        else
            appendCp437(utf8, ch);
    }
    d.out(utf8);
    d.programText = true;
}

uint64_t TerminalBackend::bytesWritten() const { return impl_->bytes; }
uint64_t TerminalBackend::framesWritten() const { return impl_->frames; }

}  // namespace vd
