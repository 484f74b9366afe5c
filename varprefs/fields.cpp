// The settings' names, groups, bounds and explanations.
#include "varprefs/fields.h"

#include <algorithm>
#include <cstdio>

namespace vd::varprefs {

namespace {

// Used only for the seconds shown beside a value; the setting itself stays in ticks.
constexpr double kTicksPerSecond = 18.2;

// The order of a list is the order in which stepped goes through it, and its first entry is where
// stepping from an unlisted value lands.
constexpr Choice kSortChoices[] = {
    {sortName, "Name"}, {sortDate, "Date"}, {sortSize, "Size"}, {sortType, "Type"}, {sortNone, "None"}};
constexpr Choice kViewChoices[] = {
    {viewNames, "Names only"}, {viewDate, "Name, date"}, {viewSize, "Name, size"}, {viewSizeDate, "All three"}};
constexpr Choice kRunChoices[] = {{runOverlay, "Overlay"}, {runWait, "Wait"}};

// The bounds are 0 to 255 whatever the part. The narrower limits of a foreground or background
// come from partMask.
constexpr FieldDef colour(int setting, const char* name, const char* help, Part part = Part::Both) {
    return FieldDef{setting, name, Kind::Colour, 0, 255, nullptr, 0, help, part};
}
constexpr FieldDef yesNo(int setting, const char* name, const char* help) {
    return FieldDef{setting, name, Kind::YesNo, 0, 1, nullptr, 0, help};
}
// Taking the array by reference lets the compiler supply its length, so the count cannot drift
// from the list. Both bounds are 0 because choices are checked against the list instead.
template <size_t N>
constexpr FieldDef choice(int setting, const char* name, const Choice (&list)[N], const char* help) {
    return FieldDef{setting, name, Kind::Choice, 0, 0, list, static_cast<int>(N), help};
}

// Rows stand in display order, which kGroups and the form's layout index into; the first number of
// each row is the separate place in the settings. Moving a row therefore changes its group but not
// what it edits. The row count must equal kFieldCount: with fewer, the remaining entries would be
// left with a null name.
const FieldDef kFields[kFieldCount] = {
    // Mouse timing
    {0, "Double click", Kind::Ticks, 1, 36, nullptr, 0,
     "Ticks (18.2 a second) within which a second click makes a double click."},
    {1, "Drag delay", Kind::Ticks, 1, 36, nullptr, 0,
     "Ticks a button must stay down before the press starts a drag."},
    {2, "Scroll delay", Kind::Ticks, 0, 36, nullptr, 0,
     "Ticks of pause after each row a directory window scrolls."},
    // Desktop and clock
    colour(4, "Desktop", "Colour of the desktop behind the windows and icons."),
    colour(14, "Drive icons", "Colour of the drive icons at the bottom of the desktop."),
    colour(15, "Desktop icons", "Colour of the file icons on the desktop (reversed while active)."),
    colour(22, "DEL icon", "Colour of the DEL icon (reversed while active)."),
    yesNo(21, "Show clock", "Show the time at the right end of the menu bar."),
    {kBlankMinutesSetting, "Blank after", Kind::Minutes, 0, 999, nullptr, 0,
     "Minutes without mouse activity before the screen is blanked; 0 = never."},
    // Dialog colours
    colour(5, "Menu/box border", "Border of the menus, the copy and delete boxes and the drag count."),
    colour(6, "Menu/box text", "Text of dialogs, boxes, the menus, the menu bar and the clock."),
    colour(7, "Dialog border", "Border of dialog windows and of their buttons."),
    colour(8, "Titles/labels", "Titles and labels in dialogs, the open menu, the item under the pointer."),
    colour(9, "Values/dimmed", "Menu items that cannot be chosen, and the values in Show Info."),
    // New directory windows
    choice(3, "Sort order", kSortChoices, "How a newly opened directory window sorts its entries."),
    choice(23, "View", kViewChoices, "Which columns a newly opened directory window shows besides the names."),
    colour(10, "Directories", "Foreground of directory names and the border in new directory windows.",
           Part::Fore),
    colour(11, "Files", "Foreground of file names in new directory windows.", Part::Fore),
    colour(12, "Background", "Background of new directory windows.", Part::Back),
    colour(13, "Selection", "Background of the selected entries in new directory windows.", Part::Back),
    // Confirmations
    yesNo(16, "Before moving", "Ask before files are moved (dragged with Ctrl held)."),
    yesNo(17, "Before copying", "Ask before files are copied (dragged onto another window)."),
    yesNo(18, "Before deleting", "Ask before files are deleted (dropped on the DEL icon)."),
    // Running programs
    choice(20, "Run mode", kRunChoices,
           "Overlay: the shell saves the desktop and steps aside. Wait: the shell waits."),
    // Video
    yesNo(24, "BIOS video", "Screen output through BIOS calls: kept in the file, no effect in a terminal."),
    yesNo(25, "Snow check", "Waiting for the CGA retrace: kept in the file, no effect in a terminal."),
};

// Each group starts where the one before it ends: 0, 3, 9, 14, 20, 23, 24, and the last run ends
// at 26. Adding or moving a field means adjusting the counts and every later start, or fields fall
// under the wrong heading.
const Group kGroups[kGroupCount] = {
    {"Mouse timing", 0, 3},       {"Desktop and clock", 3, 6}, {"Dialog colours", 9, 5},
    {"New directory windows", 14, 6}, {"Confirmations", 20, 3}, {"Running programs", 23, 1},
    {"Video: no effect here", 24, 2},
};

// The top bit of an attribute. It is kept apart from the part masks so that checking, normalising
// and stepping can each allow it for every colour.
constexpr int64_t kBlink = 0x80;

// The bits a colour of this part may hold besides blink.
int64_t partMask(Part part) { return part == Part::Fore ? 0x0F : part == Part::Back ? 0x70 : 0x7F; }

// Gives -1 for a value not in the list; each caller picks its own fallback.
int choiceIndex(const FieldDef& f, int64_t value) {
    for (int i = 0; i < f.choiceCount; ++i)
        if (f.choices[i].value == value) return i;
    return -1;
}

} // namespace

// An index outside the table gives the first or last field instead of reading past the end.
const FieldDef& field(int display) { return kFields[std::clamp(display, 0, kFieldCount - 1)]; }

const Group& group(int g) { return kGroups[std::clamp(g, 0, kGroupCount - 1)]; }

// Strict counterpart of normalised: a value is refused here, not adjusted. `why` is written only
// on refusal, so callers must not read it after a 1.
int checkValue(const FieldDef& f, int64_t value, std::string& why) {
    switch (f.kind) {
    case Kind::Colour:
        // The range test comes first and turns away negatives and anything above 255; the mask
        // then finds bits the part may not hold. For a foreground, 20 is 0x14 and its 0x10 bit is
        // refused, while 142 is 0x8E, colour 14 with blink, and passes.
        if (value >= f.min && value <= f.max && (value & ~(partMask(f.part) | kBlink)) == 0) return 1;
        why = std::string(f.name) + (f.part == Part::Fore   ? " takes a foreground colour: 0 to 15, +128 to blink"
                                     : f.part == Part::Back ? " takes a background: 0, 16, ... 112, +128 to blink"
                                                            : " takes 0 to 255");
        return 0;
    case Kind::Ticks:
    case Kind::Minutes:
        if (value >= f.min && value <= f.max) return 1;
        why = std::string(f.name) + " takes " + std::to_string(f.min) + " to " + std::to_string(f.max) +
              (f.kind == Kind::Ticks ? " ticks" : " minutes");
        return 0;
    case Kind::YesNo:
        if (value == 0 || value == 1) return 1;
        why = std::string(f.name) + " is yes (1) or no (0)";
        return 0;
    case Kind::Choice:
        if (choiceIndex(f, value) >= 0) return 1;
        why = std::string(f.name) + " takes one of its listed values";
        return 0;
    }
    return 0;
}

int64_t normalised(const FieldDef& f, int64_t value) {
    switch (f.kind) {
    case Kind::Ticks:
    case Kind::Minutes: return std::clamp<int64_t>(value, f.min, f.max);
    // For Part::Both the mask and blink make 0xFF, so 300 becomes 44. A foreground read as 0x1E
    // loses its background bits and becomes 0x0E.
    case Kind::Colour: return value & (partMask(f.part) | kBlink);
    case Kind::YesNo: return value != 0 ? 1 : 0;
    case Kind::Choice: return choiceIndex(f, value) >= 0 ? value : 0;
    }
    return value;
}

int64_t stepped(const FieldDef& f, int64_t value, int dir) {
    switch (f.kind) {
    case Kind::Ticks:
    case Kind::Minutes: return std::clamp<int64_t>(value + dir, f.min, f.max);
    case Kind::Colour: {
        // One step is one colour of the part; the blink bit stays.
        const int64_t mask = partMask(f.part), unit = f.part == Part::Back ? 0x10 : 1;
        // Works on the part's bits alone and clamps at the mask, so a step cannot carry into
        // blink. A background of 0x90 stepped up becomes 0xA0; at 0x70 the sum 0x80 is held at
        // 0x70.
        const int64_t colour = std::clamp<int64_t>((value & mask) + dir * unit, 0, mask);
        return (value & kBlink) | colour;
    }
    // The direction is ignored: with two values, either step is a toggle.
    case Kind::YesNo: return value != 0 ? 0 : 1;
    case Kind::Choice: {
        int i = choiceIndex(f, value);
        // Adding the count keeps the remainder from going negative: from index 0 of five, a step
        // of -1 gives 4, the last one. This relies on `dir` being no lower than minus the count.
        i = i < 0 ? 0 : (i + dir + f.choiceCount) % f.choiceCount;
        return f.choices[i].value;
    }
    }
    return value;
}

// The fixed widths keep values within bounds inside the form's 10-character column: 36 ticks give
// " 36 1.98 s", exactly 10. For larger numbers snprintf cuts the text at the buffer's end.
std::string valueText(const FieldDef& f, int64_t value) {
    char buf[32];
    switch (f.kind) {
    case Kind::Ticks:
        std::snprintf(buf, sizeof buf, "%3lld %.2f s", static_cast<long long>(value),
                      static_cast<double>(value) / kTicksPerSecond);
        return buf;
    case Kind::Minutes:
        if (value == 0) return "  0 never";
        std::snprintf(buf, sizeof buf, "%3lld min", static_cast<long long>(value));
        return buf;
    case Kind::Colour:
        std::snprintf(buf, sizeof buf, "%3lld", static_cast<long long>(value));
        return buf;
    case Kind::YesNo: return value != 0 ? "Yes" : "No";
    case Kind::Choice: {
        int i = choiceIndex(f, value);
        // An unlisted value is shown as its number, so it stays visible instead of passing for a
        // listed choice.
        return i >= 0 ? f.choices[i].text : std::to_string(value);
    }
    }
    return {};
}

// Counts the digits of the upper bound: 2 for 36 ticks, 3 for 255 or 999. It limits length only;
// 99 ticks fits and is left for checkValue to refuse.
int typedDigits(const FieldDef& f) {
    if (f.kind != Kind::Ticks && f.kind != Kind::Minutes && f.kind != Kind::Colour) return 0;
    return static_cast<int>(std::to_string(f.max).size());
}

Settings normalisedSettings(const Settings& read, std::string& changed) {
    Settings out = read;
    // Cleared first, so an empty string on return means that no field was altered.
    changed.clear();
    for (int d = 0; d < kFieldCount; ++d) {
        const FieldDef& f = field(d);
        const int64_t was = settingAt(read, f.setting);
        const int64_t now = normalised(f, was);
        if (now == was) continue;
        // Only fields that differ are written, into the copy; `read` stays as it was for the
        // remaining comparisons.
        setSettingAt(out, f.setting, now);
        changed += (changed.empty() ? "" : ", ") + std::string(f.name);
    }
    return out;
}

} // namespace vd::varprefs
