// The user's data directory, where the settings, the desktop and the drive map are kept.
#pragma once
#include <string>

namespace vd {

// $XDG_CONFIG_HOME/vardeck, default ~/.config/vardeck.
std::string defaultDataDir();

} // namespace vd
