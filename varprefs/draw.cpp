// Drawing the form in the look of the shell's dialogs (their built-in colours, so that
// the form stays readable whatever colours are being chosen).
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

constexpr uint8_t kText = 0x71, kName = 0x70, kHeading = 0x74, kBar = 0x17, kTyped = 0x1E;
constexpr uint8_t kBorder = 0x7E, kError = 0x4F, kNote = 0x70;
constexpr int kHintLeft = 40;
constexpr int kLineWidth = 76;

// Also cuts: resize drops whatever lies past `width`, so a long text cannot run into the next
// column.
std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// One row of the form: the name takes 18 columns and the value the other 10. For a field whose
// left is 1, the name fills columns 1 to 18 and the value starts at 19.
void drawField(Kit& kit, const FormState& st, int d) {
    const FieldDef& f = field(d);
    const bool current = d == st.current;
    const int row = fieldRow(d), left = fieldLeft(d);
    const int64_t value = settingAt(st.values, f.setting);
    put(kit, row, left, current ? kBar : kName, padded(std::string(" ") + f.name, kValueOffset));
    const int at = left + kValueOffset;
    if (current && !st.typed.empty()) {
        // Digits being typed stand in for the stored value, with "_" as a cursor. The early return
        // also leaves out the colour sample, which would still show the old value.
        put(kit, row, at, kTyped, padded(st.typed + "_", kColumnWidth - kValueOffset));
        return;
    }
    put(kit, row, at, current ? kBar : kText, padded(valueText(f, value), kColumnWidth - kValueOffset));
    // The number takes three characters and a blank, so the sample starts at offset 4. It must
    // come after the padded value, whose blanks would otherwise cover it.
    if (f.kind == Kind::Colour) put(kit, row, at + 4, sampleAttr(f, st.values, value), " Ab ");
}

void drawButtons(Kit& kit) {
    for (int i = 0; i < kButtonCount; ++i) {
        const Button& b = button(i);
        drawBox(kit, {kButtonTop, b.left, kButtonTop + 2, b.right}, kBorderDoubleHorzSingleVert, kBorder, kText);
        const int width = b.right - b.left - 1;
        std::string label = b.label;
        // Centres the label between the box's sides. Save has its box at 2 to 11, so the width
        // inside is 8 and the four letters start at column 5.
        put(kit, kButtonTop + 1, b.left + 1 + (width - static_cast<int>(label.size())) / 2, kText, label);
    }
    put(kit, kButtonTop, kHintLeft, kNote, "Enter or F10 saves, Esc leaves");
    put(kit, kButtonTop + 1, kHintLeft, kNote, "Tab, arrows move; +/-, digits change");
    put(kit, kButtonTop + 2, kHintLeft, kNote, "Space toggles or opens the palette");
}

} // namespace

void put(Kit& kit, int row, int col, uint8_t attr, const std::string& text) {
    kit.print(row - 1, col - 1, attr, text);
}

void drawBox(Kit& kit, const Kit::Rect& box, int border, uint8_t borderAttr, uint8_t textAttr) {
    const int top = box.top, left = box.left, bottom = box.bottom, right = box.right;
    // Glyph order as used below: 0 top left, 1 horizontal, 2 top right, 3 vertical, 4 bottom left,
    // 5 bottom right. With a null table the edge cells become blanks in the text colour.
    const uint8_t* g = borderGlyphs(border);
    for (int row = top; row <= bottom; ++row) {
        const bool edge = row == top || row == bottom;
        for (int col = left; col <= right; ++col) {
            const bool side = col == left || col == right;
            uint8_t ch = ' ';
            if (g && edge) ch = col == left ? g[row == top ? 0 : 4] : col == right ? g[row == top ? 2 : 5] : g[1];
            else if (g && side) ch = g[3];
            kit.putChar(row - 1, col - 1, ch, g && (edge || side) ? borderAttr : textAttr);
        }
    }
}

// Joins the half a colour lacks by or-ing it in: foreground 0x0E over a default background of 0x10
// shows as 0x1E. A Part::Both value passes through, cut to its low byte.
uint8_t sampleAttr(const FieldDef& f, const Settings& cfg, int64_t value) {
    int64_t attr = value;
    if (f.part == Part::Fore) attr |= cfg.defaultBackColor;
    if (f.part == Part::Back) attr |= cfg.defaultFileColor;
    return static_cast<uint8_t>(attr);
}

void drawForm(Kit& kit, const FormState& st) {
    // Clearing first is what removes an old message, since the message row is drawn only when
    // there is text for it.
    kit.clear(kText);
    put(kit, 1, 2, kNote, st.fileLine.substr(0, kLineWidth));
    for (int g = 0; g < kGroupCount; ++g) {
        const int left = fieldLeft(group(g).first);
        put(kit, headingRow(g), left, kHeading, padded(std::string(" ") + group(g).title, kColumnWidth));
    }
    for (int d = 0; d < kFieldCount; ++d) drawField(kit, st, d);
    drawPreview(kit, st.values, kPreviewTop, kPreviewLeft);

    // The pointer's field wins over the current one. The test is >= 0 because 0 is a real field
    // and -1 means none.
    const int explained = st.hover >= 0 ? st.hover : st.current;
    put(kit, kHelpRow, 2, kText, padded(field(explained).help, kLineWidth));
    if (!st.message.empty())
        put(kit, kMessageRow, 2, st.messageIsError ? kError : kNote, st.message.substr(0, kLineWidth));
    drawButtons(kit);
}

} // namespace vd::varprefs
