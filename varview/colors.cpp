#include "varview/colors.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "shell/settings/places.h"
#include "shell/settings/trust.h"

namespace vd::varview {

namespace {
uint8_t byte(int v) { return static_cast<uint8_t>(v & 0xFF); }
// A background with a foreground that shows on it: the colour's bright counterpart
// unless that is the background itself.
uint8_t brightOn(int back) { return byte((back & 0x70) | ((back & 0x70) == 0x70 ? 0x00 : 0x0F)); }
}  // namespace

Colors colorsFrom(const Settings& cfg) {
    Colors c;
    c.text = byte(cfg.defaultFileColor | cfg.defaultBackColor);
    c.offsets = byte(cfg.defaultDirColor | cfg.defaultBackColor);
    c.bar = byte(cfg.boxTextColor);
    c.barKey = byte((cfg.boxTextColor & 0xF0) | (cfg.boxBorderColor & 0x0F));
    c.hit = byte(cfg.defaultDirColor | cfg.defaultSelectColor);
    c.message = brightOn(cfg.defaultSelectColor);
    c.boxBorder = byte(cfg.dialogBorderColor);
    c.boxText = byte(cfg.boxTextColor);
    return c;
}

Settings desktopSettings() {
    // The shell's places in its order: the current directory, the data directory, PATH,
    // the system's directories. Looked up by host path under the names the file has
    // (upper case as the system writes it, or lower case), which spares resolving every
    // directory above them as DOS names, most of a start's time.
    std::vector<std::string> dirs;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) dirs.emplace_back(cwd);
    dirs.push_back(defaultDataDir());
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir[0] == '/') dirs.emplace_back(dir);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    for (const std::string& d : systemSettingsDirs(programDirectory())) dirs.push_back(d);

    Settings cfg;
    for (const std::string& dir : dirs)
        for (const char* name : {"VARDECK.CFG", "vardeck.cfg"}) {
            const std::string file = dir + "/" + name;
            struct stat st {};
            if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            std::string text;
            if (readTrustedFile(file, kConfigReadLimit + 1, text) == Trust::Trusted) parseConfiguration(text, cfg);
            return cfg;
        }
    return cfg;
}

}  // namespace vd::varview
