// The menu bar: pull-downs opened by the resting pointer, their texts, dimmed and
// marked items, tracking, closing, and items run as keys.
#include <map>

#include "support/fork_run.h"
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

constexpr uint8_t kOn = 0x71, kOff = 0x78, kLit = 0x17, kBorder = 0x74, kDesk = 0x1F;

class MenuTest : public ShellTest {
protected:
    struct Snap {
        bool taken = false;
        Screen screen;
        int windows = 0;       // kit windows open
        Kit::Rect front;       // the active kit window's rectangle
    };

    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("SUB");
        cdrive.write("A.TXT", "abc");
        start();
        t = hb.ticks() + 5;
        baseWindows = kit.windowCount();
        hb.onWait = [this](uint32_t now, const Screen& screen) {
            for (auto& [at, snap] : snaps) {
                if (snap.taken || now < at) continue;
                snap.taken = true;
                snap.screen = screen;
                snap.windows = kit.windowCount();
                kit.rectOf(kit.active(), snap.front);
            }
        };
    }

    // Script steps, a few ticks apart so that every step is seen by several polls.
    uint32_t moveTo(int row, int col) {
        t += 6;
        hb.move(t, row, col);
        return t;
    }
    uint32_t clickAt(int row, int col) {
        t += 6;
        hb.press(t, row, col);
        hb.release(t + 3, row, col);
        t += 3;
        return t;
    }
    // The screen a few ticks after a step.
    const Snap& after(uint32_t tick) { return snaps[tick + 3]; }
    // Rest on a title, then go down into its pull-down below the title: leaving the
    // bar beside the title would close the menu.
    void openAt(int col) {
        moveTo(0, col);
        moveTo(2, col);
    }
    // Leave the bar where no title lies, so that any open menu closes.
    void closeBar() { moveTo(0, 60); }

    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    WinHandle driveIcon() const { return shell->desk.driveIcons[0]->handle; }
    DirWindow& openC() {
        EXPECT_EQ(openDirWindow(*shell, 'C'), 1);
        return *shell->desk.dirWindows.back();
    }

    static uint8_t at(const Snap& s, int row, int col) { return s.screen.at(row, col).attr; }

    uint32_t t = 0;
    int baseWindows = 0;
    std::map<uint32_t, Snap> snaps;
};

const std::string sep28(28, '='), sep29(29, '='), sep36(36, '=');

struct PullDown {
    const char* title;
    int column, right, bottom;
    std::vector<std::pair<std::string, uint8_t>> items;  // text, attribute
};

// With the DEL icon active (no directory window, no drive icon), at start-up.
const PullDown kPullDowns[] = {
    {" Info ", 3, 28, 3, {{"      Talk to me!       ", kOn}}},
    {" File ", 9, 38, 12,
     {{"  Open             [Ins]    ", kOff}, {"  Show Info        [Alt] N  ", kOff}, {sep28, kOff},
      {"  Close Directory  [-]      ", kOff}, {"  Close Window     [Del]    ", kOff}, {sep28, kOff},
      {"  Make a Directory [Alt] M  ", kOff}, {"  Format a Floppy  [Alt] F  ", kOff}, {sep28, kOff},
      {"  Quit the Vardeck [Alt] X  ", kOn}}},
    {" View ", 15, 45, 7,
     {{"  Single Columns    [Alt] C  ", kOff}, {"  Show Size         [Alt] S  ", kOff},
      {"  Show Date         [Alt] D  ", kOff}, {sep29, kOff}, {"  Update Window     [ESC]    ", kOff}}},
    {" Sort ", 21, 50, 9,
     {{"  Sort By Name         F1   ", kOff}, {"  Sort by Date         F2   ", kOff},
      {"  Sort by Size         F3   ", kOff}, {"  Sort by Type         F4   ", kOff},
      {"  No Sort              F5   ", kOff}, {sep28, kOff}, {"  Select Template      F10  ", kOff}}},
    {" Options ", 27, 64, 9,
     {{"  Install Desktop Icon...  [Alt] I  ", kOn}, {"  Establish Relation...    [Alt] R  ", kOff},
      {"  Edit Relations...        [Alt] E  ", kOff}, {sep36, kOff},
      {"  Pause after File Runs: N [Alt] P  ", kOn}, {"  Set Preferences...       F6       ", kOn},
      {"  Save Desktop             F7       ", kOn}}},
};

