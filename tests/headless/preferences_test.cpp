// Set Preferences: varprefs looked up and run in wait or overlay mode on a blank screen
// without a pause, and the desktop repainted afterwards: new colours for the background,
// the menu bar, the icons and the directory windows, the clock and the blank delay from
// the new settings, windows back at their first entry with nothing selected, and the
// window that was active active again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "launcher/resident.h"
#include "shell/persist/persist.h"

namespace vd::test {
namespace {

// Every colour differs from its default; blanking after 7 minutes, no clock.
//                       dbl drag scr sort desk bbor btxt dbor titl val dir file back sel drv dicn
const char* kNewConfig = "3 3 2 1 42 117 95 125 36 112 14 4 112 32 59 111 "
                         // mv cp del blank run clock del view bios snow
                         "1 1 1 7 0 0 28 0 0 0\n";
constexpr uint8_t kDesk = 0x2A, kBar = 0x5F, kDrive = 0x3B, kIcon = 0x6F, kDel = 0x1C;
constexpr uint8_t kDirLine = 0x0E | 0x70, kFileLine = 0x04 | 0x70;

class RepaintTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("SUB");
        for (int i = 0; i < 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            cdrive.write(name, "x");
        }
        start();
        mainLoopPass(*shell);  // the clock is drawn
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        // The second window: two rows down, one entry selected, and an icon made of
        // another entry, lying over the right edge of both windows.
        ASSERT_EQ(scrollRow(*shell, 1, 1), 1);
        ASSERT_EQ(scrollRow(*shell, 1, 1), 1);
        pickEntry(*shell, 1, 5);
        m.setPointer(8, 30);
        makeFileIcon(*shell, 1, 7);
        ASSERT_EQ(shell->desk.desktopIcons.size(), 1u);
        ASSERT_GT(w(1).firstShown, 0);
        ASSERT_EQ(w(1).selectedCount, 1);
    }
    DirWindow& w(int i) { return *shell->desk.dirWindows[static_cast<size_t>(i)]; }
    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    void everyCellOf(WinHandle h, uint8_t want) {
        Kit::Rect r;
        ASSERT_TRUE(kit.rectOf(h, r));
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                EXPECT_EQ(attr(row, col), want) << row << "," << col;
    }
};

TEST_F(RepaintTest, EverythingInTheNewColours) {
    activate(w(0).handle);
    data.write("VARDECK.CFG", kNewConfig);
    applyPreferences(*shell, kit.active());

    // The background and the bar, its titles, and no clock.
    EXPECT_EQ(attr(20, 2), kDesk);
    EXPECT_EQ(attr(1, 79), kDesk);
    for (int col = 0; col < 80; ++col) EXPECT_EQ(attr(0, col), kBar) << col;
    EXPECT_EQ(text(0, 3, 33), " Info  File  View  Sort  Options ");
    EXPECT_EQ(text(0, 72, 8), "        ");

    // The icons, their texts kept.
    everyCellOf(shell->desk.driveIcons[0]->handle, kDrive);
    EXPECT_EQ(text(23, 7, 2), "C:");
    everyCellOf(shell->desk.delIcon.handle, kDel);
    EXPECT_EQ(text(23, 62, 3), "DEL");
    // The desktop icon, now under the windows: its columns 36-43 show.
    EXPECT_EQ(kit.windowAt(8, 31), w(0).handle);
    EXPECT_EQ(kit.windowAt(8, 35), w(1).handle);
    EXPECT_EQ(kit.windowAt(8, 36), shell->desk.desktopIcons[0]->handle);
    EXPECT_EQ(text(8, 36, 8), ".TXT    ");
    for (int col = 36; col <= 43; ++col) EXPECT_EQ(attr(8, col), kIcon) << col;

    // The windows: new colours, from the first entry, nothing selected.
    for (int i = 0; i < 2; ++i) {
        DirWindow& d = w(i);
        EXPECT_EQ(d.dirColor, 0x0E);
        EXPECT_EQ(d.fileColor, 0x04);
        EXPECT_EQ(d.backColor, 0x70);
        EXPECT_EQ(d.selectColor, 0x20);
        EXPECT_EQ(d.firstShown, 0);
        EXPECT_EQ(d.selectedCount, 0);
        for (const FileEntry& e : d.entries) EXPECT_EQ(e.selected, 0);
        const int e = findWindow(*shell, d.handle, 0);
        ASSERT_GE(e, 0);
        EXPECT_EQ(shell->desk.windowList[e]->kind, kindDirWindow);
        EXPECT_EQ(shell->desk.windowList[e]->index, i);
    }
    // The first window was active and is in front again; the second lies under it.
    EXPECT_EQ(kit.active(), w(0).handle);
    EXPECT_EQ(kit.borderOf(w(0).handle), kBorderDouble);
    EXPECT_EQ(kit.borderOf(w(1).handle), kBorderSingle);
    EXPECT_EQ(w(0).active, 1);
    EXPECT_EQ(w(1).active, 0);
    EXPECT_EQ(kit.windowAt(w(0).top + 1, w(0).left + 3), w(0).handle);
    // The rows of the front window: ".." or SUB as a directory, then files.
    const int top = w(0).top + 1, left = w(0).left + 1;
    EXPECT_EQ(attr(top, left - 1), kDirLine);  // the border
    EXPECT_EQ(text(top, left, 3), "SUB");
    EXPECT_EQ(attr(top, left), kDirLine);
    EXPECT_EQ(text(top, left + 15, 7), "F00.TXT");
    EXPECT_EQ(attr(top + 1, left), kFileLine);
    EXPECT_EQ(attr(top + 1, left + 15), kFileLine);
}

