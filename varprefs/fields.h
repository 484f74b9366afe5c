// The 26 settings as the preferences form shows them: plain names in groups, the kind
// of value each takes, its bounds, the text it is shown as, and a line explaining it.
#pragma once
#include <cstdint>
#include <string>

#include "shell/settings/settings.h"

namespace vd::varprefs {

enum class Kind {
    Ticks,    // clock ticks, shown with their seconds
    Minutes,  // blankMinutes; 0 = never
    Colour,   // a text attribute 0-255
    YesNo,    // 0 or 1
    Choice,   // one of a few listed values
};

// Which bits of an attribute a colour setting holds. The directory windows' four colours
// are or-ed in pairs (directory or file name with background or selection), so two of
// them are foreground colours and two background colours.
enum class Part { Both, Fore, Back };

struct Choice {
    int value;
    const char* text;
};

struct FieldDef {
    int setting;        // place in VARDECK.CFG (0-25)
    const char* name;
    Kind kind;
    int min, max;       // Ticks and Minutes
    const Choice* choices = nullptr;  // Choice: the values in the order +/- go through
    int choiceCount = 0;
    const char* help = "";
    Part part = Part::Both;  // Colour
};

struct Group {
    const char* title;
    int first, count;   // a run of fields in display order
};

// The fields in display order, group by group.
constexpr int kFieldCount = kSettingCount;
const FieldDef& field(int display);
constexpr int kGroupCount = 7;
const Group& group(int g);

// 1 when `value` is one the field takes; otherwise 0 and `why` says what it takes.
int checkValue(const FieldDef& f, int64_t value, std::string& why);
// A value as read from a file, brought into the field's bounds with the meaning the shell
// gives it: ticks and minutes held at their bounds, colours to their low byte, any
// non-zero yes/no to 1, an unknown choice to 0 (the shell's fallback for each of them);
// a foreground or background colour keeps only its part (and the blink bit).
int64_t normalised(const FieldDef& f, int64_t value);
// The value after +1 / -1 (dir): numbers stop at their bounds, a foreground or
// background colour steps through its eight or sixteen colours, choices and yes/no go
// round.
int64_t stepped(const FieldDef& f, int64_t value, int dir);
// The value as the form shows it, at most 10 characters ("  3 0.16 s", "Name", "Yes";
// a colour shows its number, the form draws its sample beside it).
std::string valueText(const FieldDef& f, int64_t value);
// The most digits a typed value of the field can have; 0 for fields that are not typed.
int typedDigits(const FieldDef& f);

// Settings read from a file into the form's bounds; the names of the fields that had to
// be changed go to `changed` (comma-separated).
Settings normalisedSettings(const Settings& read, std::string& changed);

} // namespace vd::varprefs