TEST_F(MenuTest, PullDownTextsPlacesAndDimmedItems) {
    for (const PullDown& pd : kPullDowns) {
        SCOPED_TRACE(pd.title);
        const int len = static_cast<int>(strlen(pd.title));
        const Snap& open = after(moveTo(0, pd.column + 1));
        closeBar();
        run();
        ASSERT_TRUE(open.taken);
        const Screen& sc = open.screen;

        EXPECT_EQ(sc.rowText(0, pd.column, len), pd.title);
        for (int c = pd.column; c < pd.column + len; ++c) EXPECT_EQ(at(open, 0, c), kLit);
        // A single-line frame from row 1 to the bottom row, in the box border colour.
        struct { int row, col; uint8_t ch; } frame[] = {
            {1, pd.column, 0xDA}, {1, pd.right, 0xBF}, {pd.bottom, pd.column, 0xC0},
            {pd.bottom, pd.right, 0xD9}, {1, pd.column + 1, 0xC4}, {2, pd.column, 0xB3}, {2, pd.right, 0xB3}};
        for (auto& f : frame) {
            EXPECT_EQ(sc.at(f.row, f.col).ch, f.ch) << f.row << "," << f.col;
            EXPECT_EQ(at(open, f.row, f.col), kBorder) << f.row << "," << f.col;
        }
        ASSERT_EQ(static_cast<int>(pd.items.size()), pd.bottom - 2);
        for (size_t k = 0; k < pd.items.size(); ++k) {
            const auto& [itemText, attr] = pd.items[k];
            int row = static_cast<int>(k) + 2;
            ASSERT_EQ(static_cast<int>(itemText.size()), pd.right - pd.column - 1);
            EXPECT_EQ(sc.rowText(row, pd.column + 1, static_cast<int>(itemText.size())), itemText);
            for (int c = pd.column + 1; c < pd.right; ++c) EXPECT_EQ(at(open, row, c), attr) << row << "," << c;
        }

        // Closed again: the title in the bar colour, the desktop back beneath.
        for (int c = pd.column; c < pd.column + len; ++c) EXPECT_EQ(attr(0, c), kOn);
        EXPECT_EQ(attr(2, pd.column + 1), kDesk);
        EXPECT_EQ(kit.windowCount(), baseWindows);
        EXPECT_TRUE(m.pointerShown());
    }
}

// Which pull-down (by its left column) the pointer resting at a bar column opens.
TEST_F(MenuTest, OnlyTheTitleColumnsOpenMenus) {
    struct { int col, menuColumn; } cases[] = {
        {0, -1}, {2, -1}, {3, 3}, {8, 3}, {9, 9}, {14, 9}, {15, 15}, {20, 15}, {21, 21},
        {26, 21}, {27, 27}, {35, 27}, {36, -1}, {50, -1}, {71, -1}, {72, -1}, {79, -1}};
    std::vector<const Snap*> seen;
    for (auto& c : cases) {
        seen.push_back(&after(moveTo(0, c.col)));
        closeBar();
    }
    run();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].col);
        ASSERT_TRUE(seen[i]->taken);
        if (cases[i].menuColumn < 0) {
            EXPECT_EQ(seen[i]->windows, baseWindows);
        } else {
            EXPECT_EQ(seen[i]->windows, baseWindows + 1);
            EXPECT_EQ(seen[i]->front.left, cases[i].menuColumn);
            EXPECT_EQ(seen[i]->front.top, 1);
        }
    }
}

