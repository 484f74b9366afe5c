/*
 * Turns SIGWINCH into bytes on a pipe, so that a poll on its read end wakes when the terminal's
 * size changes. open() saves the handler it replaces and close() puts it back; drain() empties the
 * pipe, so many signals count as one change.
 */
#include "platform/internal/termresize.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/internal/sighandler.h"

namespace vd::terminternal {
namespace {

// What the handler needs: the pipe's write end, and the handler it replaced.
volatile sig_atomic_t g_wakeFd = -1;
struct sigaction g_oldWinch {};

void onWinch(int) {
    int e = errno;
    if (g_wakeFd >= 0) {
        char c = 'w';
        ssize_t r = ::write(g_wakeFd, &c, 1);
        (void)r;
    }
    errno = e;
}

}  // namespace

void ResizeSignal::open() {
    int p[2];
    // Non-blocking, so that a full pipe cannot stall the handler and drain()'s read ends once the
    // pipe is empty.
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        read_ = p[0];
        write_ = p[1];
    }
    g_wakeFd = write_;
    struct sigaction old {};
    if (!currentHandler(SIGWINCH, &old)) return;
    g_oldWinch = old;
    installed_ = installHandler(SIGWINCH, onWinch);
}

void ResizeSignal::close() {
    if (installed_) {
        ::sigaction(SIGWINCH, &g_oldWinch, nullptr);
        installed_ = false;
    }
    g_wakeFd = -1;
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
    read_ = write_ = -1;
}

bool ResizeSignal::drain() {
    char buf[64];
    bool any = false;
    while (read_ >= 0 && ::read(read_, buf, sizeof buf) > 0) any = true;
    return any;
}

} // namespace vd::terminternal
