// Mounting a network drive: the private directories the mounts live in, the session of
// the launcher, and the engine run with a deadline.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/internal/netdrive_run.h"
#include "platform/netdrive.h"
#include "platform/process.h"

extern char** environ;

namespace vd {

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;
constexpr const char* kBaseName = "vardeck";
constexpr const char* kFallbackPrefix = "/tmp/vardeck-mounts-";
// An engine's output kept for the reason of a failure.
constexpr size_t kOutputLimit = 64 * 1024;
constexpr int kPollMs = 10;
// How long an ended group gets between SIGTERM and SIGKILL.
constexpr int kTermGraceMs = 300;
// The whole mount may take this much longer than the connection alone.
constexpr int kMountSlackSeconds = 10;
// The field of /proc/PID/stat after the command's closing parenthesis that holds the
// start time (field 22 of the whole line, counted from the state as field 3).
constexpr int kStartTimeField = 22 - 3;

int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

// Waits for `pid` until deadlineMs; false when it is still running then.
bool waitUntil(pid_t pid, int64_t deadlineMs, int& status) {
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) {
            status = 0;
            return true;
        }
        if (monotonicMs() >= deadlineMs) return false;
        sleepMs(kPollMs);
    }
}

std::string readBack(int fd) {
    std::string out;
    if (lseek(fd, 0, SEEK_SET) != 0) return out;
    char buf[4096];
    while (out.size() < kOutputLimit) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A directory the kernel or the login manager made for this user alone.
bool usableRuntimeDir(const char* dir) {
    struct stat st {};
    return dir && dir[0] == '/' && ::lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The file of known host keys ssh itself reads for this user.
std::string userKnownHosts() {
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? std::string(pw->pw_dir) + "/.ssh/known_hosts" : "";
}

// An rclone sftp remote checks host keys only where its configuration names a file of
// them: for one that names none, the user's own known_hosts is given.
std::string rcloneKnownHosts(const NetRemote& r, int timeoutMs) {
    std::string shown;
    if (netinternal::runBounded({"rclone", "config", "show", "--", r.remote}, timeoutMs, shown) != 0) return {};
    std::stringstream lines(shown);
    std::string line;
    bool sftp = false;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (key == "type") sftp = value == "sftp";
        if (key == "known_hosts_file" && !value.empty()) return {};
    }
    return sftp ? userKnownHosts() : std::string();
}

// The mount on `point` when its device differs from that of the directory it is in.
enum class PointState { empty, mounted, dead };
PointState pointState(int sessionFd, const std::string& name) {
    struct stat dir {}, point {};
    if (fstat(sessionFd, &dir) != 0) return PointState::dead;
    if (fstatat(sessionFd, name.c_str(), &point, 0) != 0) return PointState::dead;
    return point.st_dev != dir.st_dev ? PointState::mounted : PointState::empty;
}

} // namespace

namespace netinternal {

int runBounded(const std::vector<std::string>& argv, int timeoutMs, std::string& output) {
    output.clear();
    const char* path = std::getenv("PATH");
    const std::string program = argv.empty() ? "" : findProgramIn(argv[0], "", path ? path : "");
    if (program.empty()) return kNotStarted;
    // A file, not a pipe: an engine's helpers (ssh) keep what they were given as their
    // output for as long as they run.
    const int out = memfd_create("vardeck-net", MFD_CLOEXEC);
    if (out < 0) return kNotStarted;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, out, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> store = argv;
    std::vector<char*> args;
    for (std::string& a : store) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        ::close(out);
        return kNotStarted;
    }
    int status = 0;
    int code = 0;
    if (waitUntil(pid, monotonicMs() + timeoutMs, status)) {
        code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    } else {
        kill(-pid, SIGTERM);
        if (!waitUntil(pid, monotonicMs() + kTermGraceMs, status)) {
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }
        code = kTimedOut;
    }
    output = readBack(out);
    ::close(out);
    return code;
}

