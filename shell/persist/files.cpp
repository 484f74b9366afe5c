// Where the system's own files live: found beside the user's current directory, in the
// data directory, or along PATH.
#include <sys/stat.h>

#include <cstdlib>

#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/vardeck";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/vardeck";
}

int restoreStartDrive(Shell& s) {
    s.dos.selectDrive(s.block->startDrive);
    if (s.dos.currentDrive() != s.block->startDrive) {
        messageBox(s, "Could not restore original drive");
        return 0;
    }
    return 1;
}

static bool isRegularFile(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int findSystemFile(Shell& s, const std::string& name, std::string& hostPath) {
    return findSystemFileIn(s.dos, s.dataDir, name, hostPath);
}

int findSystemFileIn(Dos& dos, const std::string& dataDir, const std::string& name,
                     std::string& hostPath) {
    // The current directory of the current drive, through the DOS view (8.3 names match
    // host names in any case).
    if (dos.toHost(name, hostPath) && isRegularFile(hostPath)) return 1;
    // The data directory, where the system writes its files.
    if (!dataDir.empty()) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& candidate : {name, lower}) {
            hostPath = dataDir + "/" + candidate;
            if (isRegularFile(hostPath)) return 1;
        }
    }
    for (const std::string& dir : dos.pathDirs()) {
        std::string dosPath = dir;
        if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
        dosPath += name;
        if (dos.toHost(dosPath, hostPath) && isRegularFile(hostPath)) return 1;
    }
    hostPath.clear();
    return 0;
}

} // namespace vd
