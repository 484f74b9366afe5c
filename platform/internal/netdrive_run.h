// Helpers the mount and the sweep of network drives share.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vd::netinternal {

// Runs argv[0] (looked up along PATH) with argv, no input, and its output and errors
// kept in `output`, in a process group of its own, for at most timeoutMs. Its exit code
// (128 + the signal that ended it), kNotStarted, or kTimedOut (its group then ended).
int runBounded(const std::vector<std::string>& argv, int timeoutMs, std::string& output);

// A directory of this user only: made with mode 0700 when `make` and missing; true when
// it is a directory (not a link) of this user that no one else may enter or change.
// *problem (when given) says what is wrong otherwise.
bool privateDir(const std::string& path, bool make, std::string* problem = nullptr);

// Unmounts the FUSE mount on `point`, lazily when `lazy` (it goes from sight at once and
// ends when its last user lets go). True when it is gone.
bool unmountPoint(const std::string& point, bool lazy);

// "PID-START" as sessionName makes it: the process id and start time in it.
bool parseSessionName(const std::string& name, pid_t& pid);

} // namespace vd::netinternal
