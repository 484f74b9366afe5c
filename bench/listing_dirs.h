// The directories the listing benchmarks read, and the homes the programs on screen
// start in.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "kit/kit.h"
#include "launcher/resident.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/dispatch.h"
#include "shell/persist/persist.h"

namespace vdbench {

inline constexpr const char* kConfig = "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 1 23 0 0 0\n";

// `count` entries: one in 50 a subdirectory, the rest files of varied sizes, names in
// the mixed style of a real directory (8.3 names and long ones needing aliases).
// Returns the bytes of the host names.
inline size_t fillDirectory(const std::string& dir, int count) {
    size_t nameBytes = 0;
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 3 == 0) std::snprintf(name, sizeof name, "F%06d.DAT", i);
        else std::snprintf(name, sizeof name, "report_%06d_final.txt", i);
        nameBytes += std::strlen(name);
        std::string path = dir + "/" + name;
        if (i % 50 == 0) {
            ::mkdir(path.c_str(), 0755);
            continue;
        }
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) continue;
        if (i % 7 == 0 && ::ftruncate(fd, static_cast<off_t>(i) * 37) != 0) {}
        ::close(fd);
    }
    return nameBytes;
}

// One shell on a headless machine with C: and, when given, D: mapped.
struct Bench {
    vd::HeadlessBackend hb;
    vd::Machine m{hb};
    vd::Kit kit{m};
    std::unique_ptr<vd::Dos> dos;
    vd::ResidentBlock block{};
    std::unique_ptr<vd::Shell> shell;

    Bench(const std::string& c, const std::string& d, const std::string& dataDir) {
        std::vector<vd::DriveMapEntry> map{{'C', c, false}};
        if (!d.empty()) map.push_back({'D', d, false});
        dos = std::make_unique<vd::Dos>(map);
        dos->selectDrive(2);
        shell = std::make_unique<vd::Shell>(m, kit, *dos, &block);
        shell->dataDir = dataDir;
        shell->exitProcess = [](int code) { std::exit(code); };
        vd::startShell(*shell);
    }
};

// The first program of that name along PATH, or "".
inline std::string onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

// A home for the programs on screen: vardeck's data directory with the default settings
// and a desktop file holding one window on C: = `dir` (made by a headless shell), and
// nnn's configuration directory.
inline std::string makeScreenHome(const std::string& dir) {
    std::string home = vdbench::makeTemp("home");
    std::string data = home + "/vardeck";
    ::mkdir(data.c_str(), 0700);
    std::ofstream(data + "/VARDECK.CFG") << kConfig;
    {
        Bench b(dir, {}, data);
        if (vd::openDirWindow(*b.shell, 'C') == 1) vd::saveDesktop(*b.shell, vd::DesktopFile::saved);
        if (::chdir("/") != 0) {}
    }
    return home;
}

}  // namespace vdbench