bool privateDir(const std::string& path, bool make, std::string* problem) {
    if (make && ::mkdir(path.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
        if (problem) *problem = path + " cannot be made";
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (problem) *problem = path + " is no directory";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        if (problem) *problem = path + " belongs to another user";
        return false;
    }
    if ((st.st_mode & kOthersAccess) != 0) {
        if (problem) *problem = path + " is open to other users";
        return false;
    }
    return true;
}

} // namespace netinternal

std::string mountBasePath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return usableRuntimeDir(runtime) ? std::string(runtime) + "/" + kBaseName
                                     : kFallbackPrefix + std::to_string(::geteuid());
}

std::string mountBaseDir(std::string* problem) {
    const std::string base = mountBasePath();
    return netinternal::privateDir(base, true, problem) ? base : std::string();
}

std::string sessionName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::stringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 0; i <= kStartTimeField && fields >> field; ++i) {}
    return allDigits(field) ? std::to_string(pid) + "-" + field : std::string();
}

std::string mountSession(bool* own) {
    const std::string base = mountBaseDir();
    if (base.empty()) return {};
    if (const char* named = std::getenv(kMountSessionVar)) {
        const std::string prefix = base + "/";
        const std::string text = named;
        pid_t pid = 0;
        if (text.starts_with(prefix) && netinternal::parseSessionName(text.substr(prefix.size()), pid)) {
            if (own) *own = false;
            return text;
        }
    }
    if (own) *own = true;
    const std::string name = sessionName(::getpid());
    return name.empty() ? std::string() : base + "/" + name;
}

std::string mountNetDrive(const std::string& session, char letter, const std::string& remote, std::string& reason) {
    NetRemote r;
    if (!parseNetRemote(remote, r)) {
        reason = "Not a network drive";
        return {};
    }
    std::string problem;
    if (session.empty() || !netinternal::privateDir(session, true, &problem)) {
        reason = "No private place for mounts";
        return {};
    }
    const int sessionFd = ::open(session.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sessionFd < 0) {
        reason = "No private place for mounts";
        return {};
    }
    // One mount at a time in a session: the shell and a program it runs may both want
    // the drive.
    while (flock(sessionFd, LOCK_EX) != 0 && errno == EINTR) {}
    const std::string name(1, letter);
    const std::string point = session + "/" + name;
    std::string mounted;
    struct stat st {};
    if ((mkdirat(sessionFd, name.c_str(), kPrivateMode) != 0 && errno != EEXIST) ||
        fstatat(sessionFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        reason = "No private place for mounts";
    } else {
        PointState state = pointState(sessionFd, name);
        if (state == PointState::dead && netinternal::unmountPoint(point, true))
            state = pointState(sessionFd, name);
        if (state == PointState::mounted) {
            mounted = point;
        } else if (state == PointState::dead) {
            reason = "An old mount is in the way";
        } else {
            MountSetup setup;
            const int timeoutMs = (setup.connectSeconds + kMountSlackSeconds) * 1000;
            if (r.engine == NetEngine::rclone) setup.rcloneKnownHosts = rcloneKnownHosts(r, timeoutMs);
            const std::string logName = sshLogName(letter);
            int log = -1;
            if (r.engine == NetEngine::sshfs) {
                log = openat(sessionFd, logName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (log >= 0) setup.sshLog = session + "/" + logName;
            }
            std::string output;
            const int code = netinternal::runBounded(mountCommand(r, point, setup), timeoutMs, output);
            if (log >= 0) {
                output += readBack(log);
                ::close(log);
            }
            state = pointState(sessionFd, name);
            if (code == 0 && state == PointState::mounted) {
                mounted = point;
            } else {
                // A mount that came up after all, too late or beside a failure, is not kept.
                if (state != PointState::empty) netinternal::unmountPoint(point, true);
                reason = mountFailureReason(r.engine, output, code);
            }
        }
    }
    flock(sessionFd, LOCK_UN);
    ::close(sessionFd);
    return mounted;
}

} // namespace vd
