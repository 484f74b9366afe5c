// Starting children with chosen standard handles, without waiting, so that several can
// run at once (the stages of a pipe), and waiting for them.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vd {

// The descriptors a child gets as its standard input, output and error.
struct StdHandles {
    int in = 0, out = 1, err = 2;
};

// Start hostProgram (a host path; no PATH search) with argv (argv[0] included) in the
// current working directory and environment. Descriptors other than the three standard
// ones are not passed on when they are close-on-exec; `closeInChild` lists further ones
// the child must not keep. The child starts with default signal handling. Returns its
// pid, or -1 with errno set when it could not be started (the exec's errno included).
pid_t startProgram(const std::string& hostProgram, const std::vector<std::string>& argv,
                   StdHandles io, const std::vector<int>& closeInChild = {});

// Fork a child that runs body with its standard handles from io and exits with body's
// result. The child keeps the parent's signal handling. -1 when fork failed.
pid_t startChild(const std::function<int()>& body, StdHandles io,
                 const std::vector<int>& closeInChild = {});

// In the calling process: make io the standard handles (the originals it replaces are
// closed). 1 on success.
int takeStdHandles(StdHandles io);

// Replace the calling process by hostProgram with the standard handles it has now and
// default signal handling. Returns only when that failed (errno set).
void execProgram(const std::string& hostProgram, const std::vector<std::string>& argv);

// Wait for a child: its exit code, 128 + the signal number when a signal ended it, -1
// when it is no child of this process.
int waitChild(pid_t pid);

} // namespace vd
