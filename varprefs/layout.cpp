// Where the groups, fields and buttons of the form lie: three groups down the left
// column, four down the right one, the preview beside them, the buttons at the bottom.
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

constexpr int kFirstRightGroup = 3;
constexpr int kLeftColumn = 1, kRightColumn = 30;

const Button kButtons[kButtonCount] = {
    {"Save", 2, 11, 0x1F73},      // s
    {"Cancel", 14, 23, 0x2E63},   // c
    {"Defaults", 26, 37, 0x2064}, // d
};

struct Place {
    int row = 0, left = 0;
};

// Each group's heading, then its fields, one per row.
struct Layout {
    Place headings[kGroupCount];
    Place fields[kFieldCount];
    Layout() {
        int rows[2] = {kFirstFieldRow, kFirstFieldRow};
        for (int g = 0; g < kGroupCount; ++g) {
            const int column = g < kFirstRightGroup ? 0 : 1;
            const int left = column == 0 ? kLeftColumn : kRightColumn;
            headings[g] = {rows[column]++, left};
            for (int k = 0; k < group(g).count; ++k) fields[group(g).first + k] = {rows[column]++, left};
        }
    }
};

const Layout& layout() {
    static const Layout kLayout;
    return kLayout;
}

} // namespace

int fieldRow(int display) { return layout().fields[display].row; }
int fieldLeft(int display) { return layout().fields[display].left; }
int headingRow(int g) { return layout().headings[g].row; }
const Button& button(int i) { return kButtons[i]; }

Hit hitTest(int row, int col) {
    for (int d = 0; d < kFieldCount; ++d) {
        const int left = fieldLeft(d);
        if (row != fieldRow(d) || col < left || col >= left + kColumnWidth) continue;
        return {col >= left + kValueOffset ? Hit::Value : Hit::Field, d};
    }
    for (int i = 0; i < kButtonCount; ++i)
        if (row >= kButtonTop && row <= kButtonTop + 2 && col >= kButtons[i].left && col <= kButtons[i].right)
            return {Hit::ButtonHit, i};
    return {};
}

} // namespace vd::varprefs
