/*
 * Builds the path from environment variables alone, without checking the disk.
 */
#include "platform/datadir.h"

#include <cstdlib>

namespace vd {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/vardeck";
    const char* home = std::getenv("HOME");
    // Without HOME, the result is relative: "./.config/vardeck".
    return std::string(home && *home ? home : ".") + "/.config/vardeck";
}

} // namespace vd
