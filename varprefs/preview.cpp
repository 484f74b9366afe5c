// A small desktop in the chosen colours: the menu bar with an open menu and the clock, a
// directory window with a selected file, a dialog, a desktop icon, a drive icon and the
// DEL icon, 20 columns by 17 rows.
#include "varprefs/form.h"

namespace vd::varprefs {

namespace {

constexpr int kWidth = 20, kHeight = 17;

uint8_t a(int16_t setting) { return static_cast<uint8_t>(setting); }
uint8_t a(int16_t fore, int16_t back) { return static_cast<uint8_t>(fore | back); }

} // namespace

void drawPreview(Kit& kit, const Settings& c, int top, int left) {
    auto at = [&](int r, int col, uint8_t attr, const std::string& text) { put(kit, top + r, left + col, attr, text); };
    auto box = [&](int r0, int c0, int r1, int c1, int border, uint8_t battr, uint8_t tattr) {
        drawBox(kit, {top + r0, left + c0, top + r1, left + c1}, border, battr, tattr);
    };

    // The bar, with the File menu open and the clock at its right end.
    at(0, 0, a(c.boxTextColor), std::string(kWidth, ' '));
    at(0, 0, a(c.boxTextColor), " Info ");
    at(0, 6, a(c.titleColor), " File ");
    if (c.showClock) at(0, 13, a(c.boxTextColor), "9:41 AM");
    for (int r = 1; r < kHeight; ++r) at(r, 0, a(c.desktopColor), std::string(kWidth, ' '));

    // A directory window on C:, its second file selected.
    const int16_t dir = c.defaultDirColor, file = c.defaultFileColor, back = c.defaultBackColor,
                  sel = c.defaultSelectColor;
    box(3, 8, 10, 19, kBorderDouble, a(dir, back), a(file, back));
    at(3, 16, a(dir, sel), "C:\\");
    at(4, 9, a(dir, back), "SUB       ");
    at(5, 9, a(file, back), "A.TXT     ");
    at(6, 9, a(file, sel), "B.TXT     ");
    at(7, 9, a(file, back), "C.TXT     ");
    at(10, 11, a(dir, back), "3 Files");

    // Icons: a file on the desktop, the C: drive, DEL.
    at(12, 11, a(c.desktopIconColor), " README  ");
    box(14, 9, 16, 14, kBorderSingle, a(c.driveIconColor), a(c.driveIconColor));
    at(15, 11, a(c.driveIconColor), "C:");
    const uint8_t del = a(c.delIconColor);
    at(14, 15, del, "\xD1\xD1\xD1\xD1\xD1");
    at(15, 15, del, "\xB3" "DEL" "\xB3");
    at(16, 15, del, "\xC0\xC1\xC1\xC1\xD9");

    // The open menu: the item under the pointer lit, one dimmed.
    box(1, 6, 4, 15, kBorderSingle, a(c.boxBorderColor), a(c.boxTextColor));
    at(2, 7, a(c.titleColor), " Open   ");
    at(3, 7, a(c.valueColor), " Format ");

    // A dialog with a label, a value and its button.
    box(8, 0, 13, 9, kBorderSingleHorzDoubleVert, a(c.dialogBorderColor), a(c.boxTextColor));
    at(8, 3, a(c.boxTextColor), "Info");
    at(9, 1, a(c.titleColor), "Files");
    at(9, 7, a(c.valueColor), " 3");
    box(10, 2, 12, 7, kBorderDoubleHorzSingleVert, a(c.dialogBorderColor), a(c.boxTextColor));
    at(11, 4, a(c.boxTextColor), "OK");
}

} // namespace vd::varprefs
