// The keyboard dispatch: each key's command under its condition, keys that do nothing,
// and keys typed ahead of a running command.
#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>

#include "support/fork_run.h"
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

// Feeds key codes straight to keyDispatch and checks what they change while one of three objects
// is active. Two tables drive the parameterised tests: for a kActs row, make sets the active
// object, then the setup step, the key and the check step follow; for a kIdle row, a State taken
// before the key is compared with one taken after it. Both rest on the small C: tree that SetUp
// writes before start, whose root lists three entries. Separate tests cover ending the shell, the
// menu text and keys left waiting.
enum class Active { DelIcon, DriveIcon, DirWindow };

// A failing row names its key and what was active.
void printRow(const char* name, uint16_t key, Active active, std::ostream* os) {
    // Indexed by the enum's value, so the names must stay in the order of Active.
    static const char* const kActiveNames[] = {"the DEL icon", "a drive icon", "a directory window"};
    *os << name << " (key 0x" << std::hex << std::uppercase << key << std::dec << ", "
        << kActiveNames[static_cast<int>(active)] << " active)";
}

// C:\ holds SUB (X.EXE, Y.TXT), A.TXT and B.COM.
class KeyTest : public ShellTest {
public:
    using ShellTest::block;
    using ShellTest::hb;
    using ShellTest::kit;
    using ShellTest::shell;

    // Makes `what` the active object; a directory window is opened on C:.
    void make(Active what) {
        // DelIcon needs no branch: the DEL icon is already active after start. A failed ASSERT
        // leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        if (what == Active::DirWindow) {
            ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
        } else if (what == Active::DriveIcon) {
            // setActiveHighlight takes no object and works on the active one, so the old object
            // loses its highlight before the switch and the new one gains it after.
            setActiveHighlight(*shell, 0);
            kit.activate(shell->desk.driveIcons[0]->handle);
            setActiveHighlight(*shell, 1);
        }
    }
    // Valid only while a directory window is open; state() checks windows() first.
    DirWindow& w() { return *shell->desk.dirWindows[0]; }
    int windows() const { return shell->desk.dirWindowCount; }
    // Shows `path` in the window, as the user would have reached it.
    void show(const std::string& path) {
        w().path = path;
        m.hidePointer();
        ASSERT_EQ(readDirectory(*shell, w(), 0), 1);
    }
    // Calls the dispatcher directly, without the event loop, so the effects can be checked as soon
    // as it returns.
    void key(uint16_t code) { keyDispatch(*shell, code); }

    // Everything a key could change.
    struct State {
        Screen screen;
        WinHandle active = 0;
        int windows = 0;
        int16_t pause = 0;
        std::string path;
        int16_t sortOrder = 0, viewType = 0, multiColumn = 0;
        int32_t selected = 0;
        // A new field must be added both here and in state(), or a key that changes it would still
        // pass as idle.
        bool operator==(const State& o) const {
            return screen.cells == o.screen.cells && active == o.active &&
                   windows == o.windows && pause == o.pause && path == o.path && sortOrder == o.sortOrder &&
                   viewType == o.viewType && multiColumn == o.multiColumn && selected == o.selected;
        }
    };
    State state() {
        State st;
        st.screen = m.screen;
        st.active = kit.active();
        st.windows = windows();
        st.pause = block->pauseAfterRun;
        // Without a window these fields keep their defaults, so two states with no window compare
        // equal on them.
        if (windows() > 0) {
            st.path = w().path;
            st.sortOrder = w().sortOrder;
            st.viewType = w().viewType;
            st.multiColumn = w().multiColumn;
            st.selected = w().selectedCount;
        }
        return st;
    }

protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The root then lists SUB, A.TXT and B.COM, the three entries that the Esc and Space rows
        // count.
        cdrive.mkdir("SUB");
        cdrive.write("SUB/X.EXE", "x");
        cdrive.write("SUB/Y.TXT", "y");
        cdrive.write("A.TXT", "abc");
        cdrive.write("B.COM", "b");
        start();
    }
};

