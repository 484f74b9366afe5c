// Moving, sizing and zooming directory windows; dragging icons about the desktop.
#include "support/shell_fixture.h"

#include <algorithm>

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

struct P { int row, col; };

class MovesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.write("A.TXT", "aaaa");
        cdrive.mkdir("SUB");
        start();
        answerProblemBoxes();
    }

    // Opens a window on C: and returns its index; it is the active window.
    int openC() {
        EXPECT_EQ(openDirWindow(*shell, 'C'), 1);
        return shell->desk.dirWindowCount - 1;
    }
    DirWindow& win(int index) { return *shell->desk.dirWindows[index]; }

    // The left button pressed at the first cell, moved through the others one tick apart
    // and released at the last; returns once the press is down, as the dispatch sees it,
    // with the tick of the press (path[i] arrives at that tick + i).
    uint32_t hold(const std::vector<P>& path) {
        uint32_t t = hb.ticks() + 1;
        hb.press(t, path[0].row, path[0].col);
        for (size_t i = 1; i < path.size(); ++i)
            hb.move(t + static_cast<uint32_t>(i), path[i].row, path[i].col);
        hb.release(t + static_cast<uint32_t>(path.size()), path.back().row, path.back().col);
        while (m.mouse().buttons == 0) m.pump(1);
        return t;
    }
    // Cells from `a` to `b`, one step at a time on each axis.
    static std::vector<P> line(P a, P b) {
        std::vector<P> cells{a};
        while (a.row != b.row || a.col != b.col) {
            a.row += (b.row > a.row) - (b.row < a.row);
            a.col += (b.col > a.col) - (b.col < a.col);
            cells.push_back(a);
        }
        return cells;
    }
    static std::vector<P> join(std::vector<P> a, const std::vector<P>& b) {
        a.insert(a.end(), b.begin() + 1, b.end());
        return a;
    }

    Kit::Rect rect(int handle) {
        Kit::Rect r;
        EXPECT_EQ(kit.rectOf(handle, r), 1);
        return r;
    }
    // The window's fields, its kit window and its registration agree.
    void expectGeometry(int index, int top, int left, int width, int height) {
        DirWindow& w = win(index);
        EXPECT_EQ(w.top, top);
        EXPECT_EQ(w.left, left);
        EXPECT_EQ(w.width, width);
        EXPECT_EQ(w.height, height);
        Kit::Rect r = rect(w.handle);
        EXPECT_EQ(r.top, top);
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.bottom, top + height + 1);
        EXPECT_EQ(r.right, left + width + 1);
        int e = findWindow(*shell, w.handle, 11);
        ASSERT_GE(e, 0);
        EXPECT_EQ(shell->desk.windowList[e]->index, index);
        EXPECT_EQ(shell->desk.windowList[e]->kind, kindDirWindow);
    }
    void makeActive(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }

};

// The first window on C: has its border at rows 5-18, columns 6-34.
constexpr P kTitle{5, 11};   // grab offset 5
constexpr P kCorner{18, 34};
constexpr P kZoomBox{5, 34};

// --- moving ---------------------------------------------------------------------------