TEST_F(MenuTest, MovingAlongTheBarSwitchesMenus) {
    const int columns[] = {3, 9, 15, 21, 27};
    std::vector<const Snap*> seen;
    for (int col : {5, 11, 17, 23, 30}) seen.push_back(&after(moveTo(0, col)));
    // From the interior straight up onto the title keeps the menu open.
    moveTo(0, 10);
    moveTo(5, 12);
    const Snap& backOnTitle = after(moveTo(0, 12));
    // A quick diagonal move from the title into the pull-down keeps it open.
    const Snap& besideTitle = after(moveTo(5, 20));
    closeBar();
    run();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(seen[i]->taken);
        EXPECT_EQ(seen[i]->windows, baseWindows + 1);  // the previous menu has closed
        EXPECT_EQ(seen[i]->front.left, columns[i]);
        EXPECT_EQ(at(*seen[i], 0, columns[i] + 1), kLit);
        if (i > 0) {
            EXPECT_EQ(at(*seen[i], 0, columns[i - 1] + 1), kOn);
        }
    }
    EXPECT_EQ(backOnTitle.windows, baseWindows + 1);
    EXPECT_EQ(backOnTitle.front.left, 9);
    EXPECT_EQ(besideTitle.windows, baseWindows + 1);
    EXPECT_EQ(besideTitle.front.left, 9);
    EXPECT_EQ(kit.windowCount(), baseWindows);
}

// The item under the pointer is lit when it is enabled; a separator or the frame is not.
TEST_F(MenuTest, HighlightFollowsThePointer) {
    activate(driveIcon());  // Open and Show Info enabled
    struct Step { int row, col; uint8_t open, info, sep; } steps[] = {
        {0, 10, kOn, kOn, kOff},    // title: nothing lit yet
        {2, 12, kLit, kOn, kOff},   // Open
        {3, 12, kOn, kLit, kOff},   // Show Info
        {4, 12, kOn, kOn, kOff},    // the separator is never lit
        {3, 30, kOn, kLit, kOff},
        {3, 9, kOn, kOn, kOff},     // on the frame: outside the items
        {3, 20, kOn, kLit, kOff},
        {20, 50, kOn, kOn, kOff},   // below the menu
        {0, 12, kOn, kOn, kOff},
    };
    std::vector<const Snap*> seen;
    for (auto& st : steps) seen.push_back(&after(moveTo(st.row, st.col)));
    closeBar();
    run();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(seen[i]->taken);
        ASSERT_EQ(seen[i]->windows, baseWindows + 1);
        for (int c = 10; c < 38; ++c) {
            EXPECT_EQ(at(*seen[i], 2, c), steps[i].open);
            EXPECT_EQ(at(*seen[i], 3, c), steps[i].info);
            EXPECT_EQ(at(*seen[i], 4, c), steps[i].sep);
        }
    }
}

// A click anywhere but on an enabled item closes the menu, runs nothing, and does not
// reach the desktop: a click on the drive icon would make it active.
TEST_F(MenuTest, ClicksThatCloseWithoutAction) {
    struct { const char* name; int titleCol, row, col; } cases[] = {
        {"separator", 10, 4, 12},
        {"dimmed Open", 10, 2, 12},
        {"frame", 10, 12, 20},
        {"drive icon below the menu", 10, 23, 7},
        {"dimmed sort item", 22, 3, 25},
        {"empty desktop", 28, 15, 70},
    };
    WinHandle active = kit.active();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAt(c.titleCol);
        moveTo(c.row, c.col);
        uint32_t done = clickAt(c.row, c.col);
        const Snap& closed = after(done);
        moveTo(c.row, c.col);
        run();
        ASSERT_TRUE(closed.taken);
        EXPECT_EQ(closed.windows, baseWindows);
        EXPECT_EQ(kit.active(), active);
        EXPECT_EQ(shell->desk.delIcon.highlight, 1);
        EXPECT_EQ(shell->desk.dirWindowCount, 0);
        EXPECT_TRUE(m.pointerShown());
    }
    // The same click on the drive icon without a menu does reach it.
    clickAt(23, 7);
    moveTo(20, 40);
    run();
    EXPECT_EQ(kit.active(), driveIcon());
}

