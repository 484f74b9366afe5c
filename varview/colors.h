// The viewer's attributes, from the desktop's settings: text as files in a directory
// window, the status and key rows as the menu bar, hits as a selected entry.
#pragma once
#include <cstdint>

#include "shell/settings/settings.h"

namespace vd::varview {

struct Colors {
    uint8_t text = 0x31;
    uint8_t offsets = 0x3F;   // the hex view's offsets
    uint8_t bar = 0x71;       // status row and key row
    uint8_t barKey = 0x74;    // a key's name in the key row
    uint8_t hit = 0x4F;
    uint8_t message = 0x4F;   // a problem said on the key row
    uint8_t boxBorder = 0x7E;
    uint8_t boxText = 0x71;
};

Colors colorsFrom(const Settings& cfg);

// The settings the desktop would use: VARDECK.CFG in the places the shell looks, when it
// is one the shell would trust; the built-in defaults otherwise.
Settings desktopSettings();

}  // namespace vd::varview
