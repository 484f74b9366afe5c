// Where the system's own files live: the user's data directory, and the system's
// directories looked in when the user has none of their own; a file found beside the
// user's current directory, in the data directory, along PATH or there.
#include "shell/settings/places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace vd {

std::vector<std::string> systemSettingsDirs(const std::string& programDir) {
    std::vector<std::string> dirs;
    const char* xdg = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = xdg && *xdg ? xdg : "/etc/xdg";
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(':', start), list.size());
        std::string dir = list.substr(start, end - start);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir + (dir == "/" ? "vardeck" : "/vardeck"));
        start = end + 1;
    }
    if (!programDir.empty() && programDir[0] == '/') {
        const size_t slash = programDir.find_last_of('/');
        dirs.push_back(programDir.substr(0, slash) + "/share/vardeck");
    }
    return dirs;
}

static bool isRegularFile(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// NAME or name in a host directory.
static bool foundInDir(const std::string& dir, const std::string& name, std::string& hostPath) {
    if (dir.empty()) return false;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& candidate : {name, lower}) {
        hostPath = dir + "/" + candidate;
        if (isRegularFile(hostPath)) return true;
    }
    return false;
}

int findSystemFileIn(Dos& dos, const std::string& dataDir, const std::vector<std::string>& systemDirs,
                     const std::string& name, std::string& hostPath) {
    // The current directory of the current drive, through the DOS view (8.3 names match
    // host names in any case).
    if (dos.toHost(name, hostPath) && isRegularFile(hostPath)) return kFoundForUser;
    // The data directory, where the system writes its files.
    if (foundInDir(dataDir, name, hostPath)) return kFoundForUser;
    for (const std::string& dir : dos.pathDirs()) {
        std::string dosPath = dir;
        if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
        dosPath += name;
        if (dos.toHost(dosPath, hostPath) && isRegularFile(hostPath)) return kFoundForUser;
    }
    // The settings the system came with, when the user has none of their own.
    for (const std::string& dir : systemDirs)
        if (foundInDir(dir, name, hostPath)) return kFoundForSystem;
    hostPath.clear();
    return kNotFound;
}

int makeDataDir(const std::string& dir) {
    if (dir.empty()) return 0;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    // Each missing component from the top down.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return 0;
        if (slash == std::string::npos) break;
    }
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

} // namespace vd
