// Where the system's files are looked for: the user's data directory, the system's
// settings directories, and the search that a program which is not the shell shares.
#pragma once
#include <string>
#include <vector>

#include "platform/datadir.h"
#include "platform/dos.h"

namespace vd {

// The system's settings directories, looked in after the user's own places: vardeck in
// each absolute directory of $XDG_CONFIG_DIRS (default /etc/xdg), then the installed
// programs' data directory, share/vardeck beside the directory `programDir` (their bin).
std::vector<std::string> systemSettingsDirs(const std::string& programDir);

// Where findSystemFileIn found a file.
constexpr int kNotFound = 0, kFoundForUser = 1, kFoundForSystem = 2;
// Look for one of the system's files on a DOS view: the current directory of the current
// drive, the data directory, PATH, then the system's directories. The place and the host
// path.
int findSystemFileIn(Dos& dos, const std::string& dataDir, const std::vector<std::string>& systemDirs,
                     const std::string& name, std::string& hostPath);

// Makes the directory (and missing parents) with mode 0700; 1 when it exists afterwards.
int makeDataDir(const std::string& dir);

} // namespace vd
