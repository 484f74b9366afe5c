// The host-name field of the long-name view's file box: a name of any bytes shown as
// the screen shows host names, edited character by character. A byte that is no valid
// UTF-8 stays as it is unless it is deleted, so an edit changes only what was typed.
#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

constexpr size_t kMaxHostNameBytes = 255;

// The name as steps: each a character or a single byte that is no valid UTF-8.
std::vector<std::string> stepsOf(const std::string& name) {
    std::vector<std::string> steps;
    for (size_t at = 0; at < name.size();) {
        const Utf8Step step = utf8Step(name, at);
        steps.push_back(name.substr(at, step.len));
        at += step.len;
    }
    return steps;
}

std::string joined(const std::vector<std::string>& steps, size_t from = 0, size_t to = SIZE_MAX) {
    std::string out;
    for (size_t i = from; i < std::min(to, steps.size()); ++i) out += steps[i];
    return out;
}

int cellsOf(const std::string& bytes) { return glyphsWidth(hostNameGlyphs(bytes)); }

struct Editor {
    std::vector<std::string> steps;
    size_t cursor = 0;  // the step the cursor stands on
    size_t first = 0;   // the first step shown
    int width = 0;      // the field's cells

    size_t bytes() const { return joined(steps).size(); }
    // The view follows the cursor: it stays within the field, one cell before its end.
    void follow() {
        if (cursor < first) first = cursor;
        while (first < cursor && cellsOf(joined(steps, first, cursor)) > width - 1) ++first;
    }
    void draw(Shell& s, uint8_t attr) {
        follow();
        s.kit.clear();
        s.kit.printGlyphs(0, 0, attr, fitGlyphs(hostNameGlyphs(joined(steps, first)), width, U' '));
        s.kit.gotoxy(0, std::min(cellsOf(joined(steps, first, cursor)), width - 1));
    }
    // One key; false when it ends the edit (`keep`: with what was typed).
    bool key(uint16_t key, bool& keep) {
        const auto ch = static_cast<uint8_t>(key & 0xFF);
        switch (key) {
        case keys::Enter: keep = true; return false;
        case keys::Esc: keep = false; return false;
        case keys::Left: cursor -= cursor > 0 ? 1 : 0; return true;
        case keys::Right: cursor += cursor < steps.size() ? 1 : 0; return true;
        case keys::Home: cursor = 0; return true;
        case keys::End: cursor = steps.size(); return true;
        case keys::Del:
            if (cursor < steps.size()) steps.erase(steps.begin() + static_cast<long>(cursor));
            return true;
        case keys::Backspace:
            if (cursor > 0) steps.erase(steps.begin() + static_cast<long>(--cursor));
            return true;
        default: break;
        }
        if (ch < 0x20 || ch == 0x7F) return true;
        std::string typed;
        appendUtf8(typed, cp437ToUnicode(ch));
        if (bytes() + typed.size() > kMaxHostNameBytes) return true;
        steps.insert(steps.begin() + static_cast<long>(cursor++), typed);
        return true;
    }
};

} // namespace

void showHostNameField(Shell& s, const std::string& name) {
    const auto attr = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.kit.clear();
    Kit::Rect r;
    s.kit.rectOf(s.kit.active(), r);
    s.kit.printGlyphs(0, 0, attr, fitGlyphs(hostNameGlyphs(name), r.right - r.left + 1, U'\u2026'));
}

void editHostName(Shell& s, WinHandle field, std::string& name) {
    waitRelease(s);
    s.m.hidePointer();
    s.kit.activate(field);
    Kit::Rect r;
    s.kit.rectOf(field, r);
    Editor ed;
    ed.steps = stepsOf(name);
    ed.cursor = ed.steps.size();
    ed.width = r.right - r.left + 1;
    const auto attr = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.kit.clearKeyAhead();
    s.kit.showCursor(true);
    bool keep = false;
    for (;;) {
        ed.draw(s, attr);
        while (!s.kit.keyReady()) s.m.pump(1);
        if (!ed.key(s.kit.readKeyRaw(), keep)) break;
    }
    s.kit.showCursor(false);
    s.kit.clearKeyAhead();
    if (keep && !ed.steps.empty()) name = joined(ed.steps);
    showHostNameField(s, name);
    s.m.showPointer();
}

} // namespace vd
