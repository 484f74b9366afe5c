#include "varcmd/cmd.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vd::varcmd {

namespace {

// A signal handler can reach nothing but a flag of static storage.
volatile sig_atomic_t interruptSeen = 0;

void noteInterrupt(int) { interruptSeen = 1; }

} // namespace

bool put(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void complain(const Io& io, const std::string& message) { put(io.err, message + "\n"); }

void setUpSignals() {
    signal(SIGCHLD, SIG_DFL);  // ignored, children would leave no exit code to wait for
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A handler rather than SIG_IGN: a started program gets the default action back at
    // its exec. No SA_RESTART, so that a read waiting for a key ends at Ctrl+C.
    struct sigaction sa {};
    sa.sa_handler = noteInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);
}

bool interrupted() { return interruptSeen != 0; }
void clearInterrupt() { interruptSeen = 0; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace vd::varcmd
