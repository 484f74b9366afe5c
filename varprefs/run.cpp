// The form's loop: keys, the pointer's explanation, clicks on fields and buttons, the
// palette, saving until it succeeds, and leaving once changes may be dropped.
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

constexpr uint8_t kBorder = 0x7E, kText = 0x71;

void waitRelease(Machine& m) {
    while (m.mouse().buttons != 0) m.pump(1);
}

Action onClick(FormState& st, int row, int col) {
    const Hit hit = hitTest(row, col);
    switch (hit.what) {
    case Hit::Field: moveTo(st, hit.index); return Action::None;
    case Hit::Value:
        // A click on the value of the field being edited changes it; on another field's
        // value it first goes there.
        if (hit.index != st.current) {
            moveTo(st, hit.index);
            if (st.current != hit.index) return Action::None;
        }
        return clickValue(st);
    case Hit::ButtonHit: return handleKey(st, button(hit.index).key);
    default: return Action::None;
    }
}

} // namespace

int runForm(Kit& kit, FormState& st, const SaveFn& save) {
    Machine& m = kit.machine();
    if (!kit.open(0, 0, kRows - 1, kCols - 1, kBorderSingleHorzDoubleVert, kBorder, kText)) return 0;
    kit.title(" Vardeck Preferences ", kTitleCenter, kText);
    m.showPointer();
    drawForm(kit, st);

    // The explanation follows the pointer once it moves, and the keyboard once a key
    // is typed.
    MouseState last = m.mouse();
    const Settings original = st.values;
    int result = -1;
    while (result < 0) {
        Action action = Action::None;
        const MouseState ms = m.mouse();
        const bool moved = ms.row != last.row || ms.col != last.col;
        last = ms;
        if (kit.keyReady()) {
            st.hover = -1;
            action = handleKey(st, kit.readKeyRaw());
        } else if (ms.buttons & kLeftButton) {
            action = onClick(st, ms.row, ms.col);
            waitRelease(m);
        } else if (moved) {
            const Hit hit = hitTest(ms.row, ms.col);
            const int pointed = hit.what == Hit::Field || hit.what == Hit::Value ? hit.index : -1;
            if (pointed == st.hover) continue;
            st.hover = pointed;
        } else {
            m.pump(1);
            continue;
        }

        if (action == Action::Palette) {
            int64_t value = currentValue(st);
            if (choosePalette(kit, field(st.current), st.values, value)) setCurrentValue(st, value);
        } else if (action == Action::Save) {
            std::string why;
            if (save(st.values, why)) result = 1;
            else showMessage(st, why, true);
        } else if (action == Action::Cancel) {
            const bool changed = !(st.values == original) || !st.typed.empty();
            if (!changed || confirmDiscard(kit)) result = 0;
        }
        if (result < 0) drawForm(kit, st);
    }
    m.hidePointer();
    kit.close();
    return result;
}

} // namespace vd::varprefs
