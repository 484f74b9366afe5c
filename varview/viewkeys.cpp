// What keys do: moving, the prompts for a text to find and a line to go to, switching
// views, following, the help, and leaving.
#include "kit/kit.h"
#include "platform/cp437.h"
#include "varview/viewer.h"

namespace vd::varview {

namespace {
// Passes each key through layers: the help takes any key to close, then an open prompt takes it,
// and only then do the moving and command keys apply. Commands are matched first by the whole key
// code, then by the character in its low byte. The last message is cleared before all of this, so
// it lasts until the next key. Only Esc and q outside the help and prompts return false and end
// the viewer.
uint8_t charOf(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }
}  // namespace

bool Viewer::promptKey(uint16_t code) {
    if (code == keys::Esc) {
        prompt_.kind = Prompt::None;
        return true;
    }
    if (code == keys::Backspace) {
        if (!prompt_.typed.empty()) prompt_.typed.pop_back();
        return true;
    }
    if (code == keys::Enter) {
        // Copied first, because resetting prompt_ closes it and drops the typed text that is still
        // needed below.
        const Prompt p = prompt_;
        prompt_ = {};
        if (p.kind == Prompt::GoTo) {
            if (!p.typed.empty()) goTo(p.typed);
            return true;
        }
        // Enter on an empty prompt keeps the previous pattern and match, so it repeats the last
        // search in this prompt's direction.
        if (!p.typed.empty()) {
            // The text as the file holds it: UTF-8, or the code page's own bytes.
            std::string bytes;
            for (char c : p.typed)
                if (enc_ == Encoding::Utf8) appendCp437(bytes, static_cast<uint8_t>(c));
                else bytes += c;
            pattern_ = makePattern(bytes);
            // The old match belongs to another pattern; forgetting it makes the search start from
            // the top of the screen.
            hit_ = kNoMatch;
        }
        search(p.kind == Prompt::FindForward);
        return true;
    }
    const uint8_t ch = charOf(code);
    if (ch >= 0x20 && ch != 0x7F && prompt_.typed.size() < static_cast<size_t>(cols_))
        prompt_.typed += static_cast<char>(ch);
    return true;
}

bool Viewer::key(uint16_t code) {
    message_.clear();
    if (help_) {
        help_ = false;
        return true;
    }
    if (prompt_.kind != Prompt::None) return promptKey(code);
    switch (code) {
    case keys::Esc: return false;
    case keys::Up: move(-1); return true;
    case keys::Down: case keys::Enter: move(1); return true;
    case keys::PgUp: move(-textRows()); return true;
    case keys::PgDn: case keys::Space: move(textRows()); return true;
    case keys::Home: home(); return true;
    case keys::End: end(); return true;
    case keys::Left:
        // Compared before subtracting because the value is unsigned: 20 becomes 12, and 5 becomes
        // 0 instead of wrapping around.
        hscroll_ = hscroll_ > static_cast<uint32_t>(kHScrollStep) ? hscroll_ - kHScrollStep : 0;
        return true;
    case keys::Right:
        if (!wrap_ && mode_ == ViewMode::Text) hscroll_ += kHScrollStep;
        return true;
    case keys::F1: help_ = true; return true;
    case keys::F4: setMode(mode_ == ViewMode::Text ? ViewMode::Hex : ViewMode::Text); return true;
    case keys::F7: prompt_ = {Prompt::FindForward, {}}; return true;
    default: break;
    }
    switch (charOf(code)) {
    case 'q': case 'Q': return false;
    case '/': prompt_ = {Prompt::FindForward, {}}; return true;
    case '?': prompt_ = {Prompt::FindBackward, {}}; return true;
    case 'n': search(true); return true;
    case 'N': search(false); return true;
    case 'g': case ':': prompt_ = {Prompt::GoTo, {}}; return true;
    case 'w': case 'W':
        if (mode_ == ViewMode::Text) {
            const uint64_t at = topOffset();
            wrap_ = !wrap_;
            hscroll_ = 0;
            // Without wrapping a line has just one row, so a row above 0 must not survive the
            // switch.
            top_ = {top_.line, 0};
            if (wrap_) showOffset(at);
            clampTop();
        }
        return true;
    case 'x': case 'X':
        setMode(mode_ == ViewMode::Text ? ViewMode::Hex : ViewMode::Text);
        return true;
    case 'f': case 'F':
        follow_ = !follow_;
        if (follow_) {
            // The size is refreshed first so that end() goes to the file's current end; end() is
            // still needed when the size has not changed.
            if (src_.refresh()) fileChanged();
            end();
        }
        return true;
    default: return true;
    }
}

}  // namespace vd::varview
