/*
 * Finds programs by name and runs them on the terminal that a Machine gives up meanwhile. A search
 * yields a full path, or an empty string when nothing fits; the two run functions hand the path
 * they are given straight to execv, which does no search of its own. One forks and waits for the
 * child, the other replaces this process and comes back only on failure. Both suspend the terminal
 * before the exec and resume it if they return after that.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/machine.h"

namespace vd {

namespace {

// The pointers lead into `store`, so it must stay alive and unchanged until the exec. An empty
// argv still gives the program its own path as argument zero.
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
    // An exec resets caught signals but keeps ignored ones, and runProgramWait ignores SIGINT and
    // SIGQUIT before it forks.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGTSTP, SIGTTIN,
                    SIGTTOU, SIGWINCH, SIGALRM})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Directories carry execute bits too, hence the test for a regular file; stat follows links, so a
// link to a program counts.
bool executableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// `dir` must not be empty: findProgramIn makes sure of that before each call.
std::string joined(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace

std::string programDirectory() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // A program directly in the root keeps the slash: "/x" gives "/", while "/opt/x" gives "/opt".
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string findProgramIn(const std::string& name, const std::string& besideDir,
                          const std::string& pathList) {
    // Names with a slash are refused, and empty or relative entries of the list are skipped below,
    // so the current directory is not searched by way of them.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    if (!besideDir.empty() && besideDir[0] == '/' && executableFile(joined(besideDir, name)))
        return joined(besideDir, name);
    size_t start = 0;
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string::npos) end = pathList.size();
        std::string dir = pathList.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/' && executableFile(joined(dir, name))) return joined(dir, name);
        start = end + 1;
    }
    return {};
}

std::string findSystemProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    return findProgramIn(name, programDirectory(), path ? path : "");
}

bool tieToParent(int parent) {
    // Should this fail, the parent checks of the caller still see the parent go.
    (void)::prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The parent may have ended before the signal was asked for: then it never comes.
    return parentIs(parent);
}

// An orphan is given a new parent, so a changed parent id shows that the old one ended.
bool parentIs(int parent) { return parent > 0 && ::getppid() == static_cast<pid_t>(parent); }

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
        // Blocks until the exec closes the child's end (0 bytes) or its errno arrives. This
        // process must have closed its own writing end first, or the end of file would never come.
        do n = ::read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        int status = 0;
        pid_t w;
        do w = waitpid(pid, &status, 0);
        while (w < 0 && errno == EINTR);
        // With an errno received, the child's 127 is no result of the program, and -1 stays.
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
    // The signal mask outlives an exec, so it is cleared for the program and put back if execv
    // returns.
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
