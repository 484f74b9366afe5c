// Editing the form from the keyboard: moving between fields, typed numbers checked
// against their bounds, stepping and toggling values, and the keys of the buttons.
#include <cctype>

#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

const FieldDef& currentField(const FormState& st) { return field(st.current); }

// The field in the other column nearest to the same row.
int acrossFrom(int display) {
    const int row = fieldRow(display), left = fieldLeft(display);
    // The strict comparison below gives a tie to the lower field number. Field 5 in row 9 faces a
    // heading, with fields 19 and 20 in rows 8 and 10 equally near, and goes to 19.
    int best = display, bestDistance = 1000;
    for (int d = 0; d < kFieldCount; ++d) {
        if (fieldLeft(d) == left) continue;
        int distance = fieldRow(d) - row;
        if (distance < 0) distance = -distance;
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

void step(FormState& st, int dir) {
    // Typed digits are taken first so that the step counts from them: typing 12 and then + gives
    // 13. If they are refused, no step is made.
    if (!commitTyped(st)) return;
    setCurrentValue(st, stepped(currentField(st), currentValue(st), dir));
}

} // namespace

int64_t currentValue(const FormState& st) { return settingAt(st.values, currentField(st).setting); }

void setCurrentValue(FormState& st, int64_t value) {
    setSettingAt(st.values, currentField(st).setting, value);
}

void showMessage(FormState& st, const std::string& text, bool error) {
    st.message = text;
    st.messageIsError = error;
}

int commitTyped(FormState& st) {
    if (st.typed.empty()) return 1;
    // stoll throws on text without a number or out of range. handleKey prevents both by adding
    // digits only and committing as soon as the field's width is passed.
    const int64_t value = std::stoll(st.typed);
    std::string why;
    const std::string typed = st.typed;
    // Emptied before the check, so refused digits are dropped too and the next key starts afresh.
    // The copy is kept for the message.
    st.typed.clear();
    if (!checkValue(currentField(st), value, why)) {
        showMessage(st, "Refused " + typed + ": " + why, true);
        return 0;
    }
    setCurrentValue(st, value);
    showMessage(st, "", false);
    return 1;
}

void moveTo(FormState& st, int display) {
    if (!commitTyped(st)) return;
    // Wraps at both ends. From field 0 a step up gives -1, whose remainder is -1 in C++; adding 26
    // makes it 25, the last field.
    st.current = (display % kFieldCount + kFieldCount) % kFieldCount;
}

void setDefaults(FormState& st) {
    // Dropped without being taken, or a later commit would put them over the default just set.
    st.typed.clear();
    st.values = Settings{};
    showMessage(st, "The built-in defaults: Save writes them, Cancel keeps the file as it was.", false);
}

Action clickValue(FormState& st) {
    switch (currentField(st).kind) {
    case Kind::YesNo:
    case Kind::Choice: step(st, 1); return Action::None;
    // Digits are taken before the palette is asked for, so it is requested only when the field's
    // value is up to date.
    case Kind::Colour: return commitTyped(st) ? Action::Palette : Action::None;
    default: return Action::None;
    }
}

// Matches the whole key code first, for the keys that move and edit, then the low byte as a
// character. The second stage is why a button's code works here: 0x1F73 ends in 0x73, "s", and
// saves.
Action handleKey(FormState& st, uint16_t key) {
    const FieldDef& f = currentField(st);
    const char ch = static_cast<char>(key & 0xFF);
    switch (key) {
    case keys::Up:
    case keys::ShiftTab: moveTo(st, st.current - 1); return Action::None;
    case keys::Down:
    case keys::Tab: moveTo(st, st.current + 1); return Action::None;
    case keys::Left:
    case keys::Right: moveTo(st, acrossFrom(st.current)); return Action::None;
    case keys::Home: moveTo(st, 0); return Action::None;
    case keys::End: moveTo(st, kFieldCount - 1); return Action::None;
    case keys::Backspace:
        if (!st.typed.empty()) st.typed.pop_back();
        return Action::None;
    case keys::Esc:
        // Typed digits are dropped first; then Esc leaves.
        if (st.typed.empty()) return Action::Cancel;
        st.typed.clear();
        showMessage(st, "", false);
        return Action::None;
    case keys::Enter:
        if (st.typed.empty()) return Action::Save;
        // With digits pending, Enter only takes them; it needs another Enter to save. F10 does
        // both at once, unless the digits are refused.
        commitTyped(st);
        return Action::None;
    case keys::F10: return commitTyped(st) ? Action::Save : Action::None;
    default: break;
    }
    if (ch >= '0' && ch <= '9') {
        // Yes/no and choice fields have no typed form, so digits are ignored there.
        if (typedDigits(f) == 0) return Action::None;
        // A digit past the field's widest value makes a number it cannot take: refused
        // with the range, the value as it was.
        st.typed += ch;
        if (static_cast<int>(st.typed.size()) > typedDigits(f)) commitTyped(st);
        return Action::None;
    }
    // Lower-casing lets S, C and D work in either case. The cast matters because tolower is
    // undefined for a negative char other than EOF.
    switch (std::tolower(static_cast<unsigned char>(ch))) {
    case '+': step(st, 1); return Action::None;
    case '-': step(st, -1); return Action::None;
    case ' ': return clickValue(st);
    case 's': return commitTyped(st) ? Action::Save : Action::None;
    // Unlike Esc, this asks to leave even while digits are typed.
    case 'c': return Action::Cancel;
    case 'd': setDefaults(st); return Action::None;
    default: return Action::None;
    }
}

} // namespace vd::varprefs