// Test names may hold only letters, digits and underscores, so "Esc root all files" becomes
// "Esc_root_all_files". Row names must still differ within a table after this.
std::string testName(const char* text) {
    std::string out;
    // isalnum is undefined for negative values, which a plain char can have, hence the cast.
    for (const char* p = text; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

// --- keys that act ------------------------------------------------------------------------
using Step = std::function<void(KeyTest&)>;
struct ActRow {
    const char* name;
    uint16_t key;
    Active active;
    Step setup;  // after the object is made active
    Step check;  // the effect
};
// GoogleTest finds this overload through the row's namespace and uses it in place of a byte dump.
void PrintTo(const ActRow& row, std::ostream* os) { printRow(row.name, row.key, row.active, os); }

// A step that does nothing, since calling an empty std::function would throw.
const Step none = [](KeyTest&) {};
// Sets the field without laying the window out again, so the width that viewIs expects has to come
// from the command.
Step viewFrom(int16_t view) { return [view](KeyTest& t) { t.w().viewType = view; }; }
// Alt-S switches between 0 and 3 and between 1 and 4, Alt-D between 0 and 1 and between 3 and 4.
// From view 4, Alt-S gives view 1 and width 30.
Step viewIs(int16_t view, int16_t width) {
    return [view, width](KeyTest& t) {
        EXPECT_EQ(t.w().viewType, view);
        EXPECT_EQ(t.w().columnWidth, width);  // laid out anew
    };
}
// The F1 row starts from order 0, so the 1 it expects can only come from the key.
Step sortIs(int16_t order) { return [order](KeyTest& t) { EXPECT_EQ(t.w().sortOrder, order); }; }
Step pauseFrom(int16_t v) { return [v](KeyTest& t) { t.block->pauseAfterRun = v; }; }
// Starting from 5 shows that a nonzero value goes to 0; flipping the lowest bit would give 4.
Step pauseIs(int16_t v) { return [v](KeyTest& t) { EXPECT_EQ(t.block->pauseAfterRun, v); }; }
// The lambda keeps only the pointer, so pass a string literal.
Step pathIs(const char* path) { return [path](KeyTest& t) { EXPECT_EQ(t.w().path, path); }; }
Step showing(const char* path) { return [path](KeyTest& t) { t.show(path); }; }

// A code holds the scan code in its high byte and the character in its low byte. Both minus keys
// end in 2D but differ in scan code, so each has its own row.
const ActRow kActs[] = {
    {"Esc root all files", 0x011B, Active::DirWindow, showing("C:\\SUB\\*.EXE"),
     [](KeyTest& t) {
         // Esc resets directory and template together, while minus keeps the template:
         // C:\SUB\*.TXT becomes C:\*.TXT.
         EXPECT_EQ(t.w().path, "C:\\*.*");
         EXPECT_EQ(t.w().entryCount, 3);
     }},
    {"minus leaves the directory", 0x0C2D, Active::DirWindow, showing("C:\\SUB\\*.*"), pathIs("C:\\*.*")},
    {"keypad minus leaves the directory", 0x4A2D, Active::DirWindow, showing("C:\\SUB\\*.TXT"), pathIs("C:\\*.TXT")},
    {"Backspace clears the selection", 0x0E08, Active::DirWindow,
     [](KeyTest& t) {
         // The flags and the count are stored separately, so the setup fills in both.
         for (int i = 0; i < t.w().entryCount; ++i) t.w().entries[i].selected = 1;
         t.w().selectedCount = t.w().entryCount;
     },
     [](KeyTest& t) { EXPECT_EQ(t.w().selectedCount, 0); }},
    {"Space selects all", 0x3920, Active::DirWindow, none, [](KeyTest& t) { EXPECT_EQ(t.w().selectedCount, 3); }},
    {"AltS adds sizes", 0x1F00, Active::DirWindow, viewFrom(0), viewIs(3, 21)},
    {"AltS removes sizes", 0x1F00, Active::DirWindow, viewFrom(4), viewIs(1, 30)},
    {"AltS adds sizes to dates", 0x1F00, Active::DirWindow, viewFrom(1), viewIs(4, 39)},
    {"AltD adds dates", 0x2000, Active::DirWindow, viewFrom(0), viewIs(1, 30)},
    {"AltD removes dates", 0x2000, Active::DirWindow, viewFrom(4), viewIs(3, 21)},
    {"AltD adds dates to sizes", 0x2000, Active::DirWindow, viewFrom(3), viewIs(4, 39)},
    {"AltC one column", 0x2E00, Active::DirWindow, none,
     [](KeyTest& t) {
         EXPECT_EQ(t.w().multiColumn, 0);
         EXPECT_EQ(t.w().columns, 1);
     }},
    {"AltC several columns", 0x2E00, Active::DirWindow, [](KeyTest& t) { t.w().multiColumn = 0; },
     [](KeyTest& t) {
         EXPECT_EQ(t.w().multiColumn, 1);
         EXPECT_EQ(t.w().columns, 2);
     }},
    {"F1 by name", 0x3B00, Active::DirWindow, [](KeyTest& t) { t.w().sortOrder = 0; }, sortIs(1)},
    {"F2 by date", 0x3C00, Active::DirWindow, none, sortIs(2)},
    {"F3 by size", 0x3D00, Active::DirWindow, none, sortIs(3)},
    {"F4 by type", 0x3E00, Active::DirWindow, none, sortIs(4)},
    {"F5 directory order", 0x3F00, Active::DirWindow, none, sortIs(0)},
    {"F10 selects a template", 0x4400, Active::DirWindow,
     [](KeyTest& t) {
         // The dialog runs inside the key call, so its input is scheduled beforehand, starting
         // five ticks ahead and one key a tick. Keys already waiting at dispatch could be dropped.
         uint32_t at = t.hb.ticks() + 5;
         for (uint16_t k : std::initializer_list<uint16_t>{0x092A, 0x342E, 0x1474, 0x2D78, 0x1474, 0x1C0D}) t.hb.key(at++, k);  // *.txt Enter
     },
     [](KeyTest& t) {
         // Typed in lower case, stored in upper case.
         EXPECT_EQ(t.w().path, "C:\\*.TXT");
         EXPECT_EQ(t.w().entryCount, 2);  // SUB and A.TXT
     }},
    {"Ins opens the drive", 0x5200, Active::DriveIcon, none,
     [](KeyTest& t) {
         // Stops here if no window opened, as w() would then index an empty list.
         ASSERT_EQ(t.windows(), 1);
         EXPECT_EQ(t.w().path, "C:\\*.*");
         EXPECT_EQ(t.kit.active(), t.w().handle);
     }},
    {"Del closes the window", 0x5300, Active::DirWindow, none,
     [](KeyTest& t) {
         EXPECT_EQ(t.windows(), 0);
         EXPECT_EQ(t.kit.active(), t.shell->desk.delIcon.handle);  // the object beneath
         EXPECT_EQ(t.shell->desk.delIcon.highlight, 1);
     }},
    {"AltP with a drive icon", 0x1900, Active::DriveIcon, none, pauseIs(1)},
    {"AltP turns it off", 0x1900, Active::DelIcon, pauseFrom(1), pauseIs(0)},
    {"AltP any other value counts as on", 0x1900, Active::DirWindow, pauseFrom(5), pauseIs(0)},
};

class KeyActs : public KeyTest, public ::testing::WithParamInterface<ActRow> {};

TEST_P(KeyActs, RunsItsCommand) {
    const ActRow& row = GetParam();
    // Without the macro, a failed make would let the row run on the wrong object.
    ASSERT_NO_FATAL_FAILURE(make(row.active));
    row.setup(*this);
    key(row.key);
    row.check(*this);
    // Checked for all rows: a command must leave the pointer visible and no key waiting.
    EXPECT_TRUE(m.pointerShown());
    EXPECT_FALSE(kit.keyReady());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyActs, ::testing::ValuesIn(kActs),
                         [](const ::testing::TestParamInfo<ActRow>& p) { return testName(p.param.name); });

// --- keys that do nothing -----------------------------------------------------------------
// Keys outside the table, and keys whose condition does not hold.
struct IdleRow {
    const char* name;
    uint16_t key;
    Active active;
};
void PrintTo(const IdleRow& row, std::ostream* os) { printRow(row.name, row.key, row.active, os); }

// Several rows differ from a working key in one byte: letter S is 0x1F53 and Alt-S 0x1F00, Ctrl-X
// is 0x2D18 and Alt-X 0x2D00. Others send a working key with the wrong object active.
const IdleRow kIdle[] = {
    {"ShiftF1", 0x5400, Active::DirWindow},
    {"CtrlA", 0x1E01, Active::DirWindow},
    {"CtrlF1", 0x5E00, Active::DirWindow},
    {"CtrlX", 0x2D18, Active::DriveIcon},
    {"letter a", 0x1E61, Active::DirWindow},
    {"letter x", 0x2D78, Active::DriveIcon},
    {"letter S", 0x1F53, Active::DirWindow},
    {"AltZ", 0x2C00, Active::DirWindow},
    {"Esc with a drive icon", 0x011B, Active::DriveIcon},
    {"minus with a drive icon", 0x0C2D, Active::DriveIcon},
    {"Space with the DEL icon", 0x3920, Active::DelIcon},
    {"AltS with a drive icon", 0x1F00, Active::DriveIcon},
    {"F4 with the DEL icon", 0x3E00, Active::DelIcon},
    {"F10 with a drive icon", 0x4400, Active::DriveIcon},
    {"Ins with a directory window", 0x5200, Active::DirWindow},
    {"Del with a drive icon", 0x5300, Active::DriveIcon},
    {"AltF with a directory window", 0x2100, Active::DirWindow},
    {"AltM with a drive icon", 0x3200, Active::DriveIcon},
    {"AltR with nothing selected", 0x1300, Active::DirWindow},
    {"AltE with no relation", 0x1200, Active::DirWindow},
};

class KeyIdle : public KeyTest, public ::testing::WithParamInterface<IdleRow> {};

TEST_P(KeyIdle, ChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(make(GetParam().active));
    // Taken after make, so that opening the window does not count as a change.
    State before = state();
    key(GetParam().key);
    EXPECT_TRUE(state() == before);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyIdle, ::testing::ValuesIn(kIdle),
                         [](const ::testing::TestParamInfo<IdleRow>& p) { return testName(p.param.name); });

// --- the rest -----------------------------------------------------------------------------
TEST_F(KeyTest, AltXEndsTheShell) {
    make(Active::DirWindow);
    // This command ends the process instead of returning, so it runs through exitCodeOf and cannot
    // be a kActs row.
    EXPECT_EQ(exitCodeOf([this] { key(0x2D00); }), 0);
    EXPECT_EQ(block->quit, 1);
}

TEST_F(KeyTest, AltPShowsInTheOptionsMenu) {
    // A reference, so the comparisons below see the text that refreshMenus writes into the item.
    const std::string& text = shell->menus.menus[4].items[4].text;
    key(0x1900);
    refreshMenus(*shell);
    EXPECT_EQ(text, "  Pause after File Runs: Y [Alt] P  ");
    key(0x1900);
    refreshMenus(*shell);
    EXPECT_EQ(text, "  Pause after File Runs: N [Alt] P  ");
}

// The key is read with stuffed keys first; whatever is still waiting afterwards is dropped.
TEST_F(KeyTest, KeysTypedAheadAreDropped) {
    make(Active::DirWindow);
    // The three keys choose different orders, 2, 3 and 4, so the final order tells which one ran.
    kit.stuffKey(0x3C00);        // F2
    hb.key(hb.ticks(), 0x3D00);  // F3, already in the keyboard buffer
    hb.key(hb.ticks(), 0x3E00);  // F4
    ASSERT_TRUE(kit.keyReady());
    // kReadKey makes the dispatcher fetch the key itself; the stuffed F2 comes before the buffered
    // F3.
    key(kReadKey);
    EXPECT_EQ(w().sortOrder, 2);
    EXPECT_FALSE(kit.keyReady());

    // Typed on while a command runs: the template dialog takes its line, the rest goes.
    uint32_t at = hb.ticks() + 5;
    // All three arrive at the same tick, once the dialog is up. Enter accepts the template
    // unchanged; F5 would set the order to 0 and Alt-P the pause to 1.
    for (uint16_t k : std::initializer_list<uint16_t>{0x1C0D, 0x3F00, 0x1900}) hb.key(at, k);  // Enter, F5, Alt-P
    key(0x4400);
    // Gives a key that was wrongly kept the chance to act before the checks.
    run();
    EXPECT_EQ(w().path, "C:\\*.*");
    EXPECT_EQ(w().sortOrder, 2);
    EXPECT_EQ(block->pauseAfterRun, 0);
}

} // namespace
} // namespace vd::test
