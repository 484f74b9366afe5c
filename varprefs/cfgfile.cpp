// Finding, reading and safely replacing VARDECK.CFG.
#include "varprefs/cfgfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "shell/persist/persist.h"

namespace vd::varprefs {

namespace {

constexpr const char* kFileName = "VARDECK.CFG";

// "/a/B" gives "/a", "/B" gives "/" and a bare "B" gives ".", so the result can always be opened
// as a directory.
std::string dirName(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int failStep(const WriteFault& fault, const char* step, const std::string& path) {
    return fault ? fault(step, path) : 0;
}

std::string failure(const std::string& what, const std::string& path, int err) {
    return "Could not " + what + " " + path + ": " + std::strerror(err);
}

// Returns 0 or an errno. A short write continues from where it stopped, an interrupted one is
// repeated, and a write of no bytes counts as EIO so that the loop cannot spin.
int writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

ConfigPlace locateConfiguration(Dos& dos, const std::string& dataDir) {
    ConfigPlace place;
    std::string host;
    if (findSystemFileIn(dos, dataDir, kFileName, host)) {
        place.path = host;
        place.exists = true;
    } else {
        place.path = dataDir + "/" + kFileName;
    }
    return place;
}

int loadConfiguration(const std::string& path, Settings& cfg) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    return parseConfiguration(in, cfg);
}

int writeConfiguration(const std::string& path, const Settings& cfg, std::string& why,
                       const WriteFault& fault) {
    // A link is followed, so that the file it names is replaced and the link stays.
    std::string target = path;
    char resolved[PATH_MAX];
    // Resolving fails for a file that does not exist yet; the path then stands as given.
    if (::realpath(path.c_str(), resolved)) target = resolved;

    mode_t mode = 0644;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = target + " is not a file";
            return 0;
        }
        // Tested by hand because a rename needs write permission on the directory only and would
        // replace a read-only file without complaint.
        if (!(st.st_mode & S_IWUSR)) {
            why = target + " is read-only";
            return 0;
        }
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. mkstemp makes its
        // file 0600; a new file gets the usual mode instead, 0644 under a mask of 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string dir = dirName(target);
    // Cleared so that a failure that sets no errno is not reported with a stale one.
    errno = 0;
    if (!makeDataDir(dir)) {
        why = failure("make", dir, errno != 0 ? errno : ENOTDIR);
        return 0;
    }

    // In the target's own directory, because a rename cannot cross file systems.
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
    // Sees fd by reference: once fd is -1 it only removes the temporary file and does not close a
    // second time.
    auto abandon = [&](const char* what, int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        why = failure(what, target, e);
        return 0;
    };

    // Each step runs only while err is 0, so the first failure is the one reported. The mode is
    // set before the sync, which then covers it too.
    if ((err = failStep(fault, "write", temp)) == 0) err = writeAll(fd, formatConfiguration(cfg));
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && (err = failStep(fault, "sync", temp)) == 0 && ::fsync(fd) != 0) err = errno;
    if (err != 0) return abandon("write", err);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("write", errno);
    // The rename swaps the name in one step: a reader finds either the whole old file or the whole
    // new one.
    if ((err = failStep(fault, "rename", temp)) == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) return abandon("replace", err);

    // The rename itself made durable (a directory that cannot be synced is no failure).
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 1;
}

} // namespace vd::varprefs
