/*
 * Turns the TERM variable into the capabilities the terminal backend works with, and picks a
 * colour mode and mouse support from them. envTermCaps() fetches the entry through loadTermCaps();
 * the result then goes to colorModeFor() and mouseFor(), which weigh it against the terminal's
 * name and never touch terminfo themselves. Strings are copied out while the entry is loaded, so
 * nothing depends on curses state afterwards.
 */
#include "platform/internal/terminfo.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vd {

bool dumbTerm(std::string_view term) { return term.empty() || term == "dumb"; }

EnvTerm envTermCaps() {
    EnvTerm t;
    if (const char* env = std::getenv("TERM")) t.term = env;
    // With TERM unset, empty or "dumb" no entry is read and the caps keep their defaults.
    if (!dumbTerm(t.term)) loadTermCaps(t.term.c_str(), t.caps);
    return t;
}

bool xtermFamily(std::string_view term) {
    static constexpr std::string_view kPrefixes[] = {
        "xterm", "tmux", "screen", "rxvt", "kitty", "alacritty",
        "foot",  "wezterm", "vte", "konsole", "gnome",
    };
    // Prefixes, so that variants such as "xterm-256color" or "screen.linux" match too.
    for (std::string_view p : kPrefixes)
        if (term.starts_with(p)) return true;
    return false;
}

ColorMode colorModeFor(std::string_view term, const TermCaps& caps) {
    // readEntry() stores 0 or more, so a negative count means no entry was read.
    if (caps.colors < 0) return ColorMode::kColors16;
    if (caps.colors < 8) return ColorMode::kMono;
    // The family counts as 16 colours even where its entry says 8: "xterm" with 8 gets kColors16,
    // an unlisted name with 8 gets kColors8.
    if (caps.colors >= 16 || xtermFamily(term)) return ColorMode::kColors16;
    return ColorMode::kColors8;
}

bool mouseFor(std::string_view term, const TermCaps& caps) {
    if (dumbTerm(term)) return false;
    return caps.mouse || xtermFamily(term);
}

}  // namespace vd

// ---------------------------------------------------------------------------------
// Reading the entry. Kept apart at the end: <term.h> defines a macro for every
// capability name (lines, columns, buttons, ...), which must not reach the code above.
#include <curses.h>
#include <term.h>

namespace vd {
namespace {

// rep as xterm has it: the character, then CSI count-1 b.
constexpr const char* kXtermRep = "%p1%c\x1b[%p2%{1}%-%db";

std::string capString(const char* name) {
    char* s = tigetstr(name);
    // tigetstr() gives null for an absent capability and -1 for a name that is not a string one.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    // Drop padding specifications ($<5>): they only matter to slow terminals.
    std::string r;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = std::strchr(p, '>');
            if (q != nullptr) {
                // The loop's ++p then steps past the '>'. A "$<" that is never closed is kept as
                // text.
                p = q;
                continue;
            }
        }
        r.push_back(*p);
    }
    return r;
}

void keepIfSet(std::string& dst, const char* name) {
    std::string s = capString(name);
    // An absent capability leaves the default in dst standing.
    if (!s.empty()) dst = std::move(s);
}

bool readEntry(const char* term, TermCaps& caps) {
    int err = 0;
    // Passing &err makes setupterm() return on failure instead of printing a message and exiting.
    // caps is still untouched here, so a second entry can be tried.
    if (setupterm(term, STDOUT_FILENO, &err) != OK) return false;
    caps.entry = term;
    int colors = tigetnum("colors");
    caps.colors = colors < 0 ? 0 : colors;
    keepIfSet(caps.smcup, "smcup");
    keepIfSet(caps.rmcup, "rmcup");
    keepIfSet(caps.civis, "civis");
    keepIfSet(caps.cnorm, "cnorm");
    caps.smkx = capString("smkx");
    caps.rmkx = capString("rmkx");
    caps.rep = capString("rep") == kXtermRep;
    caps.mouse = !capString("kmous").empty() || !capString("XM").empty();
    struct Named { const char* cap; uint16_t code; };
    static constexpr Named kKeys[] = {
        {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},
        {"kf5", 0x3F00},   {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},
        {"kf9", 0x4300},   {"kf10", 0x4400},  {"kf11", 0x8500},  {"kf12", 0x8600},
        {"kf13", 0x5400},  {"kf14", 0x5500},  {"kf15", 0x5600},  {"kf16", 0x5700},
        {"kf17", 0x5800},  {"kf18", 0x5900},  {"kf19", 0x5A00},  {"kf20", 0x5B00},
        {"kf21", 0x5C00},  {"kf22", 0x5D00},  {"kich1", 0x5200}, {"kdch1", 0x5300},
        {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},
        {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
        {"kcbt", 0x0F00},  {"kent", 0x1C0D},
    };
    for (const Named& k : kKeys) {
        std::string s = capString(k.cap);
        // Single bytes (kbs and the like) are decoded without the table.
        if (s.size() > 1 && s[0] == '\x1b') caps.keys.emplace_back(std::move(s), k.code);
    }
    // Frees the strings tigetstr() pointed into, so every capability must be read before this.
    del_curterm(cur_term);
    cur_term = nullptr;
    return true;
}

}  // namespace

bool loadTermCaps(const char* term, TermCaps& caps) {
    return readEntry(term, caps) || readEntry(kFallbackTerm, caps);
}

}  // namespace vd
