// Selecting and dropping in the long-name view: a click anywhere on a row picks its
// entry, and a drop copies the selection under its host names, as in the 8.3 view.
#include "headless/copy_fixture.h"

namespace vd::test {
namespace {

class LongViewDropTest : public TwoDriveCopyTest {};

TEST_F(LongViewDropTest, ARowPicksItsEntryAndADropCopiesIt) {
    put("src/A long name to copy.txt", "data");
    put("src/another.txt", "x");
    std::filesystem::create_directories(path("dst"));
    auto [src, dst] = sideBySide();
    ASSERT_FALSE(HasFailure());
    keyDispatch(*shell, keys::AltL);
    ASSERT_TRUE(win(src).longNames);
    const int k = entry(src, "ALONGN~1.TXT");
    ASSERT_EQ(hostNameOf(win(src), win(src).entries[static_cast<size_t>(k)]), "A long name to copy.txt");
    // Past the width of an 8.3 entry's column.
    const int row = win(src).top + 1 + k, col = win(src).left + 20;
    uint32_t t = hb.ticks() + 5;
    hb.click(t, row, col);
    run();
    EXPECT_EQ(win(src).selectedCount, 1);
    EXPECT_TRUE(win(src).entries[static_cast<size_t>(k)].selected);
    EXPECT_EQ(m.screen.rowText(win(src).top + win(src).height + 1, win(src).left + 1, 21), "1 Selected in 4 bytes");
    t = hb.ticks() + 5;
    hb.press(t, row, col);
    hb.mouseReport(t + 5, 9, 55, kLeftButton);
    hb.release(t + 6, 9, 55);
    run();
    EXPECT_EQ(messages("confirm"), std::vector<std::string>{"About to COPY"});
    EXPECT_EQ(slurp("dst/A long name to copy.txt"), "data");
    EXPECT_EQ(slurp("src/A long name to copy.txt"), "data");
    EXPECT_FALSE(exists("dst/another.txt"));
}

} // namespace
} // namespace vd::test
