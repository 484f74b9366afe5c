// VARDECK.CFG for the preferences program: the file the shell would read, its settings,
// and writing it so that a failure never leaves a damaged file.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "shell/settings/settings.h"
#include "shell/settings/trust.h"

namespace vd::varprefs {

// Where the settings are read from and written to.
struct ConfigPlace {
    std::string path;      // host path of the file read
    bool exists = false;   // false: none was found, path is the one to make in the data directory
    std::string savePath;  // where Save writes: path, or the data directory's file in place of
                           // the system's settings
};

// The shell's search (current directory of the current drive, the data directory, PATH,
// the system's directories); without a file, VARDECK.CFG in the data directory.
ConfigPlace locateConfiguration(Dos& dos, const std::string& dataDir,
                                const std::vector<std::string>& systemDirs = {});

// Reads the file over the built-in defaults when it is one the shell would trust.
// Returns how many values were read, or -1 when the file was not read; `trust` (if
// given) says why.
int loadConfiguration(const std::string& path, Settings& cfg, Trust* trust = nullptr);

// Test hook: called before each step of a write ("create", "write", "sync", "rename") with the path it works on; a non-zero result fails the step with that errno.
using WriteFault = std::function<int(const char* step, const std::string& path)>;

// Writes the settings to `path`: into a new file beside it, made durable, then renamed
// over the old one, so that the old file stays whole until the new one is complete. A
// link at `path` is replaced by the file, never written through. A missing directory is
// made (with its parents, mode 0700); a directory others may change is refused. The old
// file's mode is kept, without write for others. A file whose owner may not write it is
// left alone. 1 on success; 0 with `why` set, and nothing changed, on failure.
int writeConfiguration(const std::string& path, const Settings& cfg, std::string& why,
                       const WriteFault& fault = {});

} // namespace vd::varprefs