TEST_F(MovesTest, MoveKeepsTheWindowOnTheDesktop) {
    struct Case { const char* name; std::vector<P> path; int top, left; } cases[] = {
        {"free move", line(kTitle, {9, 30}), 9, 25},
        {"right border stops at column 79", line(kTitle, {5, 75}), 5, 51},
        {"not onto the menu bar", line(kTitle, {0, 11}), 1, 6},
        {"bottom border stops at row 24", line(kTitle, {24, 11}), 11, 6},
        {"left border stops at column 0", line(kTitle, {5, 0}), 5, 0},
        {"pushed into the corner slides along both edges", line(kTitle, {0, 79}), 1, 51},
        {"past the edge and back", join(line(kTitle, {5, 75}), line({5, 75}, {10, 40})), 10, 35},
        {"released where it started", {kTitle, kTitle}, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int i = openC();
        DirWindow& w = win(i);
        uint32_t t = hold(c.path);
        // Each motion report is on screen in the next frame: the window where that
        // position puts it, under the "MOVING..." title.
        int frames = 0;
        auto ack = hb.onWait;
        uint64_t seen = hb.frames;
        hb.onWait = [&](uint32_t now, const Screen& sc) {
            size_t k = now - t;
            bool frame = hb.frames != seen;
            seen = hb.frames;
            if (frame && k >= 1 && k < c.path.size()) {
                int top = std::clamp(c.path[k].row, 1, 11), left = std::clamp(c.path[k].col - 5, 0, 51);
                Kit::Rect r = rect(w.handle);
                EXPECT_EQ(r.top, top) << k;
                EXPECT_EQ(r.left, left) << k;
                EXPECT_EQ(sc.at(top, left).ch, 0xC9) << k;  // the title call redraws the border
                EXPECT_NE(sc.rowText(top, left, 29).find("MOVING..."), std::string::npos) << k;
                ++frames;
            }
            ack(now, sc);
        };
        moveWindow(*shell, i);
        hb.onWait = ack;
        EXPECT_EQ(frames, static_cast<int>(c.path.size()) - 1);
        expectGeometry(i, c.top, c.left, 27, 12);
        // The title is the path again, in the window's title colours.
        int titleCol = c.left + (29 - 6) / 2;
        EXPECT_EQ(text(c.top, titleCol, 6), "C:\\*.*");
        EXPECT_EQ(attr(c.top, titleCol), 0x4F);
        EXPECT_EQ(cell(c.top, c.left).ch, 0xED);
        closeDirWindow(*shell, w);
    }
    EXPECT_TRUE(problems.empty());
}

// --- sizing -----------------------------------------------------------------------------

TEST_F(MovesTest, SizeFollowsTheCornerWithinItsLimits) {
    struct Case { const char* name; std::vector<P> path; int width, height; } cases[] = {
        {"grow", line(kCorner, {20, 50}), 43, 14},
        // A names-only window keeps 12 columns and 5 rows inside.
        {"minimum size", line(kCorner, {10, 17}), 12, 5},
        {"shrink to the minimum exactly", line(kCorner, {11, 19}), 12, 5},
        {"screen corner", join(line(kCorner, {24, 79}), {{24, 79}, {30, 90}}), 72, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int i = openC();
        WinHandle before = win(i).handle;
        shell->desk.zoom.zoomed = 1;  // any change of frame ends a zoom
        hold(c.path);
        sizeWindow(*shell, i);
        expectGeometry(i, 5, 6, c.width, c.height);
        EXPECT_NE(win(i).handle, before);
        EXPECT_FALSE(kit.isOpen(before));
        EXPECT_EQ(shell->desk.zoom.zoomed, 0);
        EXPECT_EQ(kit.active(), win(i).handle);
        // Laid out again: the corner glyphs and the title are back.
        EXPECT_EQ(cell(5 + c.height + 1, 6 + c.width + 1).ch, 0xDA);
        EXPECT_NE(text(5, 6, c.width + 2).find("C:\\*.*"), std::string::npos);
        EXPECT_TRUE(m.pointerShown());
        closeDirWindow(*shell, win(i));
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(MovesTest, SizingFrameWhileDragging) {
    int i = openC();
    Screen mid;
    uint32_t t = hold(line(kCorner, {22, 50}));
    auto ack = hb.onWait;
    hb.onWait = [&](uint32_t now, const Screen& sc) {
        if (now == t + 3) mid = sc;
        ack(now, sc);
    };
    sizeWindow(*shell, i);
    hb.onWait = ack;
    // Three steps in: the frame's corner is at (21, 37), double lined in 0x4F, titled.
    EXPECT_EQ(mid.at(21, 37).ch, 0xBC);
    EXPECT_EQ(mid.at(21, 37).attr, 0x4F);
    EXPECT_NE(mid.rowText(5, 6, 32).find("SIZING..."), std::string::npos);
    EXPECT_EQ(mid.at(5, 21).attr, 0x41);
}

TEST_F(MovesTest, SizeReleasedWhereItStartedLeavesTheWindowAlone) {
    int i = openC();
    WinHandle h = win(i).handle;
    // A mark inside the window shows whether it was drawn again.
    kit.putChar(11, 26, 'Z', 0x31);
    hold(join(line(kCorner, {21, 45}), line({21, 45}, kCorner)));
    sizeWindow(*shell, i);
    EXPECT_EQ(win(i).handle, h);
    expectGeometry(i, 5, 6, 27, 12);
    EXPECT_EQ(cell(17, 33).ch, 'Z');
    EXPECT_TRUE(m.pointerShown());
}

TEST_F(MovesTest, SizeOnlyFromTheCornerCell) {
    int i = openC();
    WinHandle h = win(i).handle;
    hold(line({18, 33}, {22, 50}));
    sizeWindow(*shell, i);
    EXPECT_EQ(win(i).handle, h);
    expectGeometry(i, 5, 6, 27, 12);
}

// --- zooming ----------------------------------------------------------------------------

TEST_F(MovesTest, ZoomFillsTheDesktopAndRestoresExactly) {
    int i = openC();
    hold(line(kCorner, {20, 45}));
    sizeWindow(*shell, i);
    expectGeometry(i, 5, 6, 38, 14);

    // Pressed on the zoom box, moved while held: the pointer ends where it was pressed.
    hold({{5, 45}, {9, 50}});
    zoomWindow(*shell, i);
    expectGeometry(i, 1, 0, 78, 22);
    EXPECT_EQ(shell->desk.zoom.zoomed, 1);
    EXPECT_EQ(cell(24, 79).ch, 0xDA);
    MouseState ms = m.mouse();
    EXPECT_EQ(ms.row, 5);
    EXPECT_EQ(ms.col, 45);
    EXPECT_TRUE(m.pointerShown());

    hold({{1, 79}, {1, 79}});
    zoomWindow(*shell, i);
    expectGeometry(i, 5, 6, 38, 14);
    EXPECT_EQ(shell->desk.zoom.zoomed, 0);
    EXPECT_TRUE(m.pointerShown());
    EXPECT_TRUE(problems.empty());
}

TEST_F(MovesTest, OneZoomStateForTheWholeDesktop) {
    int a = openC();
    int b = openC();
    hold({{5, 35}, {5, 35}});  // B's zoom box: B opened one column to the right
    zoomWindow(*shell, b);
    // A's zoom box, reached by bringing A to the front: A takes B's saved geometry.
    makeActive(win(a).handle);
    hold({kZoomBox, kZoomBox});
    zoomWindow(*shell, a);
    expectGeometry(a, 5, 7, 27, 12);
    expectGeometry(b, 1, 0, 78, 22);
    EXPECT_EQ(shell->desk.zoom.zoomed, 0);
}

TEST_F(MovesTest, ClosingAWindowEndsTheZoom) {
    int a = openC();
    int b = openC();
    hold({{5, 35}, {5, 35}});
    zoomWindow(*shell, b);
    makeActive(win(a).handle);
    closeDirWindow(*shell, win(a));
    EXPECT_EQ(shell->desk.zoom.zoomed, 0);
    // B moved into slot 0; a zoom click now saves its full-screen geometry.
    ASSERT_EQ(shell->desk.dirWindowCount, 1);
    ASSERT_EQ(kit.active(), win(0).handle);
    hold({{1, 79}, {1, 79}});
    zoomWindow(*shell, 0);
    expectGeometry(0, 1, 0, 78, 22);
    EXPECT_EQ(shell->desk.zoom.zoomed, 1);
    EXPECT_EQ(shell->desk.zoom.top, 1);
    EXPECT_EQ(shell->desk.zoom.width, 78);
}

// --- out of memory ------------------------------------------------------------------------

TEST_F(MovesTest, MemoryFailuresLeaveTheWindowAsItWas) {
    const std::string zoomFail = "Not enough RAM to resize window.";
    const std::string hint = "Hint:  Closing unneccessary windows will free up some RAM";
    // Requests while sizing one step: the frame, the frame at the new corner, the window.
    struct Case { const char* name; int op; int failAt; std::vector<std::string> msgs; } cases[] = {
        {"sizing frame", 0, 1, {"Not enough RAM to open SIZING window!"}},
        {"sizing frame at the new corner", 0, 2, {"Attempt to size beyond RAM!  Cancelling SIZE..."}},
        {"window at its new size", 0, 3, {"Not enough RAM to resize window!"}},
        {"zoom", 1, 1, {zoomFail, hint}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        int i = openC();
        WinHandle h = win(i).handle;
        if (c.op == 0) hold({kCorner, {21, 40}});
        else hold({kZoomBox, kZoomBox});
        m.alloc.failNth(static_cast<uint64_t>(c.failAt));
        if (c.op == 0) sizeWindow(*shell, i);
        else zoomWindow(*shell, i);
        m.alloc.reset();
        EXPECT_EQ(problems, c.msgs);
        EXPECT_EQ(win(i).handle, h);
        expectGeometry(i, 5, 6, 27, 12);
        EXPECT_EQ(shell->desk.zoom.zoomed, 0);
        EXPECT_EQ(kit.active(), h);
        EXPECT_TRUE(m.pointerShown());
        closeDirWindow(*shell, win(i));
    }
}

TEST_F(MovesTest, RestoreFailureKeepsTheZoom) {
    int i = openC();
    hold({kZoomBox, kZoomBox});
    zoomWindow(*shell, i);
    hold({{1, 79}, {1, 79}});
    m.alloc.failNth(1);
    zoomWindow(*shell, i);
    m.alloc.reset();
    EXPECT_EQ(problems, std::vector<std::string>{
        "Not enough RAM to size down window - unreachable error, contact authors"});
    expectGeometry(i, 1, 0, 78, 22);
    EXPECT_EQ(shell->desk.zoom.zoomed, 1);
    EXPECT_TRUE(m.pointerShown());
}

// --- icons --------------------------------------------------------------------------------

TEST_F(MovesTest, IconsStayOnTheDesktop) {
    // The C: icon lies at rows 22-24, columns 5-10, the DEL icon at rows 22-24, 61-65.
    struct Case { const char* name; int kind; std::vector<P> path; int top, left; } cases[] = {
        {"drive icon to the lower right corner", kindDriveIcon, line({23, 7}, {24, 79}), 22, 74},
        {"drive icon up to the menu bar", kindDriveIcon, line({23, 7}, {0, 0}), 1, 0},
        {"drive icon moved", kindDriveIcon, line({22, 5}, {10, 30}), 10, 30},
        {"DEL icon to the lower right corner", kindDelIcon, line({23, 63}, {24, 79}), 22, 75},
        {"DEL icon up to the menu bar", kindDelIcon, line({24, 65}, {0, 0}), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WinHandle h = c.kind == kindDriveIcon ? shell->desk.driveIcons[0]->handle
                                              : shell->desk.delIcon.handle;
        makeActive(h);
        Kit::Rect before = rect(h);
        hold(c.path);
        dragIcon(*shell, findWindow(*shell, h, 11));
        Kit::Rect r = rect(h);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.bottom - r.top, before.bottom - before.top);
        EXPECT_EQ(r.right - r.left, before.right - before.left);
        if (c.kind == kindDriveIcon) {
            const DriveIcon& d = *shell->desk.driveIcons[0];
            EXPECT_EQ(d.top, c.top);
            EXPECT_EQ(d.left, c.left);
            EXPECT_EQ(d.bottom, c.top + 2);
            EXPECT_EQ(d.right, c.left + 5);
            EXPECT_LE(d.right, 79);
            EXPECT_LE(d.bottom, 24);
        } else {
            EXPECT_EQ(shell->desk.delIcon.row, c.top);
            EXPECT_EQ(shell->desk.delIcon.col, c.left);
        }
        EXPECT_TRUE(m.pointerShown());
        // Back to where it came from for the next case, grabbed at the released cell.
        MouseState ms = m.mouse();
        P g{std::clamp(ms.row, r.top, r.bottom), std::clamp(ms.col, r.left, r.right)};
        hold(line(g, {before.top + g.row - r.top, before.left + g.col - r.left}));
        dragIcon(*shell, findWindow(*shell, h, 11));
        EXPECT_EQ(rect(h).top, before.top);
        EXPECT_EQ(rect(h).left, before.left);
    }
}

TEST_F(MovesTest, IconMovesAsFarAsTheMouse) {
    // Grabbed by its label on row 23: the icon keeps that cell under the pointer.
    WinHandle h = shell->desk.driveIcons[0]->handle;
    makeActive(h);
    hold(line({23, 7}, {15, 20}));
    dragIcon(*shell, findWindow(*shell, h, 11));
    EXPECT_EQ(shell->desk.driveIcons[0]->top, 14);
    EXPECT_EQ(shell->desk.driveIcons[0]->left, 18);
    EXPECT_EQ(text(15, 20, 2), "C:");
}

} // namespace
} // namespace vd::test
