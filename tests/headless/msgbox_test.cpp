// The problem box and the critical-error box.
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"

#include <sys/stat.h>

namespace vd::test {
namespace {

// Drives the modal boxes with input queued ahead of time, then judges them by the screen, the
// clock and the pointer after the call returns. Keys and clicks are scheduled at ticks counted
// from t before the blocking call starts, and a wait hook looks at the screen while the box is up.
// The first fixture calls the message box directly; the second reaches the critical-error box
// through DOS calls on a drive whose directory does not exist. A test that shows several boxes
// moves t past the current tick before queuing the next input.
class MsgBoxTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        t = hb.ticks() + 2;
    }
    // Shows the box and records the screen the first time the box is up.
    bool showBox(const std::string& msg) {
        // Queue the closing input before calling, because messageBox returns only once the box is
        // answered. The result is false if the title never appeared on row 10.
        bool seen = false;
        hb.onWait = [&](uint32_t, const Screen& screen) {
            if (!seen && screen.rowText(10, 0, 80).find("P R O B L E M") != std::string::npos) {
                boxScreen = screen;
                seen = true;
            }
        };
        messageBox(*shell, msg);
        // The hook holds references to this function's locals, so it must not outlive the call.
        hb.onWait = nullptr;
        return seen;
    }
    uint32_t t = 0;
    Screen boxScreen;
};

// The frame is the text plus six columns, with the text starting three columns in: 52 characters
// from left 9 put the right border at 9 + 52 + 5 = 66.
TEST_F(MsgBoxTest, GeometryFollowsTheTextLength) {
    struct { int len, left, right; } cases[] = {{52, 9, 66}, {71, 0, 76}};
    for (auto c : cases) {
        hb.key(t, 0x1C0D);
        ASSERT_TRUE(showBox(std::string(c.len, 'x')));
        EXPECT_EQ(boxScreen.at(8, c.left).ch, 0xD6) << c.len;
        EXPECT_EQ(boxScreen.at(16, c.right).ch, 0xBD) << c.len;
        EXPECT_EQ(boxScreen.at(8, c.left).attr, 0x4F);
        EXPECT_EQ(boxScreen.at(11, c.left + 3).ch, 'x');
        EXPECT_EQ(boxScreen.at(11, c.left + 3).attr, 0x4F);
        EXPECT_EQ(boxScreen.at(9, c.left + 2).attr, 0x4E);
        // The OK button is always at columns 36-41.
        EXPECT_EQ(boxScreen.at(13, 36).ch, 0xC9);
        EXPECT_EQ(boxScreen.at(15, 41).ch, 0xBC);
        EXPECT_EQ(boxScreen.rowText(14, 38, 2), "OK");
        t = hb.ticks() + 2;
    }
    // Closing restores the desktop beneath.
    EXPECT_EQ(attr(11, 40), 0x1F);
}

TEST_F(MsgBoxTest, ClosingKeys) {
    struct { uint16_t key; bool closes; } cases[] = {
        {0x184F, true}, {0x186F, true}, {0x1C0D, true}, {0x011B, false}, {0x2E63, false}};
    for (auto c : cases) {
        hb.key(t, c.key);
        // For a key that should be ignored, Enter 50 ticks later ends the box, so the tick on
        // return tells which key closed it.
        uint32_t closeKeyAt = t + 50;
        if (!c.closes) hb.key(closeKeyAt, 0x1C0D);
        showBox("test");
        if (c.closes)
            EXPECT_LT(hb.ticks(), closeKeyAt) << std::hex << c.key;
        else
            EXPECT_GE(hb.ticks(), closeKeyAt) << std::hex << c.key;
        t = hb.ticks() + 2;
    }
}

TEST_F(MsgBoxTest, OnlyAClickOnOkClosesAndOnlyAfterRelease) {
    hb.click(t, 11, 40);          // the message text
    hb.click(t + 10, 8, 30);      // the border
    hb.press(t + 20, 14, 38);     // OK, held
    hb.release(t + 60, 14, 38);
    showBox("Clicking the text does nothing");
    // The first two clicks must be ignored, and closing on the press would return at t + 20 with
    // the button still down.
    EXPECT_EQ(hb.ticks(), t + 60);
    EXPECT_EQ(m.mouse().buttons, 0);
}

