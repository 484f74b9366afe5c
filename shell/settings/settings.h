// The 26 configuration settings with their built-in defaults, in file order, and the
// text of VARDECK.CFG that holds them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace vd {

constexpr int kSettingCount = 26;
// The place of blankMinutes, the only setting that is not 16-bit.
constexpr int kBlankMinutesSetting = 19;

struct Settings {
    int16_t doubleClickTicks = 3;
    int16_t dragDelayTicks = 3;
    int16_t scrollDelayTicks = 2;
    int16_t defaultSortOrder = 1;
    int16_t desktopColor = 0x1F;
    int16_t boxBorderColor = 0x74;
    int16_t boxTextColor = 0x71;
    int16_t dialogBorderColor = 0x7E;
    int16_t titleColor = 0x17;
    int16_t valueColor = 0x78;
    int16_t defaultDirColor = 0x0F;
    int16_t defaultFileColor = 0x01;
    int16_t defaultBackColor = 0x30;
    int16_t defaultSelectColor = 0x40;
    int16_t driveIconColor = 0x4F;
    int16_t desktopIconColor = 0x74;
    int16_t confirmMove = 1;
    int16_t confirmCopy = 1;
    int16_t confirmDelete = 1;
    uint32_t blankMinutes = 5;
    int16_t runMode = 0;
    int16_t showClock = 1;
    int16_t delIconColor = 0x17;
    int16_t defaultViewType = 0;
    int16_t biosVideo = 0;
    int16_t snowCheck = 0;

    bool operator==(const Settings&) const = default;
};

// How a program runs: the shell saves the desktop and steps aside, or waits for it.
enum RunMode : int16_t { runOverlay = 0, runWait = 1 };
static_assert(runOverlay == 0 && runWait == 1);

// A directory window's sort order as VARDECK.CFG and VARDECK.DSK store it; none keeps
// the directory's own order.
enum SortOrder : int16_t { sortNone = 0, sortName = 1, sortDate = 2, sortSize = 3, sortType = 4 };
static_assert(sortNone == 0 && sortName == 1 && sortDate == 2 && sortSize == 3 && sortType == 4);

// A directory window's view as VARDECK.CFG and VARDECK.DSK store it: the names alone,
// with the date, with the size, or with both. The size column adds 3 to a view, the date
// column 1.
enum ViewType : int16_t { viewNames = 0, viewDate = 1, viewSize = 3, viewSizeDate = 4 };
static_assert(viewNames == 0 && viewDate == 1 && viewSize == 3 && viewSizeDate == 4);
constexpr bool showsSize(int view) { return view == viewSize || view == viewSizeDate; }
constexpr bool showsDate(int view) { return view == viewDate || view == viewSizeDate; }
// The view with the size (date) column switched; a number outside the four (VARDECK.CFG
// may hold one) moves by the column's step as well.
constexpr int16_t withSizeToggled(int view) {
    return static_cast<int16_t>(showsSize(view) ? view - viewSize : view + viewSize);
}
constexpr int16_t withDateToggled(int view) {
    return static_cast<int16_t>(showsDate(view) ? view - viewDate : view + viewDate);
}

// Setting `index` (0-25, file order) as a number.
int64_t settingAt(const Settings& cfg, int index);
// Sets setting `index` from a number as a C conversion stores it: the 16-bit settings
// keep the low 16 bits, blankMinutes the low 32.
void setSettingAt(Settings& cfg, int index, int64_t value);
// The 26 values as VARDECK.CFG holds them: decimal numbers on one line, blank-separated.
std::string formatConfiguration(const Settings& cfg);

// Reads up to 26 values from the text; returns how many were read. Settings that cannot
// be read keep their values. Reading stops after the 26th value and never goes beyond
// kConfigReadLimit characters.
constexpr size_t kConfigReadLimit = 64 * 1024;
int parseConfiguration(std::istream& in, Settings& cfg);
int parseConfiguration(const std::string& text, Settings& cfg);

} // namespace vd
