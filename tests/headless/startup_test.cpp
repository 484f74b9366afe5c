// Start-up screen, the idle routine (clock and blanker), and the main loop's rules.
#include "support/fork_run.h"
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/persist/persist.h"

namespace vd::test {
namespace {

class StartupTest : public ShellTest {};

TEST_F(StartupTest, DesktopMenuBarClockAndIcons) {
    TempDir ddrive;
    start({{'A', "", true}, {'C', cdrive.path, false}, {'D', ddrive.path, false}});

    // The desktop background on rows 1-24 where no icon lies.
    for (int row : {1, 12, 21, 24})
        for (int col : {0, 40, 79}) EXPECT_EQ(attr(row, col), 0x1F) << row << "," << col;
    // The titles on row 0, the rest of the bar in the box text colour.
    struct { int col; const char* title; } titles[] = {
        {3, " Info "}, {9, " File "}, {15, " View "}, {21, " Sort "}, {27, " Options "}};
    for (auto& t : titles) EXPECT_EQ(text(0, t.col, static_cast<int>(strlen(t.title))), t.title);
    for (int col = 0; col < 72; ++col) EXPECT_EQ(attr(0, col), 0x71) << col;
    // The clock appears at the first idle pass, padded to eight characters.
    mainLoopPass(*shell);
    EXPECT_EQ(text(0, 72, 8), "12:00 AM");

    // One floppy, C: and D: at columns 5-10, 14-19 and 23-28 of rows 22-24.
    struct { int left; const char* label; } icons[] = {{5, "A:"}, {14, "C:"}, {23, "D:"}};
    for (auto& ic : icons) {
        EXPECT_EQ(cell(22, ic.left).ch, 0xDA);
        EXPECT_EQ(cell(24, ic.left + 5).ch, 0xD9);
        EXPECT_EQ(text(23, ic.left + 2, 2), ic.label);
        EXPECT_EQ(attr(23, ic.left + 2), 0x4F);
    }
    // The DEL icon is active: its glyphs in the reversed attribute.
    EXPECT_EQ(text(22, 61, 5), "\xD1\xD1\xD1\xD1\xD1");
    EXPECT_EQ(text(23, 61, 5), "\xB3" "DEL" "\xB3");
    EXPECT_EQ(text(24, 61, 5), "\xC0\xC1\xC1\xC1\xD9");
    for (int r = 22; r <= 24; ++r) EXPECT_EQ(attr(r, 63), 0x71);
    EXPECT_EQ(shell->desk.delIcon.highlight, 1);
    EXPECT_EQ(block->restarted, 1);
    EXPECT_EQ(block->startDrive, 2);
    EXPECT_STREQ(block->startPath, "\\");
}

TEST(ClockText, TwelveHourFormat) {
    auto at = [](int h, int m) { return static_cast<uint32_t>((h * 3600 + m * 60) * kTicksPerSecond) + 1; };
    EXPECT_EQ(clockTextFor(at(0, 5)), "12:05 AM");
    EXPECT_EQ(clockTextFor(at(13, 30)), "1:30 PM");
    EXPECT_EQ(clockTextFor(at(12, 0)), "12:00 PM");
    EXPECT_EQ(clockTextFor(at(23, 59)), "11:59 PM");
}

TEST_F(StartupTest, ClockIsPaddedToEightInTheBarColour) {
    hb.setTicks(static_cast<uint32_t>((13 * 3600 + 30 * 60) * kTicksPerSecond) + 1);
    start();
    mainLoopPass(*shell);
    EXPECT_EQ(text(0, 72, 8), "1:30 PM ");
    for (int col = 72; col < 80; ++col) EXPECT_EQ(attr(0, col), 0x71) << col;
}

TEST_F(StartupTest, NoClockWhenSwitchedOff) {
    data.write("VARDECK.CFG", "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 5 0 0\n");
    start();
    mainLoopPass(*shell);
    EXPECT_EQ(text(0, 72, 8), std::string(8, ' '));
}

// Blanking: exactly blankMinutes x 1092 ticks after the last mouse activity.
class BlankTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        data.write("VARDECK.CFG", "3 3 2 1 31 116 113 126 23 120 15 1 48 64 79 116 1 1 1 1\n");
        start();
        hb.onWait = [this](uint32_t now, const Screen& screen) {
            if (screen.at(12, 40).attr == 0 && blankedAt == 0) blankedAt = now;
        };
    }
    uint32_t blankedAt = 0;
};

TEST_F(BlankTest, BlanksAfterOneMinuteEvenWhileTyping) {
    uint32_t t0 = hb.ticks();
    hb.key(t0 + 500, 0x2E63);  // typing does not hold the blanker off
    hb.key(t0 + 1000, 0x2E63);
    hb.move(t0 + 1200, 5, 5);  // wakes the screen
    run();
    EXPECT_EQ(blankedAt, t0 + 1092);
    EXPECT_EQ(attr(12, 40), 0x1F);  // the desktop is back
}

TEST_F(BlankTest, KeyThatWakesIsSwallowed) {
    uint32_t t0 = hb.ticks();
    hb.key(t0 + 1100, 0x2D00);  // Alt-X would end the shell if it were dispatched
    run();
    EXPECT_NE(blankedAt, 0u);
    EXPECT_EQ(block->quit, 0);
    EXPECT_EQ(attr(12, 40), 0x1F);
}

