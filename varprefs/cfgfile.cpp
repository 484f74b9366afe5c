// Finding, reading (when it can be trusted) and safely replacing VARDECK.CFG.
#include "varprefs/cfgfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/settings/places.h"

namespace vd::varprefs {

namespace {

constexpr const char* kFileName = "VARDECK.CFG";
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string dirName(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/VARDECK.CFG" the slash is at 0, and cutting there would leave an empty name instead of
    // the root.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A nonzero result from the fault is taken as the errno of a step that is then not attempted; with
// no fault set the step goes ahead.
int failStep(const WriteFault& fault, const char* step, const std::string& path) {
    return fault ? fault(step, path) : 0;
}

std::string failure(const std::string& what, const std::string& path, int err) {
    return "Could not " + what + " " + path + ": " + std::strerror(err);
}

int writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO stands in and the loop cannot spin.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

ConfigPlace locateConfiguration(Dos& dos, const std::string& dataDir, const std::vector<std::string>& systemDirs) {
    ConfigPlace place;
    std::string host;
    const int found = findSystemFileIn(dos, dataDir, systemDirs, kFileName, host);
    place.exists = found != kNotFound;
    // When nothing is found, path still names the place in dataDir where a file would be.
    place.path = place.exists ? host : dataDir + "/" + kFileName;
    // The system's settings are where the user's own start from, not theirs to change.
    place.savePath = found == kFoundForSystem ? dataDir + "/" + kFileName : place.path;
    return place;
}

int loadConfiguration(const std::string& path, Settings& cfg, Trust* trust) {
    std::string text;
    const Trust t = readTrustedFile(path, kConfigReadLimit + 1, text);
    if (trust) *trust = t;
    // A file that is not trusted is never parsed: cfg stays as the caller filled it, and `trust`
    // tells why.
    return t == Trust::Trusted ? parseConfiguration(text, cfg) : -1;
}

// Returns 1 once saved, or 0 with the reason in `why`. The text goes to a temporary file that is
// renamed over the old one, so a failure before the rename leaves the old settings whole.
int writeConfiguration(const std::string& path, const Settings& cfg, std::string& why,
                       const WriteFault& fault) {
    const std::string dir = dirName(path);
    // Cleared so that an errno left by an earlier call is not reported as the reason here.
    errno = 0;
    if (!makeDataDir(dir)) {
        why = failure("make", dir, errno != 0 ? errno : ENOTDIR);
        return 0;
    }
    // The shell would not read a file there.
    if (directoryTrust(dir) != Trust::Trusted) {
        why = "Not saved: other users can change " + dir;
        return 0;
    }

    mode_t mode;
    struct stat st;
    // lstat looks at a link itself, so the owner checked below is the link's and not its target's.
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && !trustedOwner(st.st_uid)) {
        why = "Not saved: " + path + " belongs to another user";
        return 0;
    }
    if (there && !S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode)) {
            why = path + " is not a file";
            return 0;
        }
        // A rename needs write permission on the directory only, so without this check a read-only
        // file would be replaced.
        if (!(st.st_mode & S_IWUSR)) {
            why = path + " is read-only";
            return 0;
        }
        mode = st.st_mode & 0777;
    } else {
        // Nothing there, or a link: the link itself is replaced by a file of our own.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The umask can be read only by setting it, hence the two calls; 022 gives 0644 here.
        mode = 0666 & ~mask;
    }
    // Applies to a kept mode too: 0664 becomes 0644.
    mode &= ~kOthersWrite;

    // In the same directory because rename cannot cross file systems; mkstemp writes the name it
    // chose over the X's in place.
    std::string temp = dir + "/.VARDECK.CFG.XXXXXX";
    int err = failStep(fault, "create", temp);
    int fd = -1;
    if (err == 0) {
        fd = ::mkstemp(temp.data());
        if (fd < 0) err = errno;
    }
    if (err != 0) {
        why = failure("create a file in", dir, err);
        return 0;
    }
    // The error comes in as a value, since close and unlink may change errno before the message is
    // made.
    auto abandon = [&](const char* what, int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        why = failure(what, path, e);
        return 0;
    };

    if ((err = failStep(fault, "write", temp)) == 0) err = writeAll(fd, formatConfiguration(cfg));
    // mkstemp creates the file for its owner alone, and fchmod sets the wanted mode regardless of
    // the umask.
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    // Synced before the rename, or a crash could leave the final name on a file whose data never
    // reached the disk.
    if (err == 0 && (err = failStep(fault, "sync", temp)) == 0 && ::fsync(fd) != 0) err = errno;
    if (err != 0) return abandon("write", err);
    const int closed = ::close(fd);
    // Cleared before the result is looked at, so that abandon does not close the descriptor twice.
    fd = -1;
    if (closed != 0) return abandon("write", errno);
    if ((err = failStep(fault, "rename", temp)) == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) return abandon("replace", err);

    // The rename itself made durable (a directory that cannot be synced is no failure).
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 1;
}

} // namespace vd::varprefs
