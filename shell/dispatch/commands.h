// The shell's commands, one row each: the key it is on, the menu item it stands behind,
// what it works on, when it is available and what it does. The pull-down menus, their
// enabled flags and the keyboard dispatch are all built from this one table, so a key
// acts exactly when its menu item is enabled.
#pragma once
#include <cstdint>
#include <span>

#include "shell/core/shell.h"

namespace vd {

// The active object a command works on, found before it runs.
struct Target {
    int entry = -1;               // its place in the WindowList; -1 when none was found
    int16_t kind = 0;             // its WindowKind; 0 for none
    int index = -1;               // its place in the list of its kind
    DirWindow* dir = nullptr;     // the active directory window, when that is it
    DriveIcon* drive = nullptr;   // the active drive icon, when that is it
    DesktopIcon* icon = nullptr;  // the active desktop icon, when that is it
    uint16_t key = 0;             // the key the command runs on; 0 from a menu
};

// What a command needs active, as a set: any one of them will do. None: it always runs.
enum Needs : uint8_t {
    kNeedsNothing = 0,
    kNeedsDirWindow = 1 << 0,
    kNeedsDriveIcon = 1 << 1,
    kNeedsDesktopIcon = 1 << 2,
};

struct Command {
    uint16_t key = 0;             // keys::..., 0 for a menu item without a key
    // A row for a whole class of keys (the characters of names) instead of one key;
    // it comes after the rows of single keys, which take their keys first.
    bool (*keyClass)(uint16_t key) = nullptr;
    MenuId menu = kNoMenu;        // kNoMenu for a key without a menu item
    int8_t item = -1;             // the item's place in its menu
    const char* text = nullptr;   // the item's text as the menu is built
    uint8_t needs = kNeedsNothing;
    // Beyond what it needs, when it is available; nullptr for always.
    bool (*when)(const Shell& s, const Target& t) = nullptr;
    void (*run)(Shell& s, const Target& t) = nullptr;
    // A text that follows the target, set at each refresh; nullptr (or a nullptr result)
    // leaves the item's text as it was last set.
    const char* (*textFor)(const Shell& s, const Target& t) = nullptr;
    // Whether the item shows the mark arrow in its first column; nullptr for never.
    bool (*marked)(const Target& t) = nullptr;
    // Chosen from the menu, it waits first until the mouse buttons are released.
    bool afterRelease = false;
    // Disabled from the start until the first refresh; other items start enabled.
    bool dimAtStart = false;
    // The key-help box's line: what the key does to what it needs, at most kHelpTextWidth
    // characters; `keyText` names a class of keys (a single key is named by its code).
    const char* help = nullptr;
    const char* keyText = nullptr;
};

constexpr int kHelpTextWidth = 17;

// Every command, menu items in menu order first.
std::span<const Command> commands();
// The command `key` runs on `t`: its row for what is active (or its row that needs
// nothing), else nullptr. A key may have one row per kind of object.
const Command* commandForKey(uint16_t key, const Target& t);
// Whether row `c` is on `key`.
bool onKey(const Command& c, uint16_t key);
// The command behind item `item` of menu `menu`, or nullptr (a separator).
const Command* commandAt(int menu, int item);

// The active object, found in the WindowList; `callSite` names the look-up in the
// error a missing window gives.
Target activeTarget(Shell& s, int callSite);
// Whether `c` can run on `t`: what it needs is there and its own condition holds.
bool available(const Shell& s, const Command& c, const Target& t);

} // namespace vd