// Esc closes an open menu wherever the pointer rests and is used up: the active window
// keeps what it shows (Esc alone would update it). A menu closed while the pointer rests
// on its title stays closed until the pointer leaves the title; a click after Esc below
// the bar reaches the desktop.
TEST_F(MenuTest, EscClosesTheOpenMenuAndNothingElse) {
    DirWindow& w = openC();
    w.path = "C:\\SUB\\*.*";
    ASSERT_EQ(readDirectory(*shell, w, 0), 1);
    t = hb.ticks() + 5;
    auto esc = [this] {
        t += 6;
        hb.key(t, 0x011B);
        return t;
    };
    struct Case { const char* name; int row, col; } cases[] = {
        {"on an item", 5, 20}, {"below the menu", 20, 50}, {"on the title", 0, 10}};
    struct Seen { const Snap *before, *open, *closed; };
    std::vector<Seen> seen;
    for (const Case& c : cases) {
        const Snap& before = after(moveTo(15, 60));
        openAt(10);
        const Snap& open = after(moveTo(c.row, c.col));
        seen.push_back({&before, &open, &after(esc())});
    }
    // Resting on the title, the closed menu stays closed; the next title opens its menu,
    // and coming back opens the first one again.
    t += 20;
    const Snap& stillClosed = after(t);
    const Snap& next = after(moveTo(0, 16));
    const Snap& again = after(moveTo(0, 10));
    // Closed by Esc below the bar, the next click reaches the drive icon.
    openAt(10);
    moveTo(23, 7);
    const Snap& closedBelow = after(esc());
    clickAt(23, 7);
    moveTo(20, 40);
    run();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(seen[i].before->taken && seen[i].open->taken && seen[i].closed->taken);
        EXPECT_EQ(seen[i].open->windows, baseWindows + 2);
        EXPECT_EQ(seen[i].closed->windows, baseWindows + 1);
        EXPECT_EQ(at(*seen[i].closed, 0, 10), kOn);
        for (int r = 0; r <= 12; ++r) EXPECT_EQ(seen[i].closed->screen.rowText(r), seen[i].before->screen.rowText(r)) << r;
    }
    ASSERT_TRUE(stillClosed.taken && next.taken && again.taken && closedBelow.taken);
    EXPECT_EQ(stillClosed.windows, baseWindows + 1);
    EXPECT_EQ(next.windows, baseWindows + 2);
    EXPECT_EQ(next.front.left, 15);
    EXPECT_EQ(again.windows, baseWindows + 2);
    EXPECT_EQ(again.front.left, 9);
    EXPECT_EQ(closedBelow.windows, baseWindows + 1);
    EXPECT_EQ(kit.active(), driveIcon());
    EXPECT_EQ(w.path, "C:\\SUB\\*.*");
    EXPECT_FALSE(kit.keyReady());
}

TEST_F(MenuTest, PauseItemTogglesAndShowsItsText) {
    const Snap* texts[3];
    for (int i = 0; i < 3; ++i) {
        openAt(30);
        texts[i] = &after(moveTo(6, 40));
        clickAt(6, 40);
        moveTo(15, 40);
        moveTo(0, 60);
    }
    run();
    EXPECT_EQ(block->pauseAfterRun, 1);
    const char* expected[] = {"  Pause after File Runs: N [Alt] P  ", "  Pause after File Runs: Y [Alt] P  ",
                              "  Pause after File Runs: N [Alt] P  "};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(texts[i]->taken);
        EXPECT_EQ(texts[i]->screen.rowText(6, 28, 36), expected[i]);
        EXPECT_EQ(at(*texts[i], 6, 40), kLit);
    }
}

TEST_F(MenuTest, QuitItemEndsTheShell) {
    openAt(10);
    moveTo(11, 20);
    clickAt(11, 20);
    EXPECT_EQ(exitCodeOf([this] { run(); }), 0);
    EXPECT_EQ(block->quit, 1);
}

TEST_F(MenuTest, OpenItemOpensTheActiveDrive) {
    activate(driveIcon());
    openAt(10);
    moveTo(2, 20);
    clickAt(2, 20);
    moveTo(20, 60);
    run();
    ASSERT_EQ(shell->desk.dirWindowCount, 1);
    EXPECT_EQ(shell->desk.dirWindows[0]->path, "C:\\*.*");
}

// The enabled flags by the active object, one string per menu ('1' enabled).
std::string flags(const Shell& s) {
    std::string out;
    for (const Menu& menu : s.menus.menus) {
        for (int k = 0; k < menu.rows - 1; ++k) out += menu.items[k].enabled ? '1' : '0';
        out += '|';
    }
    return out;
}

