#include "platform/internal/termrestore.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/internal/sighandler.h"

namespace vd::terminternal {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV,
                                  SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kEndingSignals) / sizeof(kEndingSignals[0]);
constexpr int kFullTerminalPollMs = 100;

struct RestoreState {
    volatile sig_atomic_t armed = 0;       // the terminal is in our modes
    volatile sig_atomic_t handedOver = 0;  // suspended: a child program has the terminal
    char seq[kRestoreRoom] = {};
    size_t seqLen = 0;
    termios saved{};
    bool installed[kSignalCount] = {};
    struct sigaction old[kSignalCount] = {};
    bool atexitDone = false;
};
RestoreState g_restore;

void restoreAtExit() { restoreNow(); }

int signalIndex(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == sig) return i;
    return -1;
}

// Puts the terminal back, then lets the signal do what it did before we came (by
// default: end the process).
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

}  // namespace

void writeAll(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&pfd, 1, kFullTerminalPollMs);
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void prepareRestore(const std::string& leaveSeq, const termios& saved) {
    g_restore.saved = saved;
    g_restore.seqLen = leaveSeq.size() < kRestoreRoom ? leaveSeq.size() : kRestoreRoom;
    std::memcpy(g_restore.seq, leaveSeq.data(), g_restore.seqLen);
}

termios rawModes(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

const termios& savedModes() { return g_restore.saved; }

void setArmed(bool on) { g_restore.armed = on ? 1 : 0; }

void setHandedOver(bool on) { g_restore.handedOver = on ? 1 : 0; }

void restoreNow() {
    if (!g_restore.armed) return;
    g_restore.armed = 0;
    writeAll(g_restore.seq, g_restore.seqLen);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
}

void installRestoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        int sig = kEndingSignals[i];
        struct sigaction old {};
        if (!currentHandler(sig, &old)) continue;
        // An ignored ending signal (nohup) stays ignored.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        g_restore.old[i] = old;
        if (installHandler(sig, onSignal)) g_restore.installed[i] = true;
    }
    if (!g_restore.atexitDone) {
        std::atexit(restoreAtExit);
        g_restore.atexitDone = true;
    }
}

void removeRestoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i)
        if (g_restore.installed[i]) {
            ::sigaction(kEndingSignals[i], &g_restore.old[i], nullptr);
            g_restore.installed[i] = false;
        }
}

} // namespace vd::terminternal