TEST_F(MsgBoxTest, ThePointerShowsWhileTheBoxWaitsEvenWhenHidden) {
    m.hidePointer();  // as inside an operation that failed
    bool shown = false;
    hb.onWait = [&](uint32_t, const Screen&) { shown |= m.pointerShown(); };
    hb.key(t, 0x1C0D);
    messageBox(*shell, "x");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(m.pointerShown());  // the level is as it was
    // Balances the hidePointer above, since the box restored the hidden level.
    m.showPointer();
}

TEST_F(MsgBoxTest, AlwaysLeavesTheBoundaryHeld) {
    // The box must take the boundary itself here, not merely keep one already held.
    releaseBoundary(*shell);
    hb.key(t, 0x1C0D);
    showBox("x");
    EXPECT_TRUE(shell->core.boundaryHeld);
}

// The critical-error box on a drive whose mapped directory is missing.
class CriticalTest : public ShellTest {
protected:
    TempDir parent;
    std::string missing;
    void SetUp() override {
        ShellTest::SetUp();
        // The parent exists but the directory below it does not, so a test can create it with a
        // single mkdir.
        missing = parent.path + "/media";
        start({{'C', cdrive.path, false}, {'D', missing, false}});
        t = hb.ticks() + 2;
    }
    uint32_t t = 0;
};

TEST_F(CriticalTest, RetryAfterTheDirectoryAppearsContinuesTheCall) {
    std::string seen;
    hb.onWait = [&](uint32_t now, const Screen& screen) {
        if (seen.empty()) seen = screen.rowText(10, 21, 38) + "|" + screen.rowText(11, 21, 38);
        // The directory appears at t + 5, before the retry key at t + 10. Later waits repeat the
        // mkdir, which then fails without changing anything.
        if (now >= t + 5) ::mkdir(missing.c_str(), 0755);
    };
    hb.key(t + 10, 0x1352);
    EXPECT_EQ(dos->changeDir("D:\\"), 1);
    EXPECT_NE(seen.find("E R R O R"), std::string::npos);
    EXPECT_NE(seen.find("Check the drive or diskette"), std::string::npos);
    EXPECT_EQ(attr(11, 40), 0x1F);  // the box is gone
}

TEST_F(CriticalTest, CancelMakesTheCallFail) {
    struct { const char* how; uint16_t key; bool click; } cases[] = {
        {"key C", 0x2E43, false}, {"key c", 0x2E63, false}, {"click", 0, true}};
    for (auto c : cases) {
        if (c.click)
            hb.click(t, 14, 33);
        else
            hb.key(t, c.key);
        EXPECT_EQ(dos->changeDir("D:\\"), 0) << c.how;
        t = hb.ticks() + 2;
    }
}

TEST_F(CriticalTest, AFailedOpenLeavesThePointerShown) {
    bool shownInBox = false;
    hb.onWait = [&](uint32_t, const Screen& screen) {
        if (screen.rowText(10, 21, 38).find("E R R O R") != std::string::npos) shownInBox |= m.pointerShown();
    };
    hb.key(t, 0x2E63);       // Cancel
    // Cancelling the first box leads to a second, ordinary one, which needs its own key or the
    // open would not return.
    hb.key(t + 5, 0x1C0D);   // "Could not locate requested drive"
    EXPECT_EQ(openDirWindow(*shell, 'D'), 0);
    EXPECT_TRUE(shownInBox);
    EXPECT_TRUE(m.pointerShown());
}

TEST_F(CriticalTest, RKeyDecidesOverThePointerOnCancel) {
    int calls = 0;
    hb.onWait = [&](uint32_t, const Screen& screen) {
        if (screen.rowText(10, 21, 38).find("E R R O R") != std::string::npos) ++calls;
    };
    hb.move(t, 14, 33);
    hb.key(t + 1, 0x1372);                         // r: retry, the drive is still missing
    // Key and button arrive in the same tick. Had the button won, the call would have failed well
    // before t + 10; the later finish shows a second box waited for its own answer.
    hb.mouseReport(t + 1, 14, 33, kLeftButton);     // while the button rests on Cancel
    hb.release(t + 5, 14, 33);
    hb.key(t + 10, 0x2E43);                        // the second box: Cancel
    EXPECT_EQ(dos->changeDir("D:\\"), 0);
    EXPECT_GT(hb.ticks(), t + 9);  // it took the retry, then the second answer
}

}  // namespace
}  // namespace vd::test
