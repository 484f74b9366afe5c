// The colour palette: the 16 foreground and 8 background colours as swatches in the
// colours themselves, a blink switch and a sample, chosen by arrows, Space and Enter or
// by clicks. A foreground-only or background-only setting offers only its part.
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

// The edges are screen cells; the other positions count from the box's interior, whose origin is
// screen row 7, column 13, so onClick has to convert.
constexpr int kTop = 6, kLeft = 12, kBottom = 17, kRight = 67;
constexpr int kSwatchLeft = 2, kSwatchStep = 3;
constexpr int kForeRow = 2, kBackRow = 5, kBlinkRow = 7, kButtonRow = 9;
constexpr int kOkLeft = 2, kOkRight = 7, kCancelLeft = 10, kCancelRight = 19;
constexpr uint8_t kText = 0x71, kBar = 0x17, kDim = 0x78, kNote = 0x70, kBorder = 0x7E;

// The lines of the box the focus moves over, in order; the two colour lines are also the
// indexes of their rows in the drawing.
enum PaletteLine : int { kForeLine, kBackLine, kBlinkLine, kLineCount };

// The choice being edited, kept apart from the caller's value until it is accepted. It borrows f
// and cfg, so both must outlive it.
struct Palette {
    const FieldDef& f;
    const Settings& cfg;
    int fore = 0, back = 0;
    bool blink = false;
    int focus = kForeLine;  // the line the arrows move on

    bool offers(int line) const {
        if (line == kForeLine) return f.part != Part::Back;
        if (line == kBackLine) return f.part != Part::Fore;
        return true;
    }
    // Packs the choice as an attribute: foreground in bits 0-3, background in 4-6, blink in 7.
    // Foreground 14 on background 1 gives 30, or 158 with blink. A part the setting does not offer
    // stays zero, whatever fore or back holds.
    int64_t value() const {
        int64_t v = blink ? 0x80 : 0;
        if (offers(kForeLine)) v |= fore;
        if (offers(kBackLine)) v |= back << 4;
        return v;
    }
    void moveFocus(int dir) {
        do focus = (focus + dir + kLineCount) % kLineCount;
        while (!offers(focus));
    }
};

// The fixed width keeps the focus bar equally long on each line; its 12 columns are also the span
// onClick accepts for the blink line.
std::string label(const char* text, size_t width = 12) {
    std::string s = std::string(" ") + text;
    s.resize(width, ' ');
    return s;
}

void drawSwatches(Kit& kit, int row, int count, int chosen, bool fore) {
    kit.print(row + 1, 0, kText, std::string(52, ' '));
    for (int i = 0; i < count; ++i) {
        const int col = kSwatchLeft + i * kSwatchStep;
        // A foreground swatch is a solid block on black; a background swatch is two blanks, so
        // only its background shows.
        if (fore) kit.print(row, col, static_cast<uint8_t>(i), "\xDB\xDB");
        else kit.print(row, col, static_cast<uint8_t>(i << 4), "  ");
    }
    kit.print(row + 1, kSwatchLeft + chosen * kSwatchStep, kNote, "\x1E\x1E");
}

void draw(Kit& kit, const Palette& p) {
    kit.clear(kText);
    const char* rows[2] = {"Foreground", "Background"};
    const int swatchRows[2] = {kForeRow, kBackRow};
    for (int r = 0; r < 2; ++r) {
        kit.print(swatchRows[r] - 1, 1, p.focus == r ? kBar : kText, label(rows[r]));
        if (p.offers(r)) {
            drawSwatches(kit, swatchRows[r], r == 0 ? 16 : 8, r == 0 ? p.fore : p.back, r == 0);
        } else {
            kit.print(swatchRows[r], kSwatchLeft, kDim,
                      r == 0 ? "Set by Directories and Files" : "Set by Background and Selection");
        }
    }
    kit.print(kBlinkRow, 1, p.focus == kBlinkLine ? kBar : kText, label(p.blink ? "[x] Blink" : "[ ] Blink"));
    kit.print(kBlinkRow, 20, sampleAttr(p.f, p.cfg, p.value()), " Sample text ");
    kit.print(kBlinkRow, 36, kText, "= " + std::to_string(p.value()) + "   ");
    kit.print(kButtonRow, kOkLeft, kText, "[ OK ]");
    kit.print(kButtonRow, kCancelLeft, kText, "[ Cancel ]");
    kit.print(kButtonRow, 23, kNote, "Arrows, Space, Enter");
}

