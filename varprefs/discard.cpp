// The question before edits are thrown away: a small window in the palette's style with
// Yes and No, answered by keys or clicks; No is where the answer starts.
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

// Outer edges in screen cells, border included, so the interior starts at row 10, column 22. The
// text and button positions below count from that interior cell.
constexpr int kTop = 9, kLeft = 21, kBottom = 15, kRight = 58;
constexpr int kTextRow = 1, kButtonRow = 3;
// First and last column of each label, both inclusive. They must match the drawn lengths: "[ Yes
// ]" has 7 characters, 10 to 16, and "[ No ]" has 6, 20 to 25.
constexpr int kYesLeft = 10, kYesRight = 16, kNoLeft = 20, kNoRight = 25;
constexpr uint8_t kText = 0x71, kBar = 0x17, kBorder = 0x7E;

enum Answer { kOpen, kYes, kNo };

void draw(Kit& kit, bool yesFocused) {
    kit.clear(kText);
    kit.print(kTextRow, 2, kText, "Your changes have not been saved.");
    kit.print(kButtonRow, kYesLeft, yesFocused ? kBar : kText, "[ Yes ]");
    kit.print(kButtonRow, kNoLeft, yesFocused ? kText : kBar, "[ No ]");
}

// Whole key codes are tried before the low byte. Y and N answer at once whichever button has the
// focus; Enter takes the focused one.
Answer onKey(bool& yesFocused, uint16_t key) {
    switch (key) {
    case keys::Left:
    case keys::Right:
    case keys::Tab:
    case keys::ShiftTab: yesFocused = !yesFocused; return kOpen;
    case keys::Enter: return yesFocused ? kYes : kNo;
    case keys::Esc: return kNo;
    default: break;
    }
    switch (key & 0xFF) {
    case 'y':
    case 'Y': return kYes;
    case 'n':
    case 'N': return kNo;
    default: return kOpen;
    }
}

Answer onClick(int row, int col) {
    // Screen cell to interior cell: row 13, column 32 becomes 3, 10, the first cell of Yes.
    const int r = row - kTop - 1, c = col - kLeft - 1;
    if (r != kButtonRow) return kOpen;
    if (c >= kYesLeft && c <= kYesRight) return kYes;
    if (c >= kNoLeft && c <= kNoRight) return kNo;
    return kOpen;
}

} // namespace

int confirmDiscard(Kit& kit) {
    // A window that cannot be opened counts as No.
    if (!kit.open(kTop, kLeft, kBottom, kRight, kBorderSingleHorzDoubleVert, kBorder, kText)) return 0;
    kit.title(" Discard changes? ", kTitleCenter, kText);
    bool yesFocused = false;
    Answer answer = kOpen;
    modalLoop(
        kit,
        [&](const ModalInput& in) {
            answer = in.clicked ? onClick(in.row, in.col) : onKey(yesFocused, in.key);
            return answer == kOpen;
        },
        [&] { draw(kit, yesFocused); });
    kit.close();
    return answer == kYes ? 1 : 0;
}

} // namespace vd::varprefs
