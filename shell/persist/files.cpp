// The shell's own files: the search from the start drive, the desktop files only in the
// data directory, and replacing host files of the data directory.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

int restoreStartDrive(Shell& s) {
    s.dos.selectDrive(s.block->startDrive);
    if (s.dos.currentDrive() != s.block->startDrive) {
        messageBox(s, "Could not restore original drive");
        return 0;
    }
    return 1;
}

int findSystemFile(Shell& s, const std::string& name, std::string& hostPath) {
    return findSystemFileIn(s.dos, s.dataDir, s.systemDirs, name, hostPath);
}

std::string desktopFilePath(const Shell& s, DesktopFile target) {
    return s.dataDir + (target == DesktopFile::saved ? "/VARDECK.DSK" : "/VARDECK.TMP");
}

int replaceFile(const std::string& path, const std::string& content) {
    std::string fresh = path + ".XXXXXX";
    int fd = ::mkstemp(fresh.data());  // mode 0600
    if (fd < 0) return 0;
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // On disk before it takes the old file's name, so that a crash leaves one or the other.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(fresh.c_str());
    return ok ? 1 : 0;
}

} // namespace vd
