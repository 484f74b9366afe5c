// The screen's size as the platform gives it: the size option's text, the screen and
// the pointer limits taking a new size, and the kit's windows across it.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace vd {
namespace {

TEST(ScreenSizeText, ColumnsByRowsFrom80x25Up) {
    struct Case { const char* text; bool ok; int rows, cols; } cases[] = {
        {"80x25", true, 25, 80},   {"132x43", true, 43, 132}, {"9999x9999", true, 9999, 9999},
        {"79x25", false, 0, 0},    {"80x24", false, 0, 0},    {"80X25", false, 0, 0},
        {"x25", false, 0, 0},      {"80x", false, 0, 0},      {"+80x25", false, 0, 0},
        {"80x25x1", false, 0, 0},  {" 80x25", false, 0, 0},   {"00080x25", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        ScreenSize size{1, 1};
        EXPECT_EQ(parseScreenSize(c.text, size), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(size, (ScreenSize{c.rows, c.cols})) << c.text;
        else EXPECT_EQ(size, (ScreenSize{1, 1})) << c.text;
    }
}

TEST(ScreenResize, KeepsSharedCellsAndHoldsTheCursorInside) {
    Screen s;
    s.at(24, 79) = Cell{'z', 0x4E};
    s.resize({43, 132});
    EXPECT_EQ(s.at(24, 79), (Cell{'z', 0x4E}));
    EXPECT_EQ(s.at(42, 131), Cell{});
    EXPECT_EQ(s.rowText(42).size(), 132u);
    s.cursorRow = 42;
    s.cursorCol = 131;
    s.resize({25, 80});
    EXPECT_EQ(s.at(24, 79), (Cell{'z', 0x4E}));
    EXPECT_EQ(s.cursorRow, 24);
    EXPECT_EQ(s.cursorCol, 79);
}

TEST(ScreenResize, PointerLimitsThatSpannedTheScreenSpanTheNewOne) {
    HeadlessBackend hb;
    Machine m{hb};
    ASSERT_TRUE(m.mouseReset());
    hb.size = {43, 132};
    ASSERT_TRUE(m.applyScreenSize());
    EXPECT_FALSE(m.applyScreenSize());
    hb.move(1, 100, 200);
    m.pump(1);
    EXPECT_EQ(m.mouse().row, 42);
    EXPECT_EQ(m.mouse().col, 131);
    // Narrower limits stay, held inside a smaller screen; the pointer with them.
    m.limitPointer(5, 40, 10, 120);
    hb.size = {25, 80};
    ASSERT_TRUE(m.applyScreenSize());
    EXPECT_EQ(m.mouse().row, 24);
    EXPECT_EQ(m.mouse().col, 79);
    m.setPointer(0, 0);
    EXPECT_EQ(m.mouse().row, 5);
    EXPECT_EQ(m.mouse().col, 10);
}

TEST(KitScreenSize, WindowsKeepTheirPlacesAndPlaceKeepsTheStack) {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
    kit.fillScreen(0, 0, 24, 79, '.', 0x17);
    const WinHandle back = kit.open(2, 60, 10, 79, kBorderSingle, 0x1F, 0x1F);
    const WinHandle front = kit.open(5, 70, 8, 75, kBorderNone, 0x4E, 0x4E);
    ASSERT_NE(back, 0);
    ASSERT_NE(front, 0);
    kit.drawInto(back);
    kit.print(0, 0, 0x1F, "kept");
    kit.drawInto(0);

    hb.size = {43, 132};
    ASSERT_TRUE(m.applyScreenSize());
    kit.adoptScreenSize();
    EXPECT_EQ(m.screen.at(24, 79).ch, '.');
    EXPECT_EQ(m.screen.at(42, 131).ch, ' ');  // new base cells are blank
    EXPECT_EQ(m.screen.rowText(3, 61, 4), "kept");
    // The back window placed across the new area, not raised: the front one still covers it.
    ASSERT_EQ(kit.place(back, {2, 60, 20, 120}), 1);
    EXPECT_EQ(kit.active(), front);
    EXPECT_EQ(m.screen.at(6, 72).attr, 0x4E);
    EXPECT_EQ(m.screen.rowText(3, 61, 4), "kept");
    EXPECT_EQ(m.screen.at(20, 120).ch, 0xD9);
    Kit::Rect off{2, 60, 43, 120};
    EXPECT_EQ(kit.place(back, off), 0);
    EXPECT_EQ(kit.error, kKitBadCoords);
}

}  // namespace
}  // namespace vd
