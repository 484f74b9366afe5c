// vardeck: starts the shell and starts it again whenever it ends without asking the
// launcher to stop. Owns the resident block for its whole life.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/resident.h"

extern char** environ;

namespace {

// Signals: SIGTERM and SIGHUP are passed on to a running shell, and the launcher ends
// once it has; SIGINT (a Ctrl+C typed in a program the shell runs) is left to that
// program while a shell runs. Handlers only note the signal, and a handler (not SIG_IGN)
// is what the shell inherits as the default disposition.
volatile sig_atomic_t g_shell = 0;
volatile sig_atomic_t g_stop = 0;

void onSignal(int sig) {
    if (sig == SIGINT && g_shell != 0) return;
    g_stop = 1;
    if (g_shell != 0) kill(static_cast<pid_t>(g_shell), sig);
}

bool executable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The shell: the current directory, then PATH, then beside the launcher itself.
std::string findShell(const char* argv0) {
    const std::string name = "varshell";
    if (executable("./" + name)) return "./" + name;
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            std::string dir = all.substr(start, end - start);
            if (dir.empty()) dir = ".";
            if (executable(dir + "/" + name)) return dir + "/" + name;
            start = end + 1;
        }
    }
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir;
    if (n > 0) {
        self[n] = 0;
        dir = self;
    } else {
        dir = argv0;
    }
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && executable(dir.substr(0, slash) + "/" + name))
        return dir.substr(0, slash) + "/" + name;
    return "";
}

} // namespace

int main(int, char** argv) {
    std::string address;
    vd::ResidentBlock* block = vd::createResidentBlock(address);
    if (!block) {
        std::fputs("\nvardeck: could not create its shared state\n", stdout);
        return 0;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);

    block->quit = 0;
    block->restarted = 0;
    block->pauseAfterRun = 0;

    while (!g_stop) {
        std::string shell = findShell(argv[0]);
        pid_t pid = -1;
        char* args[] = {const_cast<char*>("varshell"), address.data(),
                        const_cast<char*>(vd::kLauncherToken), nullptr};
        if (shell.empty() || posix_spawn(&pid, shell.c_str(), nullptr, nullptr, args, environ) != 0) {
            std::fputs("\n\n\n  ***  Could not find VARSHELL.EXE in your path!!  ***\n\n", stdout);
            break;
        }
        g_shell = pid;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        g_shell = 0;
        if (block->quit != 0) break;
    }
    vd::detachResidentBlock(block);
    vd::removeResidentBlock(address);
    return 0;
}
