// VARDECK.CFG for the preferences program: the file the shell would read, its settings,
// and writing it so that a failure never leaves a damaged file.
#pragma once
#include <functional>
#include <string>

#include "platform/dos.h"
#include "shell/persist/settings.h"

namespace vd::varprefs {

// Where the settings are read from and written to.
struct ConfigPlace {
    std::string path;     // host path of the file
    bool exists = false;  // false: none was found, path is the one to make in the data directory
};

// The shell's search (current directory of the current drive, the data directory, PATH);
// without a file, VARDECK.CFG in the data directory.
ConfigPlace locateConfiguration(Dos& dos, const std::string& dataDir);

// Reads the file over the built-in defaults. Returns how many values were read, or -1
// when the file cannot be read.
int loadConfiguration(const std::string& path, Settings& cfg);

// Test hook: called before each step of a write ("create", "write", "sync", "rename") with the path it works on; a non-zero result fails the step with that errno.
using WriteFault = std::function<int(const char* step, const std::string& path)>;

// Writes the settings to `path`: into a new file beside it, made durable, then renamed
// over the old one, so that the old file stays whole until the new one is complete. A
// missing directory is made (with its parents, mode 0700). The old file's mode is kept. A file whose owner may not write it is
// left alone. 1 on success; 0 with `why` set, and nothing changed, on failure.
int writeConfiguration(const std::string& path, const Settings& cfg, std::string& why,
                       const WriteFault& fault = {});

} // namespace vd::varprefs
