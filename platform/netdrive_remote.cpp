// A network drive's target parsed strictly, the engine's command that mounts it, and the
// few words that say why a mount failed.
#include <string_view>

#include "platform/netdrive.h"

namespace vd {

namespace {

constexpr std::string_view kSshScheme = "ssh://";
constexpr std::string_view kRcloneScheme = "rclone:";
constexpr int kMaxPort = 65535;
constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxNameLength = 64;
// Seconds between the keep-alive messages of an SSH connection, and how many may go
// unanswered before it counts as lost (and sshfs makes it again).
constexpr int kAliveSeconds = 15;
constexpr int kAliveMisses = 3;
// How long rclone keeps a directory listing before reading it again: short, since a file
// manager shows what is there.
constexpr const char* kRcloneDirCache = "10s";

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool noControl(std::string_view s) {
    for (char c : s)
        if (isControl(c)) return false;
    return true;
}

// Letters, digits and `extra`, the first an alphanumeric (never an option's dash).
bool plainWord(std::string_view s, std::string_view extra, size_t maxLength) {
    if (s.empty() || s.size() > maxLength || !isAlnum(s.front())) return false;
    for (char c : s)
        if (!isAlnum(c) && extra.find(c) == std::string_view::npos) return false;
    return true;
}

bool parsePort(std::string_view s, int& port) {
    if (s.empty() || s.size() > 5 || s.front() == '0') return false;
    port = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port <= kMaxPort;
}

// host, [v6 address] and an optional :port.
bool parseHostPort(std::string_view s, NetRemote& out) {
    std::string_view host = s, port;
    if (!s.empty() && s.front() == '[') {
        const size_t close = s.find(']');
        if (close == std::string_view::npos || close < 3) return false;
        for (char c : s.substr(1, close - 1))
            if (!isHex(c) && c != ':' && c != '.') return false;
        host = s.substr(0, close + 1);
        std::string_view rest = s.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        const size_t colon = s.find(':');
        if (colon != std::string_view::npos) {
            host = s.substr(0, colon);
            port = s.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (!plainWord(host, ".-_", kMaxHostLength)) return false;
    }
    out.host = std::string(host);
    return port.empty() || parsePort(port, out.port);
}

bool parseSsh(std::string_view rest, NetRemote& out) {
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view authority = rest.substr(0, slash);
    const size_t at = authority.find('@');
    if (at != std::string_view::npos) {
        out.user = std::string(authority.substr(0, at));
        if (!plainWord(out.user, "._-", kMaxNameLength)) return false;
        authority = authority.substr(at + 1);
    }
    if (!parseHostPort(authority, out)) return false;
    out.path = std::string(rest.substr(slash));
    if (!noControl(out.path)) return false;
    out.engine = NetEngine::sshfs;
    return true;
}

// rclone's remote names: letters, digits, "_", "-", ".", "+", "@" and inner blanks. A
// comma would start connection options, a colon first an on-the-fly backend.
bool parseRclone(std::string_view rest, NetRemote& out) {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = rest.substr(0, colon);
    if (!plainWord(name, "_-.+@ ", kMaxNameLength) || name.back() == ' ') return false;
    out.remote = std::string(name);
    out.path = std::string(rest.substr(colon + 1));
    if (!noControl(out.path)) return false;
    out.engine = NetEngine::rclone;
    return true;
}

bool contains(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }

} // namespace

bool looksLikeNetRemote(const std::string& text) {
    return text.starts_with(kSshScheme) || text.starts_with(kRcloneScheme);
}

bool parseNetRemote(const std::string& text, NetRemote& out) {
    out = NetRemote{};
    bool ok = false;
    if (text.starts_with(kSshScheme)) ok = parseSsh(std::string_view(text).substr(kSshScheme.size()), out);
    else if (text.starts_with(kRcloneScheme)) ok = parseRclone(std::string_view(text).substr(kRcloneScheme.size()), out);
    if (!ok) out = NetRemote{};
    return ok;
}

std::vector<std::string> mountCommand(const NetRemote& r, const std::string& mountPoint, const MountSetup& setup) {
    const std::string connect = std::to_string(setup.connectSeconds);
    if (r.engine == NetEngine::sshfs) {
        // Options for ssh go through sshfs's -o; ssh never asks anything (BatchMode), and a
        // host key not in known_hosts fails the connection. The remote user's files show
        // as this user's (idmap), as a local drive's do.
        std::vector<std::string> argv = {
            "sshfs", "-o",
            "reconnect,ServerAliveInterval=" + std::to_string(kAliveSeconds) +
                ",ServerAliveCountMax=" + std::to_string(kAliveMisses) + ",ConnectTimeout=" + connect +
                ",BatchMode=yes,StrictHostKeyChecking=yes,idmap=user,nosuid,nodev"};
        // sshfs splits the command at blanks and its options at commas.
        if (!setup.sshLog.empty() && setup.sshLog.find_first_of(" ,\\") == std::string::npos)
            argv.insert(argv.end(), {"-o", "ssh_command=ssh -E " + setup.sshLog});
        if (r.port != 0) argv.insert(argv.end(), {"-p", std::to_string(r.port)});
        argv.insert(argv.end(), {"--", (r.user.empty() ? "" : r.user + "@") + r.host + ":" + r.path, mountPoint});
        return argv;
    }
    if (r.engine == NetEngine::rclone) {
        // Without rclone's cache of writes a file is written straight through and its close
        // waits for the upload: a copy is whole on the remote before it takes its name.
        std::vector<std::string> argv = {
            "rclone", "mount", "--daemon", "--daemon-wait", std::to_string(setup.connectSeconds + 5) + "s",
            "--contimeout", connect + "s", "--dir-cache-time", kRcloneDirCache, "--poll-interval", "0"};
        if (!setup.rcloneKnownHosts.empty())
            argv.insert(argv.end(), {"--sftp-known-hosts-file", setup.rcloneKnownHosts});
        argv.insert(argv.end(), {"--", r.remote + ":" + r.path, mountPoint});
        return argv;
    }
    return {};
}

std::string sshLogName(char letter) { return std::string(".") + letter + ".log"; }

std::string mountFailureReason(NetEngine engine, const std::string& output, int exitCode) {
    if (exitCode == kNotStarted) return engine == NetEngine::rclone ? "rclone is not installed" : "sshfs is not installed";
    if (exitCode == kTimedOut) return "The host did not answer in time";
    if (contains(output, "IDENTIFICATION HAS CHANGED") || contains(output, "key mismatch"))
        return "The host key has changed - refused";
    if (contains(output, "Host key verification failed") || contains(output, "key is unknown") ||
        contains(output, "host key is known"))
        return "The host key is not known - refused";
    if (contains(output, "Permission denied") || contains(output, "unable to authenticate"))
        return "The host refused the login";
    if (contains(output, "/dev/fuse") || contains(output, "fuse: device not found"))
        return "No FUSE device (/dev/fuse)";
    if (contains(output, "didn't find section in config") || contains(output, "not found in config"))
        return "No such rclone remote";
    for (std::string_view unreachable : {"Connection refused", "connection refused", "Could not resolve",
                                         "no such host", "No route to host", "timed out", "i/o timeout",
                                         "Network is unreachable", "Connection reset", "Connection closed"})
        if (contains(output, unreachable)) return "Could not reach the host";
    return "Could not mount the network drive";
}

} // namespace vd
