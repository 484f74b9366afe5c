#include "varview/colors.h"

#include "platform/dos.h"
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
    Settings cfg;
    Dos dos(Dos::defaultDriveMap());
    dos.adoptHostWorkingDirectory();
    std::string host;
    if (findSystemFileIn(dos, defaultDataDir(), systemSettingsDirs(programDirectory()), "VARDECK.CFG", host) ==
        kNotFound)
        return cfg;
    std::string text;
    if (readTrustedFile(host, kConfigReadLimit + 1, text) == Trust::Trusted) parseConfiguration(text, cfg);
    return cfg;
}

}  // namespace vd::varview
