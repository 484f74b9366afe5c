// The desktop at the screen's size: what start-up draws, zoom, centred boxes and moves
// at a table of sizes; a resize while running and a desktop file from a larger screen.
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"

namespace vd::test {
namespace {

constexpr uint8_t kBarAttr = 0x71, kDesktopAttr = 0x1F;
// A directory window's top-left corner is its close box, its bottom-right its size box.
constexpr uint8_t kCloseBox = 0xED, kSizeBox = 0xDA;

class SizedShellTest : public ShellTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    int rows() const { return GetParam().rows; }
    int cols() const { return GetParam().cols; }
    void SetUp() override {
        ShellTest::SetUp();
        hb.size = GetParam();
        start();
        mainLoopPass(*shell);
        t = hb.ticks() + 2;
    }
    uint32_t t = 0;
};

TEST_P(SizedShellTest, StartUpFillsTheScreen) {
    ASSERT_EQ(m.screen.rows(), rows());
    ASSERT_EQ(m.screen.cols(), cols());
    // The menu bar across the width, the clock in its last 8 columns.
    for (int c = 0; c < cols(); ++c) ASSERT_EQ(attr(0, c), kBarAttr) << c;
    EXPECT_EQ(text(0, 3, 6), " Info ");
    std::string clock = clockTextFor(hb.ticks());
    clock.resize(8, ' ');
    EXPECT_EQ(text(0, cols() - 8, 8), clock);
    // The background to the last cell; the icons on the last three rows.
    EXPECT_EQ(attr(rows() - 4, cols() - 1), kDesktopAttr);
    EXPECT_EQ(attr(rows() - 1, cols() - 1), kDesktopAttr);
    EXPECT_EQ(text(rows() - 2, 7, 2), "C:");
    EXPECT_EQ(text(rows() - 2, 61, 5), "\xB3" "DEL" "\xB3");
    EXPECT_EQ(shell->desk.delIcon.row, rows() - 3);
    // The pointer reaches the far corner.
    hb.move(t, rows() + 5, cols() + 5);
    run();
    EXPECT_EQ(m.mouse().row, rows() - 1);
    EXPECT_EQ(m.mouse().col, cols() - 1);
}

TEST_P(SizedShellTest, ZoomFillsTheScreenAndAMoveReachesTheFarCorner) {
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    DirWindow& w = *shell->desk.dirWindows[0];
    // Dragged by its title towards the far corner, it stops at the screen's edges.
    hb.press(t, w.top, w.left + 10);
    hb.move(t + 5, rows() - 1, cols() - 1);
    hb.release(t + 6, rows() - 1, cols() - 1);
    run();
    EXPECT_EQ(w.left + w.width + 1, cols() - 1);
    EXPECT_EQ(w.top + w.height + 1, rows() - 1);
    EXPECT_EQ(cell(rows() - 1, cols() - 1).ch, kSizeBox);

    zoomWindow(*shell, 0);
    EXPECT_EQ(cell(1, 0).ch, kCloseBox);
    EXPECT_EQ(cell(rows() - 1, cols() - 1).ch, kSizeBox);
    EXPECT_EQ(w.width, cols() - 2);
    EXPECT_EQ(w.height, rows() - 3);
}

TEST_P(SizedShellTest, AMessageBoxIsCentred) {
    const std::string msg(40, 'x');
    Screen box;
    hb.key(t, keys::Enter);
    keepingFirstScreen(box, [&] {
        messageBox(*shell, msg);
        return 0;
    });
    // At 80x25 the box spans columns 15-60 and rows 8-16, the OK button 36-41.
    const int dy = (rows() - 25) / 2, dx = (cols() - 80) / 2;
    EXPECT_EQ(box.at(8 + dy, 15 + dx).ch, 0xD6);
    EXPECT_EQ(box.at(16 + dy, 60 + dx).ch, 0xBD);
    EXPECT_EQ(box.rowText(10 + dy, 31 + dx, 13), "P R O B L E M");
    EXPECT_EQ(box.rowText(14 + dy, 38 + dx, 2), "OK");
    // Its margins differ as at 80x25 (15 and 19 columns), give or take the odd column.
    const int right = cols() - 1 - (60 + dx), left = 15 + dx;
    EXPECT_LE(std::abs(right - left - 4), 1);
}

TEST_P(SizedShellTest, AResizeRefillsTheScreenAndTheZoomedWindow) {
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    zoomWindow(*shell, 0);
    // Each size goes to 132x43 (or back to 80x25 from there) and the icons follow.
    const ScreenSize next = GetParam() == ScreenSize{43, 132} ? ScreenSize{25, 80} : ScreenSize{43, 132};
    hb.resize(t, next.rows, next.cols);
    hb.move(t + 2, 3, 3);
    run();
    ASSERT_EQ(m.screen.size(), next);
    const DirWindow& w = *shell->desk.dirWindows[0];
    EXPECT_EQ(w.width, next.cols - 2);
    EXPECT_EQ(w.height, next.rows - 3);
    EXPECT_EQ(cell(next.rows - 1, next.cols - 1).ch, kSizeBox);
    for (int c = 0; c < next.cols; ++c) ASSERT_EQ(attr(0, c), kBarAttr) << c;
    EXPECT_EQ(shell->desk.driveIcons[0]->top, next.rows - 3);
    EXPECT_EQ(shell->desk.delIcon.row, next.rows - 3);
    // Unzoomed, the window is back where it was, and the icons show beneath it.
    zoomWindow(*shell, 0);
    EXPECT_EQ(text(next.rows - 2, 61, 5), "\xB3" "DEL" "\xB3");
    EXPECT_EQ(text(next.rows - 2, 7, 2), "C:");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizedShellTest,
                         ::testing::Values(ScreenSize{25, 80}, ScreenSize{26, 81}, ScreenSize{43, 132},
                                           ScreenSize{60, 200}),
                         [](const auto& size) {
                             return std::to_string(size.param.cols) + "x" + std::to_string(size.param.rows);
                         });

// A desktop saved at 132x43: the DEL icon and a drive icon on the last rows, a desktop
// icon far right and one on the last row, a window that fits 80x25, one in the far
// corner and one larger than 80x25.
const std::string kLarge =
    "61 40 "
    "1 5 40 67 "
    "2 110 10 FAR\nA.TXT\nC:\\*.*\n0 20 41 LOW\nB.TXT\nC:\\*.*\n0 "
    "0 "
    "3 6 5 12 27 1 1 0 C:\\*.*\n100 30 10 27 1 1 0 C:\\*.*\n2 2 35 120 1 1 0 C:\\*.*\n"
    "-1 -1 0 \nSCREEN 132x43\n";

class LargeDesktopTest : public ShellTest {
protected:
    // The directory windows by their place in the kit's stack, bottom first.
    std::vector<size_t> windowStack() const {
        std::vector<size_t> order;
        for (int i = 0; i < kit.windowCount(); ++i)
            for (size_t w = 0; w < shell->desk.dirWindows.size(); ++w)
                if (shell->desk.dirWindows[w]->handle == kit.stackedAt(i)) order.push_back(w);
        return order;
    }
    void expectFittedTo80x25() {
        ASSERT_EQ(m.screen.size(), (ScreenSize{25, 80}));
        const Desktop& d = shell->desk;
        EXPECT_EQ(d.delIcon.row, 22);
        EXPECT_EQ(d.delIcon.col, 61);
        ASSERT_EQ(d.driveIcons.size(), 1u);
        EXPECT_EQ(d.driveIcons[0]->top, 22);
        ASSERT_EQ(d.desktopIcons.size(), 2u);
        EXPECT_EQ(d.desktopIcons[0]->top, 10);
        EXPECT_EQ(d.desktopIcons[0]->left, 66);
        EXPECT_EQ(d.desktopIcons[1]->top, 23);
        EXPECT_EQ(d.desktopIcons[1]->left, 20);
        ASSERT_EQ(d.dirWindows.size(), 3u);
        struct { int top, left, height, width; } want[] = {{5, 6, 12, 27}, {13, 51, 10, 27}, {1, 0, 22, 78}};
        for (size_t i = 0; i < 3; ++i) {
            const DirWindow& w = *d.dirWindows[i];
            EXPECT_EQ(w.top, want[i].top) << i;
            EXPECT_EQ(w.left, want[i].left) << i;
            EXPECT_EQ(w.height, want[i].height) << i;
            EXPECT_EQ(w.width, want[i].width) << i;
            Kit::Rect r;
            ASSERT_EQ(kit.rectOf(w.handle, r), 1);
            EXPECT_EQ(r.top, w.top) << i;
            EXPECT_EQ(r.right, w.left + w.width + 1) << i;
        }
        // The large window, in front, shows its frame along the screen's edges.
        EXPECT_EQ(cell(1, 0).ch, kCloseBox);
        EXPECT_EQ(cell(24, 79).ch, kSizeBox);
    }
};

TEST_F(LargeDesktopTest, LoadedAt80x25EverythingMovesInside) {
    data.write("VARDECK.DSK", kLarge);
    answerProblemBoxes();
    start();
    mainLoopPass(*shell);
    EXPECT_TRUE(problems.empty());
    expectFittedTo80x25();
}

// Only a note on the file's last line tells a larger screen's positions from damage:
// without it the DEL icon on row 40 is off the 80x25 screen, and the file's head is
// damage as in any damaged file: nothing of it loads.
struct NoteCase {
    const char* name;
    std::string tail;  // after the items
    size_t windows;
};
const std::string kItems = kLarge.substr(0, kLarge.find("\nSCREEN"));

class ScreenNoteTest : public ShellTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(ScreenNoteTest, LoadsAsTheNoteSays) {
    data.write("VARDECK.DSK", kItems + GetParam().tail);
    answerProblemBoxes();
    start();
    EXPECT_EQ(shell->desk.dirWindows.size(), GetParam().windows);
    EXPECT_TRUE(problems.empty());
}

INSTANTIATE_TEST_SUITE_P(Notes, ScreenNoteTest,
                         ::testing::Values(NoteCase{"atTheEnd", "\nSCREEN 132x43\n", 3}, NoteCase{"none", "", 0},
                                           NoteCase{"withoutLineEnd", "\nSCREEN 132x43", 0},
                                           NoteCase{"notTheLastLine", "\nSCREEN 132x43\n0 \n", 0},
                                           NoteCase{"tooSmall", "\nSCREEN 70x20\n", 0}),
                         [](const auto& note) { return std::string(note.param.name); });

TEST_F(LargeDesktopTest, AResizeTo80x25MovesThenShrinks) {
    data.write("VARDECK.DSK", kLarge);
    hb.size = {43, 132};
    answerProblemBoxes();
    start();
    mainLoopPass(*shell);
    ASSERT_EQ(shell->desk.dirWindows.size(), 3u);
    EXPECT_EQ(shell->desk.dirWindows[1]->left, 100);  // as saved
    const std::vector<size_t> stack = windowStack();
    const WinHandle active = kit.active();
    hb.resize(hb.ticks() + 2, 25, 80);
    hb.move(hb.ticks() + 4, 3, 3);
    run();
    EXPECT_TRUE(problems.empty());
    expectFittedTo80x25();
    // The window laid out anew keeps its place in the stack; the active object stays.
    EXPECT_EQ(windowStack(), stack);
    EXPECT_EQ(kit.active(), active);
}

TEST_F(LargeDesktopTest, SavedAgainTheFileKeepsItsPositionsAndSize) {
    data.write("VARDECK.DSK", kLarge);
    hb.size = {43, 132};
    answerProblemBoxes();
    start();
    ASSERT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);
    std::ifstream in(data.path + "/VARDECK.TMP");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("100 30 10 27 1 1 0 C:\\*.*\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 15), "\nSCREEN 132x43\n");
}

TEST_F(LargeDesktopTest, AResizeWhileABoxIsOpenWaitsForTheBox) {
    hb.size = {43, 132};
    start();
    const uint32_t t = hb.ticks() + 2;
    hb.resize(t, 25, 80);
    hb.key(t + 5, keys::Enter);
    int sizeWhileOpen = 0;
    hb.onWait = [&](uint32_t now, const Screen& screen) {
        if (now >= t + 1 && now < t + 5) sizeWhileOpen = screen.cols();
    };
    messageBox(*shell, "A box open across the resize");
    hb.onWait = nullptr;
    EXPECT_EQ(sizeWhileOpen, 132);
    mainLoopPass(*shell);
    ASSERT_EQ(m.screen.size(), (ScreenSize{25, 80}));
    EXPECT_EQ(attr(12, 40), kDesktopAttr);
    EXPECT_EQ(text(23, 61, 5), "\xB3" "DEL" "\xB3");
}

}  // namespace
}  // namespace vd::test
