#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"

namespace vd {

namespace {

std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& argv,
                          std::vector<std::string>& store) {
    store = argv.empty() ? std::vector<std::string>{program} : argv;
    std::vector<char*> out;
    for (std::string& a : store) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// What a started program gets: default signal handling and nothing blocked.
void resetSignals() {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGTSTP, SIGTTIN,
                    SIGTTOU, SIGWINCH, SIGALRM})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

int runProgramWait(Machine& machine, const std::string& hostProgram,
                   const std::vector<std::string>& argv) {
    std::vector<std::string> store;
    std::vector<char*> args = argvOf(hostProgram, argv, store);
    // The child reports a failed exec through a pipe that a successful exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    machine.suspendTerminal();
    // While the child owns the terminal, its interrupt keys are its own.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = fork();
    if (pid == 0) {
        ::close(report[0]);
        resetSignals();
        execv(hostProgram.c_str(), args.data());
        int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        _exit(127);
    }
    ::close(report[1]);
    int result = -1;
    if (pid > 0) {
        int err = 0;
        ssize_t n;
        do n = ::read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        int status = 0;
        pid_t w;
        do w = waitpid(pid, &status, 0);
        while (w < 0 && errno == EINTR);
        if (n <= 0 && w == pid) {
            if (WIFEXITED(status)) result = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
        }
    }
    ::close(report[0]);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    machine.resumeTerminal();
    return result;
}

int runProgramInPlace(Machine& machine, const std::string& hostProgram,
                      const std::vector<std::string>& argv) {
    std::vector<std::string> store;
    std::vector<char*> args = argvOf(hostProgram, argv, store);
    machine.suspendTerminal();
    sigset_t old;
    sigprocmask(SIG_SETMASK, nullptr, &old);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(hostProgram.c_str(), args.data());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    machine.resumeTerminal();
    return -1;
}

} // namespace vd