TEST_F(MenuTest, EnabledItemsFollowTheActiveObject) {
    // Info | File | View | Sort | Options
    refreshMenus(*shell);
    EXPECT_EQ(flags(*shell), "1|0000000001|00000|0000000|1000111|") << "DEL icon";
    activate(driveIcon());
    refreshMenus(*shell);
    EXPECT_EQ(flags(*shell), "1|1100000101|00000|0000000|1000111|") << "drive icon";

    DirWindow& w = openC();  // SUB, A.TXT
    ASSERT_EQ(w.entryCount, 2);
    refreshMenus(*shell);
    EXPECT_EQ(flags(*shell), "1|0101101001|11101|1111101|1000111|") << "directory window";
    w.entries[1].selected = 1;  // one file: a relation can be made
    w.selectedCount = 1;
    refreshMenus(*shell);
    EXPECT_EQ(flags(*shell), "1|0101101001|11101|1111101|1100111|") << "one file selected";
    w.entries[0].selected = 1;  // a directory among them: no Show Info
    w.selectedCount = 2;
    refreshMenus(*shell);
    EXPECT_EQ(flags(*shell), "1|0001101001|11101|1111101|1000111|") << "a directory selected";
}

TEST_F(MenuTest, MarksAndToggledTexts) {
    DirWindow& w = openC();
    auto mark = [this](int menu, int k) { return static_cast<uint8_t>(shell->menus.menus[menu].items[k].text[0]); };
    // The arrow on the sort item of the window's order, and on no other.
    for (int order = 0; order <= 4; ++order) {
        w.sortOrder = static_cast<int16_t>(order);
        refreshMenus(*shell);
        int item = order == 0 ? 4 : order - 1;
        for (int k = 0; k <= 4; ++k) EXPECT_EQ(mark(3, k), k == item ? 0x1A : ' ') << order << "," << k;
    }
    struct { int view; bool size, date; } views[] = {{0, false, false}, {1, false, true}, {3, true, false}, {4, true, true}};
    for (auto& v : views) {
        w.viewType = static_cast<int16_t>(v.view);
        refreshMenus(*shell);
        EXPECT_EQ(mark(2, 1), v.size ? 0x1A : ' ') << v.view;
        EXPECT_EQ(mark(2, 2), v.date ? 0x1A : ' ') << v.view;
        EXPECT_EQ(mark(2, 0), ' ');
    }
    w.multiColumn = 0;
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[2].items[0].text, "  Multiple Columns  [Alt] C  ");
    w.multiColumn = 1;
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[2].items[0].text, "  Single Columns    [Alt] C  ");
    w.multiColumn = 0;
    refreshMenus(*shell);

    // On screen: sorted by date, sizes and dates shown.
    w.sortOrder = 2;
    w.viewType = 4;
    const Snap& sort = after(moveTo(0, 22));
    const Snap& view = after(moveTo(0, 16));
    closeBar();
    run();
    ASSERT_TRUE(sort.taken && view.taken);
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(sort.screen.at(row, 22).ch, row == 3 ? 0x1A : ' ') << row;
    EXPECT_EQ(at(sort, 3, 22), kOn);
    EXPECT_EQ(view.screen.rowText(2, 16, 29), "  Multiple Columns  [Alt] C  ");
    EXPECT_EQ(view.screen.at(3, 16).ch, 0x1A);
    EXPECT_EQ(view.screen.at(4, 16).ch, 0x1A);

    // Another object active: marks gone, the column text as last set.
    activate(driveIcon());
    refreshMenus(*shell);
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(mark(3, k), ' ');
    EXPECT_EQ(mark(2, 1), ' ');
    EXPECT_EQ(mark(2, 2), ' ');
    EXPECT_EQ(shell->menus.menus[2].items[0].text, "  Multiple Columns  [Alt] C  ");
    EXPECT_EQ(flags(*shell), "1|1100000101|00000|0000000|1000111|");
}

// --- the menus by keys -----------------------------------------------------------------

class KeyMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        openC();  // a directory window active: File has dimmed items and separators
        t = hb.ticks() + 5;
        baseWindows = kit.windowCount();
    }
    uint32_t press(std::initializer_list<uint16_t> codes) {
        for (uint16_t code : codes) {
            t += 6;
            hb.key(t, code);
        }
        return t;
    }
    // The item of the open pull-down (the front window at `left`) shown lit, -1 none;
    // -2 when more than one is.
    static int litItem(const Snap& snap, const PullDown& pd) {
        int lit = -1;
        for (int k = 0; k < pd.bottom - 2; ++k) {
            if (at(snap, k + 2, pd.column + 1) != kLit) continue;
            lit = lit < 0 ? k : -2;
        }
        return lit;
    }
};

