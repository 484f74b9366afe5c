/*
 * Checks how a terminal's name and its terminfo entry together decide the colour mode and mouse
 * reporting. The rules are first tried on capabilities built by hand, so their results do not
 * depend on what the machine has installed. The later tests load capabilities through loadTermCaps
 * and pass them to the same two rule functions, so those do depend on the terminfo entries
 * present.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/internal/terminfo.h"

namespace vd {
namespace {

TEST(TermFamily, NamesOfTheXtermFamily) {
    for (const char* t : {"xterm", "xterm-256color", "xterm-kitty", "xterm-mono", "tmux-256color",
                          "screen", "screen.xterm-256color", "rxvt-unicode-256color", "kitty",
                          "alacritty", "foot", "foot-extra", "wezterm", "vte-256color",
                          "konsole", "gnome-256color"})
        EXPECT_TRUE(xtermFamily(t)) << t;
    // Near misses: the match respects case (Xterm) and wants the family name at the start
    // (myxterm).
    for (const char* t : {"", "dumb", "linux", "vt100", "vt220", "ansi", "st-256color", "Eterm",
                          "sun", "myxterm", "Xterm"})
        EXPECT_FALSE(xtermFamily(t)) << t;
}

// A negative colour count stands for a terminal without an entry: -1 gives an empty entry name and
// colors of -1, while 0 still means an entry that has no colours.
TermCaps capsWith(int colors, bool mouse) {
    TermCaps c;
    c.entry = colors < 0 ? "" : "some";
    c.colors = colors;
    c.mouse = mouse;
    return c;
}

TEST(TermFamily, ColourModes) {
    struct Case { const char* term; int colors; ColorMode mode; };
    const Case cases[] = {
        {"xterm", 8, ColorMode::kColors16},         // bright codes whatever the entry says
        {"screen", 8, ColorMode::kColors16},
        {"rxvt", 8, ColorMode::kColors16},
        {"xterm-256color", 256, ColorMode::kColors16},
        {"linux", 8, ColorMode::kColors8},          // intensity stays bold there
        {"ansi", 8, ColorMode::kColors8},
        {"st-256color", 256, ColorMode::kColors16},
        {"xterm-mono", 0, ColorMode::kMono},        // no colours, even in the family
        {"vt100", 0, ColorMode::kMono},
        {"odd", 2, ColorMode::kMono},
        {"odd", 16, ColorMode::kColors16},
        {"unknown", -1, ColorMode::kColors16},      // no entry at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorModeFor(c.term, capsWith(c.colors, false)), c.mode) << c.term << " " << c.colors;
}

// Either source is enough for a yes: kitty has the mouse by its name with kmous false, linux by
// its entry. The name dumb and the empty name refuse it even when the entry offers it.
TEST(TermFamily, MouseReporting) {
    struct Case { const char* term; bool kmous; bool mouse; };
    const Case cases[] = {
        {"kitty", false, true},  {"foot", false, true},   {"alacritty", false, true},
        {"wezterm", false, true}, {"xterm", true, true},   {"linux", true, true},
        {"vt100", false, false}, {"dumb", true, false},    {"", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mouseFor(c.term, capsWith(8, c.kmous)), c.mouse) << c.term;
}

// The entries Debian installs with its base system.
TEST(TermCapsLoad, InstalledEntries) {
    struct Case { const char* term; int colors; bool mouse; ColorMode mode; };
    const Case cases[] = {
        {"xterm", 8, true, ColorMode::kColors16},
        {"xterm-mono", 0, true, ColorMode::kMono},
        {"xterm-256color", 256, true, ColorMode::kColors16},
        {"linux", 8, true, ColorMode::kColors8},
        {"vt100", 0, false, ColorMode::kMono},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so nothing loaded for the row before can satisfy these checks.
        TermCaps caps;
        ASSERT_TRUE(loadTermCaps(c.term, caps)) << c.term;
        // The entry's own name shows that the load did not end at the fallback.
        EXPECT_EQ(caps.entry, c.term);
        EXPECT_EQ(caps.colors, c.colors) << c.term;
        EXPECT_EQ(caps.mouse, c.mouse) << c.term;
        EXPECT_EQ(colorModeFor(c.term, caps), c.mode) << c.term;
    }
}

// A name this machine has no entry for (kitty's, alacritty's, foot's where their
// entries are not installed) is set up as xterm-256color, with the mouse.
TEST(TermCapsLoad, MissingEntryFallsBackToXterm256) {
    for (const char* term : {"no-such-terminal", "alacritty-unheard-of"}) {
        TermCaps caps;
        ASSERT_TRUE(loadTermCaps(term, caps)) << term;
        EXPECT_EQ(caps.entry, kFallbackTerm);
        EXPECT_EQ(caps.colors, 256);
        // The rules still get the name as the user set it, not the fallback's, together with the
        // fallback's capabilities.
        EXPECT_TRUE(mouseFor(term, caps)) << term;
        EXPECT_EQ(colorModeFor(term, caps), ColorMode::kColors16);
        EXPECT_FALSE(caps.keys.empty());
    }
}

}  // namespace
}  // namespace vd
