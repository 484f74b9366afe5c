// Runs a fatal path in a child process; the resident block lives in shared memory, so
// the parent reads back what the child left in it.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vd::test {

// The child's exit code, or -1 when it did not exit normally (or returned instead).
inline int exitCodeOf(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(99);  // the body was expected to end the process
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vd::test