TEST_F(RepaintTest, TheNotedIconStaysActive) {
    const WinHandle drive = shell->desk.driveIcons[0]->handle;
    activate(drive);
    data.write("VARDECK.CFG", kNewConfig);
    applyPreferences(*shell, drive);
    EXPECT_EQ(kit.active(), drive);
    EXPECT_EQ(kit.borderOf(drive), kBorderDouble);
    EXPECT_EQ(shell->desk.driveIcons[0]->active, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w(i).active, 0);
        EXPECT_EQ(kit.borderOf(w(i).handle), kBorderSingle);
    }
}

TEST_F(RepaintTest, ClockAndBlankDelayFollowTheSettings) {
    activate(w(1).handle);
    ASSERT_NE(text(0, 72, 8), "        ");
    // Off: erased at once and not drawn again; blanking after the new delay.
    data.write("VARDECK.CFG", kNewConfig);
    applyPreferences(*shell, kit.active());
    EXPECT_EQ(text(0, 72, 8), "        ");
    EXPECT_EQ(shell->core.blankDelay, 7u * 1092u);
    EXPECT_EQ(shell->core.clockText, "XXX");
    EXPECT_EQ(shell->core.lastActivity, hb.ticks());
    hb.advance(1200);
    mainLoopPass(*shell);
    EXPECT_EQ(text(0, 72, 8), "        ");
    EXPECT_EQ(kit.active(), w(1).handle);

    // On again, never blanking: the next idle call draws it.
    data.write("VARDECK.CFG", "3 3 2 1 42 117 95 125 36 112 14 4 112 32 59 111 1 1 1 0 0 1 28 0 0 0");
    applyPreferences(*shell, kit.active());
    EXPECT_EQ(shell->core.blankDelay, 0u);
    EXPECT_EQ(text(0, 72, 8), "        ");
    idleRoutine(*shell);
    EXPECT_EQ(text(0, 72, 8), clockTextFor(hb.ticks()) + std::string(8 - clockTextFor(hb.ticks()).size(), ' '));
    EXPECT_EQ(attr(0, 72), kBar);
}

TEST_F(RepaintTest, WithoutAFileTheSettingsStay) {
    answerProblemBoxes();
    data.write("VARDECK.CFG", kNewConfig);
    applyPreferences(*shell, kit.active());
    std::remove((data.path + "/VARDECK.CFG").c_str());
    const Settings kept = shell->cfg;
    applyPreferences(*shell, kit.active());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Could not find VARDECK.CFG in path - Using defaults...");
    EXPECT_TRUE(shell->cfg == kept);
    EXPECT_EQ(shell->core.blankDelay, 7u * 1092u);
    EXPECT_EQ(attr(20, 2), kDesk);
}

// --- running varprefs ------------------------------------------------------------------------
class SetPreferencesTest : public RepaintTest {
protected:
    struct Start {
        bool inPlace = false;
        std::string host;
        std::vector<std::string> argv;
        int16_t pause = -1;
        bool tmpDesktop = false, handOverNoted = false, blankScreen = false;
    };
    std::vector<Start> starts;
    int startResult = 0;

