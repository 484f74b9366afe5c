// Network drives: a drive letter on an SSH host (through sshfs) or on a remote of the
// user's own rclone configuration (through rclone mount), both FUSE file systems mounted
// on first use under the user's runtime directory. No password or key is kept here: ssh
// uses the user's keys and agent, rclone its configuration.
//
// The mounts of one launcher lie in a session directory named for its process and start
// time; the launcher exports its path in kMountSessionVar, so that the shell and the
// programs it runs mount into it and find each other's mounts there. The launcher
// unmounts everything in it when it ends, and sweeps the sessions of launchers that are
// gone when it starts.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vd {

enum class NetEngine { none, sshfs, rclone };

// A network drive's target as the drive map writes it.
struct NetRemote {
    NetEngine engine = NetEngine::none;
    std::string user;    // ssh: empty for ssh's own choice
    std::string host;    // ssh: a host name, an IPv4 address or [an IPv6 address]
    int port = 0;        // ssh: 0 for ssh's own choice
    std::string remote;  // rclone: the remote's name in the user's configuration
    std::string path;    // ssh: absolute on the host; rclone: in the remote, may be empty
};

// True when a drive map's target names a network drive at all ("ssh://", "rclone:");
// whether it is a usable one parseNetRemote tells.
bool looksLikeNetRemote(const std::string& text);
// "ssh://[user@]host[:port]/path" or "rclone:remote:path", strictly: a user, host, port,
// remote or path that could be taken as an option by the engine or by ssh, or that
// holds control characters, is refused (false), and so is anything else.
bool parseNetRemote(const std::string& text, NetRemote& out);

// What mounting needs besides the remote: the file of known host keys for an rclone
// sftp remote whose configuration names none (empty: leave rclone's configuration as it
// is), the file ssh writes its messages to under sshfs (which keeps them from sight
// otherwise; empty: none), and how long the engine may take to connect.
struct MountSetup {
    std::string rcloneKnownHosts;
    std::string sshLog;
    int connectSeconds = 10;
};
// The name of that file of ssh's messages in the session directory, for a drive letter.
std::string sshLogName(char letter);
// The engine's command line (argv, no shell) that mounts `r` on mountPoint and ends once
// the mount is up, or fails. A host key that is not known already is refused, never
// asked about; the connection is kept alive and made again when it drops.
std::vector<std::string> mountCommand(const NetRemote& r, const std::string& mountPoint, const MountSetup& setup);

// The short reason (at most kReasonWidth characters) for a mount that failed, from what
// the engine wrote and its exit code (kNotStarted: it could not be started at all,
// kTimedOut: it did not finish in time).
inline constexpr int kNotStarted = -1;
inline constexpr int kTimedOut = -2;
inline constexpr size_t kReasonWidth = 36;
std::string mountFailureReason(NetEngine engine, const std::string& output, int exitCode);

// --- the mounts -------------------------------------------------------------------------

// The environment variable that names the session directory for the programs a launcher
// starts.
inline constexpr const char* kMountSessionVar = "VARDECK_MOUNTS";

// The directory every session lies in: $XDG_RUNTIME_DIR/vardeck, else (no usable runtime
// directory) /tmp/vardeck-mounts-UID. Only its path; nothing is made.
std::string mountBasePath();
// That directory, made with mode 0700 where missing. "" when it cannot be made, or exists
// as something another user could have made or changed; *problem (when given) then says so.
std::string mountBaseDir(std::string* problem = nullptr);
// The session directory's name for a process: "PID-STARTTIME", the start time as the
// kernel counts it since boot, so that a process id used again names another session.
std::string sessionName(pid_t pid);
// The session directory a process of this user mounts into: kMountSessionVar when it
// names a session of mountBaseDir, else this process's own. "" without a base directory.
// *own (when given) is set when the session is this process's own.
std::string mountSession(bool* own = nullptr);

// Mounts network drive `letter` for `remote` (a drive map's target) in session directory
// `session`, or finds it mounted there already (a mount found dead is unmounted and made
// again). On success the mount point; else "" and *reason says why in a few words.
std::string mountNetDrive(const std::string& session, char letter, const std::string& remote,
                          std::string& reason);

// The mount points at or below `dir` in the mount table (/proc/self/mountinfo's text),
// the deepest first.
std::vector<std::string> mountsBelow(const std::string& dir, const std::string& mountInfo);
// Unmounts every mount in session directory `session` (lazily where one is busy) and
// removes the session's empty directories; nothing in a mount that stays is touched.
// True when none is left.
bool unmountSession(const std::string& session);
// Unmounts and removes the sessions in the base directory whose process is gone.
// Returns how many were removed.
int sweepStaleSessions();

} // namespace vd
