#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vd {

namespace {

// Every signal back to its default action, nothing blocked: what a started program
// expects whatever the interpreter had set up for itself.
void defaultSignals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void closeAll(const std::vector<int>& fds) {
    for (int fd : fds)
        if (fd > 2) ::close(fd);
}

} // namespace

int takeStdHandles(StdHandles io) {
    int want[3] = {io.in, io.out, io.err};
    // Copies above the standard range first, so that no source is overwritten before it
    // is used (a source may itself be 0, 1 or 2).
    int copy[3];
    for (int i = 0; i < 3; ++i) {
        copy[i] = want[i] == i ? i : fcntl(want[i], F_DUPFD_CLOEXEC, 3);
        if (copy[i] < 0) return 0;
    }
    for (int i = 0; i < 3; ++i) {
        if (copy[i] == i) continue;
        if (dup2(copy[i], i) < 0) return 0;
        ::close(copy[i]);
    }
    return 1;
}

void execProgram(const std::string& hostProgram, const std::vector<std::string>& argv) {
    std::vector<std::string> store = argv.empty() ? std::vector<std::string>{hostProgram} : argv;
    std::vector<char*> args;
    for (std::string& a : store) args.push_back(a.data());
    args.push_back(nullptr);
    sigset_t old;
    sigprocmask(SIG_SETMASK, nullptr, &old);
    defaultSignals();
    execv(hostProgram.c_str(), args.data());
    int err = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = err;
}

pid_t startProgram(const std::string& hostProgram, const std::vector<std::string>& argv,
                   StdHandles io, const std::vector<int>& closeInChild) {
    // A failed exec is reported through a pipe that a successful one closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        ::close(report[0]);
        closeAll(closeInChild);
        int err = EBADF;
        if (takeStdHandles(io)) {
            execProgram(hostProgram, argv);
            err = errno;
        }
        (void)!::write(report[1], &err, sizeof err);
        _exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        int err = errno;
        ::close(report[0]);
        errno = err;
        return -1;
    }
    int err = 0;
    ssize_t n;
    do n = ::read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        waitChild(pid);
        errno = err;
        return -1;
    }
    return pid;
}

pid_t startChild(const std::function<int()>& body, StdHandles io,
                 const std::vector<int>& closeInChild) {
    pid_t pid = fork();
    if (pid == 0) {
        closeAll(closeInChild);
        int rc = takeStdHandles(io) ? body() : 1;
        _exit(rc & 0xFF);
    }
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    pid_t w;
    do w = waitpid(pid, &status, 0);
    while (w < 0 && errno == EINTR);
    if (w != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace vd