    void SetUp() override {
        RepaintTest::SetUp();
        answerProblemBoxes();
        block->pauseAfterRun = 1;
        shell->startProgram = [this](bool inPlace, const std::string& host, const std::vector<std::string>& argv) {
            Start st{inPlace, host, argv, block->pauseAfterRun};
            struct stat sb;
            st.tmpDesktop = ::stat((data.path + "/VARDECK.TMP").c_str(), &sb) == 0;
            st.handOverNoted = block->startPath[kHandOverByte] != 0;
            Screen blank;
            blank.clear(0x07);
            st.blankScreen = m.screen.cells == blank.cells;
            starts.push_back(st);
            // What varprefs leaves behind.
            data.write("VARDECK.CFG", kNewConfig);
            return startResult;
        };
    }
    void setPrefs(const std::string& host = "/opt/vardeck/varprefs") {
        setPreferencesWith(*shell, [host] { return host; });
    }
};

TEST_F(SetPreferencesTest, NotFoundChangesNothing) {
    const Screen before = m.screen;
    setPrefs("");
    // The box is wider than the windows' left edge: the row read ends with its text.
    ASSERT_EQ(problems.size(), 1u);
    const std::string text = "Could not find VARPREFS in path - Aborting request...";
    EXPECT_EQ(problems[0].substr(problems[0].size() - text.size()), text);
    EXPECT_TRUE(starts.empty());
    for (int r = 1; r < kRows; ++r) EXPECT_EQ(m.screen.rowText(r), before.rowText(r)) << r;
    EXPECT_EQ(attr(20, 2), 0x1F);
}

TEST_F(SetPreferencesTest, WaitModeRunsItAndRepaints) {
    shell->cfg.runMode = 1;
    activate(w(0).handle);
    setPrefs();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0].inPlace);
    EXPECT_EQ(starts[0].host, "/opt/vardeck/varprefs");
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{"varprefs"});
    EXPECT_EQ(starts[0].pause, 0);        // no pause prompt after it
    EXPECT_TRUE(starts[0].blankScreen);
    EXPECT_FALSE(starts[0].tmpDesktop);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(block->pauseAfterRun, 1);   // the user's option again
    EXPECT_EQ(attr(20, 2), kDesk);
    EXPECT_EQ(attr(0, 0), kBar);
    EXPECT_EQ(kit.active(), w(0).handle);
    EXPECT_EQ(w(1).selectedCount, 0);
    EXPECT_TRUE(shell->core.boundaryHeld);  // taken again for the dispatch to give back
}

TEST_F(SetPreferencesTest, OverlayModeHandsTheProcessOverWithTheDesktopSaved) {
    startResult = -1;  // the start failed, so it came back
    setPrefs();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].inPlace);
    EXPECT_TRUE(starts[0].tmpDesktop);
    EXPECT_TRUE(starts[0].handOverNoted);
    EXPECT_EQ(starts[0].pause, 0);
    EXPECT_EQ(problems, std::vector<std::string>{"Selected program not found"});
    struct stat sb;
    EXPECT_NE(::stat((data.path + "/VARDECK.TMP").c_str(), &sb), 0);
    EXPECT_EQ(block->startPath[kHandOverByte], 0);
    // Read again and repainted all the same.
    EXPECT_EQ(attr(20, 2), kDesk);
}

TEST_F(SetPreferencesTest, AFailedWaitStartStillRepaints) {
    shell->cfg.runMode = 1;
    startResult = -1;
    setPrefs();
    EXPECT_EQ(problems, std::vector<std::string>{"Selected program not found"});
    EXPECT_EQ(attr(20, 2), kDesk);
}

// F6 finds varprefs beside the running program (the tests are built beside it).
TEST_F(SetPreferencesTest, F6FindsVarprefsBesideTheProgram) {
    shell->cfg.runMode = 1;
    keyDispatch(*shell, 0x4000);
    ASSERT_EQ(starts.size(), 1u);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string dir = self;
    dir.erase(dir.rfind('/'));
    EXPECT_EQ(starts[0].host, dir + "/varprefs");
    EXPECT_EQ(attr(20, 2), kDesk);
    EXPECT_FALSE(shell->core.boundaryHeld);
}

}  // namespace
}  // namespace vd::test