enum Answer { kOpen, kTaken, kDropped };

Answer onKey(Palette& p, uint16_t key) {
    switch (key) {
    case keys::Up:
    case keys::ShiftTab: p.moveFocus(-1); break;
    case keys::Down:
    case keys::Tab: p.moveFocus(1); break;
    case keys::Left:
    case keys::Right: {
        const int dir = key == keys::Left ? -1 : 1;
        // The added count makes the step wrap: left from 0 gives 15.
        if (p.focus == kForeLine) p.fore = (p.fore + dir + 16) % 16;
        else if (p.focus == kBackLine) p.back = (p.back + dir + 8) % 8;
        else p.blink = !p.blink;
        break;
    }
    case keys::Enter:
    case keys::F10: return kTaken;
    case keys::Esc: return kDropped;
    default:
        if ((key & 0xFF) == ' ') p.blink = !p.blink;
        break;
    }
    return kOpen;
}

// A swatch index under interior column `col`, or -1.
int swatchAt(int col, int count) {
    // Swatches are two columns wide with a gap after each: columns 5 and 6 give 1, column 7 leaves
    // remainder 2 and gives -1. Division truncates toward zero, so without the test against
    // kSwatchLeft column 1 would count as swatch 0.
    const int i = (col - kSwatchLeft) / kSwatchStep;
    if (col < kSwatchLeft || i >= count || (col - kSwatchLeft) % kSwatchStep == 2) return -1;
    return i;
}

Answer onClick(Palette& p, int row, int col) {
    const int r = row - kTop - 1, c = col - kLeft - 1;
    if (r == kForeRow && p.offers(kForeLine) && swatchAt(c, 16) >= 0) {
        p.fore = swatchAt(c, 16);
        p.focus = kForeLine;
    } else if (r == kBackRow && p.offers(kBackLine) && swatchAt(c, 8) >= 0) {
        p.back = swatchAt(c, 8);
        p.focus = kBackLine;
    } else if (r == kBlinkRow && c >= 1 && c <= 12) {
        p.blink = !p.blink;
        p.focus = kBlinkLine;
    } else if (r == kButtonRow && c >= kOkLeft && c <= kOkRight) {
        return kTaken;
    } else if (r == kButtonRow && c >= kCancelLeft && c <= kCancelRight) {
        return kDropped;
    }
    return kOpen;
}

} // namespace

// Returns 1 and writes value only when the choice is accepted; a cancelled box, or one that does
// not open, returns 0 and leaves value alone.
int choosePalette(Kit& kit, const FieldDef& f, const Settings& cfg, int64_t& value) {
    Palette p{f, cfg};
    p.fore = static_cast<int>(value & 0x0F);
    // The mask keeps the blink bit out of the background: 158 splits into foreground 14,
    // background 1 and blink.
    p.back = static_cast<int>((value >> 4) & 0x07);
    p.blink = (value & 0x80) != 0;
    if (!p.offers(kForeLine)) p.focus = kBackLine;

    if (!kit.open(kTop, kLeft, kBottom, kRight, kBorderSingleHorzDoubleVert, kBorder, kText)) return 0;
    kit.title(std::string(" Colour: ") + f.name + " ", kTitleCenter, kText);
    Answer answer = kOpen;
    modalLoop(
        kit,
        [&](const ModalInput& in) {
            // Kept outside the loop, which does not report how it ended; OK and Cancel are told
            // apart after the box is closed.
            answer = in.clicked ? onClick(p, in.row, in.col) : onKey(p, in.key);
            return answer == kOpen;
        },
        [&] { draw(kit, p); });
    kit.close();
    if (answer != kTaken) return 0;
    value = p.value();
    return 1;
}

} // namespace vd::varprefs
