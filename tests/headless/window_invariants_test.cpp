// Random gestures on the windows through the main loop (open, move, size, zoom, close,
// clicks, drops, the view and scroll keys, Tab): after each one, every directory window's
// record agrees with its kit window, and every registered window is open.
#include "support/shell_fixture.h"

#include <random>

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// Plays seeded random mouse and key gestures against a running shell and, after each one, compares
// the shell's window records with the kit's rectangles. The gesture helpers only queue timed
// events on the headless backend, and run() then drives the main loop through them. Each gesture
// must be run before the next is queued, since both would otherwise start from the same clock
// reading. The wait handler from SetUp answers the boxes that come up on the way.
class WindowInvariants : public ShellTest {
protected:
    TempDir ddrive;

    void SetUp() override {
        ShellTest::SetUp();
        for (int i = 0; i < 40; ++i) cdrive.write("F" + std::to_string(i) + ".TXT", "x");
        cdrive.mkdir("SUB");
        cdrive.mkdir("SUB/DEEPER");
        ddrive.write("ONE.TXT", "1");
        start({DriveMapEntry{'C', cdrive.path, false}, DriveMapEntry{'D', ddrive.path, false}});
        // This call assigns hb.onWait outright, so it must come before the handler below, which
        // keeps a copy of it in `ack` and passes every wait on to it.
        answerProblemBoxes();
        // A selection dropped by a gesture asks first: OK, so that copies, moves and
        // deletes re-read the windows in between. A box left waiting shows in the failure.
        auto ack = hb.onWait;
        hb.onWait = [this, ack](uint32_t now, const Screen& sc) {
            // answeredAt_ holds the tick of the queued Enter, so further waits up to that tick do
            // not queue a second one.
            if (hb.scriptDone() && now > answeredAt_ && sc.rowText(8).find("About to ") != std::string::npos) {
                answeredAt_ = now + 1;
                hb.key(answeredAt_, 0x1C0D);
            }
            // The screen for the failure, taken now and then: a box that waits stays.
            if (hb.scriptDone() && now >= noteAt_) {
                std::string t;
                for (int r = 0; r < 25; ++r) t += sc.rowText(r) + "\n";
                hb.starvationNote = t;
                noteAt_ = now + 1000;
            }
            ack(now, sc);
        };
        run();
    }

    uint32_t at() { return hb.ticks() + 1; }
    void click(int row, int col) {
        uint32_t t = at();
        hb.press(t, row, col);
        hb.release(t + 1, row, col);
    }
    // The second press comes 2 ticks after the first, inside the 3-tick double-click time of the
    // fixture's default settings.
    void doubleClick(int row, int col) {
        uint32_t t = at();
        hb.press(t, row, col);
        hb.release(t + 1, row, col);
        hb.press(t + 2, row, col);
        hb.release(t + 3, row, col);
    }
    // Held at `from` past the hold time, then moved to `to` a cell a tick, released.
    void drag(int row, int col, int toRow, int toCol) {
        uint32_t t = at();
        hb.press(t, row, col);
        t += 4;
        // Each coordinate steps by -1, 0 or 1, so the path is diagonal first, then straight: (5,
        // 10) to (7, 13) passes (6, 11), (7, 12) and (7, 13). With start and target equal there is
        // no move, only a long press.
        while (row != toRow || col != toCol) {
            row += (toRow > row) - (toRow < row);
            col += (toCol > col) - (toCol < col);
            hb.move(t++, row, col);
        }
        hb.release(t, row, col);
    }

    uint32_t answeredAt_ = 0, noteAt_ = 0;

    void expectConsistent(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(shell->desk.dirWindowCount, static_cast<int16_t>(shell->desk.dirWindows.size()));
        for (size_t i = 0; i < shell->desk.dirWindows.size(); ++i) {
            const DirWindow& w = *shell->desk.dirWindows[i];
            Kit::Rect r;
            ASSERT_EQ(kit.rectOf(w.handle, r), 1) << "window " << i << " " << w.path;
            EXPECT_EQ(r.top, w.top) << i;
            EXPECT_EQ(r.left, w.left) << i;
            // A record's height and width leave out the frame, and the kit's corners are
            // inclusive: top 2 with height 10 puts the bottom border on row 13.
            EXPECT_EQ(r.bottom, w.top + w.height + 1) << i;
            EXPECT_EQ(r.right, w.left + w.width + 1) << i;
            int e = findWindow(*shell, w.handle, 11);
            ASSERT_GE(e, 0) << i;
            // The list entry refers to its window by position in dirWindows, so closing one must
            // renumber the entries of those after it.
            EXPECT_EQ(shell->desk.windowList[e]->index, static_cast<int16_t>(i));
            EXPECT_EQ(shell->desk.windowList[e]->kind, kindDirWindow);
        }
        for (const auto& e : shell->desk.windowList) {
            Kit::Rect r;
            EXPECT_EQ(kit.rectOf(e->handle, r), 1) << "kind " << e->kind << " index " << e->index;
        }
    }
};

TEST_F(WindowInvariants, RandomGesturesKeepRecordsAndKitWindowsInStep) {
    const uint16_t keys[] = {0x2000, 0x1F00, 0x2E00, 0x0F09, 0x0F00, 0x4F00, 0x4700,
                             0x5100, 0x4900, 0x011B, 0x0C2D, 0x5300, 0x4800, 0x5000};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // Only the generator restarts here, not the shell: seed 2 begins with the windows seed 1
        // left, so a failure in a later seed depends on the earlier ones.
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (int step = 0; step < 150; ++step) {
            auto& wins = shell->desk.dirWindows;
            int kind = pick(0, 9);
            std::string what;
            if (wins.empty() || kind == 0) {
                int icon = pick(0, 1);
                doubleClick(23, icon ? 16 : 7);
                what = "open";
            } else {
                // Nothing checks whether another window covers the chosen spot, so `what` names
                // the aim of a gesture and not its effect.
                const DirWindow& w = *wins[static_cast<size_t>(pick(0, static_cast<int>(wins.size()) - 1))];
                int right = w.left + w.width + 1, bottom = w.top + w.height + 1;
                switch (kind) {
                case 1: case 2:
                    // The corners are left out of the grip because the cases below use them to
                    // zoom and to close.
                    drag(w.top, pick(w.left + 1, right - 1), pick(1, 24), pick(0, 79));
                    what = "move";
                    break;
                case 3: case 4:
                    drag(bottom, right, pick(1, 24), pick(0, 79));
                    what = "size";
                    break;
                case 5:
                    click(w.top, right);
                    what = "zoom";
                    break;
                case 6:
                    click(pick(w.top + 1, bottom - 1), pick(w.left + 1, right - 1));
                    what = "click inside";
                    break;
                case 7:
                    if (pick(0, 3) == 0) {
                        click(w.top, w.left);
                        what = "close";
                    } else {
                        click(pick(1, 24), pick(0, 79));
                        what = "click anywhere";
                    }
                    break;
                default: {
                    uint16_t k = keys[pick(0, static_cast<int>(std::size(keys)) - 1)];
                    hb.key(at(), k);
                    what = "key";
                    break;
                }
                }
            }
            run();
            runUntil(hb.ticks() + 10);  // past the double-click time
            expectConsistent("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what);
            // A failed ASSERT leaves only expectConsistent, so the test has to look for it here.
            if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
    }
}

} // namespace
} // namespace vd::test