TEST_F(BlankTest, PressThatWakesIsHandled) {
    uint32_t t0 = hb.ticks();
    hb.press(t0 + 1100, 23, 7);  // on the C: icon, held while the screen comes back
    hb.release(t0 + 1110, 23, 7);
    run();
    EXPECT_NE(blankedAt, 0u);
    EXPECT_EQ(kit.active(), shell->desk.driveIcons[0]->handle);
}

TEST_F(BlankTest, MouseMovementRestartsTheCount) {
    uint32_t t0 = hb.ticks();
    hb.move(t0 + 1000, 3, 3);
    run();
    runUntil(t0 + 1000 + 1091);
    EXPECT_EQ(blankedAt, 0u);
    hb.move(t0 + 1000 + 1100, 4, 4);
    run();
    EXPECT_EQ(blankedAt, t0 + 1000 + 1092);
}

TEST_F(StartupTest, AltXSetsQuitInTheBlock) {
    start();
    hb.key(hb.ticks() + 1, 0x2D00);
    EXPECT_EQ(exitCodeOf([&] { run(); }), 0);
    EXPECT_EQ(block->quit, 1);
}

TEST_F(StartupTest, NoMouseShowsItsBoxAndKeysStillWork) {
    hb.hasMouse = false;
    makeShell();
    std::string seen;
    hb.onWait = [&](uint32_t, const Screen& screen) {
        if (seen.empty() && screen.rowText(11, 0, 80).find("No mouse detected") != std::string::npos)
            seen = screen.rowText(11, 0, 80);
    };
    hb.key(5, 0x1C0D);
    startShell(*shell);
    EXPECT_NE(seen.find("No mouse detected.  Hit [Enter] then [Alt-X] to exit"), std::string::npos);
    EXPECT_FALSE(kit.mouseMode);
    EXPECT_FALSE(m.pointerShown());  // no pointer is drawn without a mouse
    hb.key(hb.ticks() + 1, 0x2D00);
    EXPECT_EQ(exitCodeOf([&] { run(); }), 0);
    EXPECT_EQ(block->quit, 1);
}

TEST_F(StartupTest, PausePromptAfterARunWaitsOnTheProgramsScreen) {
    block->restarted = 1;  // a restart after a run: the start drive is known
    block->startDrive = 2;
    block->startPath[0] = '\\';
    block->pauseAfterRun = 1;
    makeShell();
    bool shownWhileWaiting = false;
    hb.onWait = [&](uint32_t, const Screen&) { shownWhileWaiting |= hb.programScreen; };
    hb.key(40, 0x2D00);  // the key that ends the pause is read and dropped, not dispatched
    startShell(*shell);
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(hb.programText, "\nHit a key or mouse button to return to Vardeck");
    EXPECT_FALSE(hb.programScreen);
    EXPECT_GE(hb.ticks(), 40u);
    EXPECT_FALSE(m.keyWaiting());
}

TEST_F(StartupTest, NoPauseWhenTheBlockSaysNone) {
    start();
    EXPECT_EQ(hb.programText, "");
}

TEST_F(StartupTest, MainLoopDispatchesOnlyOneButtonBelowTheBar) {
    start();
    const WinHandle del = shell->desk.delIcon.handle;
    uint32_t t = hb.ticks() + 2;
    hb.press(t, 23, 7, kMiddleButton);                           // middle button
    hb.release(t + 10, 23, 7);
    hb.mouseReport(t + 20, 23, 7, kLeftButton | kRightButton);   // both buttons
    hb.release(t + 30, 23, 7);
    hb.click(t + 40, 0, 50);                                     // on the bar
    hb.move(t + 45, 12, 40);
    run();
    EXPECT_EQ(kit.active(), del);
    hb.click(hb.ticks() + 2, 23, 7);  // a left press below the bar does reach the icon
    run();
    EXPECT_EQ(kit.active(), shell->desk.driveIcons[0]->handle);
}

TEST_F(StartupTest, ConfigurationSearchOrder) {
    // The current directory of the start drive, then the data directory, then PATH.
    std::string pathDir = cdrive.mkdir("bin");
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", pathDir.c_str(), 1);
    cdrive.write("bin/vardeck.cfg", "7");
    data.write("VARDECK.CFG", "8");
    cdrive.write("VARDECK.CFG", "9");
    makeShell();
    block->startDrive = 2;
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg.doubleClickTicks, 9);
    std::remove((cdrive.path + "/VARDECK.CFG").c_str());
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg.doubleClickTicks, 8);
    std::remove((data.path + "/VARDECK.CFG").c_str());
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg.doubleClickTicks, 7);
    setenv("PATH", saved.c_str(), 1);
}

TEST_F(StartupTest, MissingConfigurationShowsItsBoxAndDefaultsApply) {
    std::remove((data.path + "/VARDECK.CFG").c_str());
    makeShell();
    std::string seen;
    hb.onWait = [&](uint32_t, const Screen& screen) {
        std::string row = screen.rowText(11, 0, 80);
        if (row.find("VARDECK.CFG") != std::string::npos) seen = row;
    };
    hb.key(5, 0x1C0D);
    startShell(*shell);
    EXPECT_NE(seen.find("Could not find VARDECK.CFG in path - Using defaults..."), std::string::npos);
    EXPECT_EQ(shell->core.blankDelay, 5u * 1092u);
    EXPECT_EQ(attr(12, 40), 0x1F);
}

}  // namespace
}  // namespace vd::test