constexpr uint16_t kF9 = keys::F9, kL = keys::Left, kR = keys::Right, kU = keys::Up, kD = keys::Down;

// F9 opens the first menu with its first enabled item lit; Left and Right go round the
// menus, Up and Down round the enabled items, over separators and dimmed items.
TEST_F(KeyMenuTest, KeysMoveBetweenMenusAndTheirEnabledItems) {
    struct Case {
        std::vector<uint16_t> keys;
        int menu;  // kPullDowns
        int lit;
    } cases[] = {
        {{kF9}, 0, 0},
        {{kF9, kR}, 1, 1},                      // Open is dimmed: Show Info
        {{kF9, kL}, 4, 0},                      // round to Options
        {{kF9, kR, kR, kR, kR, kR}, 0, 0},      // and round the other way
        {{kF9, kL, kR}, 0, 0},
        {{kF9, kR, kD}, 1, 3},                  // over the separator
        {{kF9, kR, kD, kD, kD}, 1, 6},
        {{kF9, kR, kD, kD, kD, kD}, 1, 9},      // over dimmed Format and a separator
        {{kF9, kR, kD, kD, kD, kD, kD}, 1, 1},  // round to the top
        {{kF9, kR, kU}, 1, 9},                  // round to the bottom
        {{kF9, kR, kR, kU}, 2, 4},              // View: over its separator
        {{kF9, kR, kR, kR, kD, kD}, 3, 2},      // Sort by Size
        {{kF9, kU, kD}, 0, 0},                  // Info's one item stays lit
    };
    std::vector<const Snap*> seen;
    for (const Case& c : cases) {
        uint32_t last = 0;
        for (uint16_t k : c.keys) last = press({k});
        seen.push_back(&after(last));
        press({keys::Esc});
    }
    run();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const PullDown& pd = kPullDowns[cases[i].menu];
        ASSERT_TRUE(seen[i]->taken);
        EXPECT_EQ(seen[i]->windows, baseWindows + 1);
        EXPECT_EQ(seen[i]->front.left, pd.column);
        EXPECT_EQ(at(*seen[i], 0, pd.column + 1), kLit);
        EXPECT_EQ(litItem(*seen[i], pd), cases[i].lit);
    }
    EXPECT_EQ(kit.windowCount(), baseWindows);
}

// Enter runs the lit item as a click on it does; Esc closes the menu, used up, with the
// screen as it was; a click outside closes it and does nothing else; the pointer, once
// it moves, lights and chooses as in any menu.
TEST_F(KeyMenuTest, EnterRunsTheItemEscAndClicksClose) {
    DirWindow& w = *shell->desk.dirWindows[0];
    const Snap& before = after(t);
    press({kF9, kR, kR, kR, kD, kD, keys::Enter});  // Sort by Size
    const Snap& sorted = after(t);
    press({kF9, kR, kD});
    const Snap& closed = after(press({keys::Esc}));
    press({kF9});
    clickAt(23, 7);  // the drive icon: not reached
    const Snap& clickedOut = after(t);
    press({kF9, kR, kR});
    moveTo(3, 20);  // View's Show Size
    const Snap& pointed = after(t);
    clickAt(3, 20);
    moveTo(15, 60);
    run();
    ASSERT_TRUE(before.taken && sorted.taken && closed.taken && clickedOut.taken && pointed.taken);
    EXPECT_EQ(w.sortOrder, sortSize);
    EXPECT_EQ(sorted.windows, baseWindows);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(closed.screen.rowText(r), sorted.screen.rowText(r)) << r;
        for (int c = 0; c < 80; ++c) ASSERT_EQ(at(closed, r, c), at(sorted, r, c)) << r << "," << c;
    }
    EXPECT_EQ(clickedOut.windows, baseWindows);
    EXPECT_EQ(kit.active(), w.handle);
    EXPECT_EQ(litItem(pointed, kPullDowns[2]), 1);
    EXPECT_TRUE(showsSize(w.viewType));
    EXPECT_EQ(kit.windowCount(), baseWindows);
    EXPECT_FALSE(kit.keyReady());
}

} // namespace
} // namespace vd::test
