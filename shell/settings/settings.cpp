// The 26 settings by their place in VARDECK.CFG, and the file's text for them.
#include "shell/settings/settings.h"

namespace vd {

namespace {

// The 16-bit field at `index` (Settings or const Settings), nullptr for blankMinutes.
template <class S>
auto field16(S& cfg, int index) -> decltype(&cfg.runMode) {
    // The order here is the file order, so a new or moved entry shifts every later setting. The
    // nullptr fills place 19, which keeps runMode at 20 and snowCheck at 25.
    decltype(&cfg.runMode) fields[kSettingCount] = {
        &cfg.doubleClickTicks, &cfg.dragDelayTicks, &cfg.scrollDelayTicks, &cfg.defaultSortOrder,
        &cfg.desktopColor, &cfg.boxBorderColor, &cfg.boxTextColor, &cfg.dialogBorderColor,
        &cfg.titleColor, &cfg.valueColor, &cfg.defaultDirColor, &cfg.defaultFileColor,
        &cfg.defaultBackColor, &cfg.defaultSelectColor, &cfg.driveIconColor, &cfg.desktopIconColor,
        &cfg.confirmMove, &cfg.confirmCopy, &cfg.confirmDelete, nullptr,
        &cfg.runMode, &cfg.showClock, &cfg.delIconColor, &cfg.defaultViewType, &cfg.biosVideo,
        &cfg.snowCheck,
    };
    // The range is tested before the array is read, so a negative index or 26 gives nullptr.
    return index >= 0 && index < kSettingCount ? fields[index] : nullptr;
}

} // namespace

int64_t settingAt(const Settings& cfg, int index) {
    if (index == kBlankMinutesSetting) return cfg.blankMinutes;
    const int16_t* field = field16(cfg, index);
    // An index out of range reads as 0, the same as a setting that holds 0.
    return field ? *field : 0;
}

void setSettingAt(Settings& cfg, int index, int64_t value) {
    if (index == kBlankMinutesSetting) {
        cfg.blankMinutes = static_cast<uint32_t>(value);
        return;
    }
    // 65535 is stored as -1 and 70000 as 4464; an index out of range changes nothing.
    if (int16_t* field = field16(cfg, index)) *field = static_cast<int16_t>(value);
}

std::string formatConfiguration(const Settings& cfg) {
    std::string text;
    for (int i = 0; i < kSettingCount; ++i) {
        if (i > 0) text += ' ';
        // Colours come out in decimal too: the default desktopColor 0x1F is written as 31.
        text += std::to_string(settingAt(cfg, i));
    }
    text += '\n';
    return text;
}

} // namespace vd
