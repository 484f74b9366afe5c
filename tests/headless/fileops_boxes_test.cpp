// The boxes copy, move and delete share: the confirmation with its keys and buttons,
// and the progress box with its counts.
#include "support/shell_fixture.h"

#include "shell/fileops/fileops.h"

namespace vd::test {
namespace {

// Checks the confirmation and progress boxes cell by cell, through scripted input and the screens
// it leads to. The confirmation waits for an answer, so its keys and clicks are queued at future
// ticks before confirm() is called, and its look is judged from the screen kept in boxScreen,
// since the box is closed again by then. The progress box returns with its window open, so those
// tests read the live screen and close the window themselves. The tick t is shared by the tests
// that script input and moves forward after each answered box.
class BoxesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        // Two ticks ahead of now, so scripted events still lie in the future when the box starts
        // to wait.
        t = hb.ticks() + 2;
    }
    // Runs the confirmation and keeps the screen of its first wait.
    int confirm(const std::string& verb = "DELETE", int files = 3, int dirs = 1) {
        return keepingFirstScreen(boxScreen, [&] { return confirmBox(*shell, verb, files, dirs); });
    }
    uint32_t t = 0;
    Screen boxScreen;
};

TEST_F(BoxesTest, ConfirmationCells) {
    Screen before = m.screen;
    int windows = kit.windowCount();
    hb.key(t, 0x1C0D);
    ASSERT_EQ(confirm(), 1);
    const Screen& b = boxScreen;
    // Rows 8-16, columns 27-50, single horizontal and double vertical lines.
    EXPECT_EQ(b.at(8, 27).ch, 0xD6);
    EXPECT_EQ(b.at(8, 50).ch, 0xB7);
    EXPECT_EQ(b.at(16, 27).ch, 0xD3);
    EXPECT_EQ(b.at(16, 50).ch, 0xBD);
    EXPECT_EQ(b.at(12, 27).ch, 0xBA);
    EXPECT_EQ(b.at(8, 48).ch, 0xC4);
    EXPECT_EQ(b.at(8, 27).attr, 0x74);
    EXPECT_EQ(b.at(9, 28).attr, 0x71);
    // The title centred in the title colour.
    EXPECT_EQ(b.rowText(8, 31, 15), "About to DELETE");
    // Box columns 27-50 leave 22 inside; 15 letters leave 7 over, 3 of them on the left, so the
    // title starts at 28 + 3 = 31.
    EXPECT_EQ(b.at(8, 31).attr, 0x17);
    EXPECT_EQ(b.at(8, 30).ch, 0xC4);
    // The counts right-aligned in three places.
    EXPECT_EQ(b.rowText(10, 28, 22), "    3 Files           ");
    EXPECT_EQ(b.rowText(11, 28, 22), "    1 Directories     ");
    // Column 32 holds the last digit: two blanks from column 28, then the three places 30-32.
    EXPECT_EQ(b.at(10, 32).attr, 0x71);
    EXPECT_EQ(b.at(11, 32).attr, 0x71);
    // Buttons: double horizontal and single vertical lines, texts centred.
    struct { int left, right; const char* label; int labelCol; } buttons[] = {
        {29, 37, "OK", 32}, {39, 48, "Cancel", 41}};
    // OK has 7 columns inside its frame, so its 2 letters start at 30 + 2 = 32; Cancel has 8 for 6
    // letters and starts at 40 + 1 = 41.
    for (auto& k : buttons) {
        EXPECT_EQ(b.at(13, k.left).ch, 0xD5) << k.label;
        EXPECT_EQ(b.at(13, k.right).ch, 0xB8) << k.label;
        EXPECT_EQ(b.at(15, k.left).ch, 0xD4) << k.label;
        EXPECT_EQ(b.at(15, k.right).ch, 0xBE) << k.label;
        EXPECT_EQ(b.at(14, k.left).ch, 0xB3) << k.label;
        EXPECT_EQ(b.at(13, k.left).attr, 0x7E) << k.label;
        EXPECT_EQ(b.rowText(14, k.labelCol, static_cast<int>(strlen(k.label))), k.label);
        EXPECT_EQ(b.at(14, k.labelCol).attr, 0x71) << k.label;
    }
    EXPECT_EQ(b.at(14, 38).ch, ' ');  // the box between the buttons
    // Closed, the screen beneath is back.
    for (int r = 8; r <= 16; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    EXPECT_EQ(kit.windowCount(), windows);
}

TEST_F(BoxesTest, TitleFollowsTheOperation) {
    for (const char* verb : {"COPY", "MOVE"}) {
        hb.key(t, 0x1C0D);
        confirm(verb, 12, 0);
        std::string title = std::string("About to ") + verb;
        EXPECT_NE(boxScreen.rowText(8, 28, 22).find(title), std::string::npos) << verb;
        EXPECT_EQ(boxScreen.rowText(10, 28, 11), "   12 Files");
        EXPECT_EQ(boxScreen.rowText(11, 28, 17), "    0 Directories");
        // The box has used up ticks, so the next key is scheduled from the present time.
        t = hb.ticks() + 2;
    }
}

TEST_F(BoxesTest, KeysChooseTheirButtonEscDoesNothing) {
    // An answer of -1 marks a key the box must ignore; it is not a value confirmBox returns.
    struct { uint16_t key; int answer; } cases[] = {
        {0x184F, 1}, {0x186F, 1}, {0x1C0D, 1}, {0x2E43, 0}, {0x2E63, 0},
        {0x011B, -1}, {0x1F73, -1}, {0x3920, -1}};
    for (auto c : cases) {
        hb.key(t, c.key);
        uint32_t late = t + 50;
        if (c.answer < 0) hb.key(late, 0x2E63);  // then Cancel, to end the box
        int got = confirm();
        if (c.answer < 0) {
            EXPECT_EQ(got, 0) << std::hex << c.key;
            // The result 0 alone would also fit a key taken as Cancel; reaching the later tick
            // shows that the box was still waiting.
            EXPECT_GE(hb.ticks(), late) << std::hex << c.key;
        } else {
            EXPECT_EQ(got, c.answer) << std::hex << c.key;
            EXPECT_LT(hb.ticks(), late) << std::hex << c.key;
        }
        t = hb.ticks() + 2;
    }
}

TEST_F(BoxesTest, ClicksOnTheButtonsOnlyOnceReleased) {
    // The second and fourth points are frame corners, OK's top right and Cancel's bottom left, so
    // the frame counts as part of the button.
    struct { int row, col; int answer; } cases[] = {
        {14, 30, 1}, {13, 37, 1}, {14, 44, 0}, {15, 39, 0}};
    for (auto c : cases) {
        hb.click(t, 11, 35);     // the box itself does nothing
        hb.click(t + 5, 8, 27);
        hb.press(t + 10, c.row, c.col);
        hb.release(t + 40, c.row, c.col);
        EXPECT_EQ(confirm(), c.answer) << c.row << "," << c.col;
        // The press comes at t + 10, so ending at exactly t + 40 shows that the release gives the
        // answer and that the two earlier clicks gave none.
        EXPECT_EQ(hb.ticks(), t + 40) << c.row << "," << c.col;
        EXPECT_EQ(m.mouse().buttons, 0);
        t = hb.ticks() + 2;
    }
}

TEST_F(BoxesTest, AKeyBeatsThePointerRestingOnTheOtherButton) {
    // Column 44 lies on Cancel and 32 on OK, each paired with the other button's letter.
    struct { int col; uint16_t key; int answer; } cases[] = {{44, 0x186F, 1}, {32, 0x2E63, 0}};
    for (auto c : cases) {
        hb.move(t, 14, c.col);
        hb.key(t + 1, c.key);
        EXPECT_EQ(confirm(), c.answer) << std::hex << c.key;
        t = hb.ticks() + 2;
    }
    // A right press on OK is not a choice.
    hb.press(t, 14, 32, kRightButton);
    hb.release(t + 2, 14, 32);
    hb.key(t + 20, 0x2E43);
    // Had the right press counted as OK, the result would be 1 instead of the 0 from the later C.
    EXPECT_EQ(confirm(), 0);
}

TEST_F(BoxesTest, ProgressBoxCellsAndCounts) {
    int before = kit.windowCount();
    uint64_t frames = hb.frames;
    progressBox(*shell, "DELETING...", 7, 120);
    EXPECT_EQ(hb.frames, frames + 1);  // on the terminal before the work begins
    EXPECT_EQ(kit.windowCount(), before + 1);
    // Rows 10-14, columns 27-53, double line.
    EXPECT_EQ(cell(10, 27).ch, 0xC9);
    EXPECT_EQ(cell(10, 53).ch, 0xBB);
    EXPECT_EQ(cell(14, 27).ch, 0xC8);
    EXPECT_EQ(cell(14, 53).ch, 0xBC);
    EXPECT_EQ(cell(10, 27).attr, 0x74);
    // 25 columns inside less 11 letters leaves 14, 7 on each side: 28 + 7 = 35.
    EXPECT_EQ(text(10, 35, 11), "DELETING...");
    EXPECT_EQ(attr(10, 35), 0x17);
    EXPECT_EQ(cell(10, 34).ch, 0xCD);
    EXPECT_EQ(text(11, 28, 25), " Files to go:          7 ");
    EXPECT_EQ(text(12, 28, 25), std::string(25, ' '));
    EXPECT_EQ(text(13, 28, 25), " Directories to go:  120 ");
    EXPECT_EQ(attr(11, 29), 0x71);
    EXPECT_EQ(attr(13, 51), 0x71);
    EXPECT_EQ(attr(12, 40), 0x71);

    // Each update is presented as it is printed, the pointer as it was.
    std::vector<std::string> shown;
    // Columns 49-51 hold the three-place counts, sampled at each present and not just after the
    // last update.
    hb.onPresent = [&](uint32_t, const Screen& sc) { shown.push_back(sc.rowText(11, 49, 3) + "/" + sc.rowText(13, 49, 3)); };
    bool pointer = m.pointerShown();
    updateProgress(*shell, 6, 120);
    // From 120 to 99 the count loses a digit, so the old leading 1 must be blanked.
    updateProgress(*shell, 6, 99);
    updateProgress(*shell, 0, 0);
    // The hook refers to the local list, so it is removed before that list goes out of scope.
    hb.onPresent = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"  6/120", "  6/ 99", "  0/  0"}));
    EXPECT_EQ(m.pointerShown(), pointer);
    // One frame for opening the box and one for each of the three updates.
    EXPECT_EQ(hb.frames, frames + 4);
    kit.close();
    EXPECT_EQ(kit.windowCount(), before);
}

TEST_F(BoxesTest, ProgressTitleFollowsTheOperation) {
    // Ten letters leave 15 columns, 7 on the left, giving 35; nine leave 16, 8 on the left, giving
    // 36.
    struct { const char* verb; int col; } cases[] = {{"COPYING...", 35}, {"MOVING...", 36}};
    for (auto c : cases) {
        progressBox(*shell, c.verb, 1, 0);
        EXPECT_EQ(text(10, c.col, static_cast<int>(strlen(c.verb))), c.verb);
        kit.close();
    }
}

}  // namespace
}  // namespace vd::test
