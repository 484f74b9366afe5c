// The keyboard cursor of a directory window: its moves and the scrolling that keeps it
// in view, Enter, Insert and F8 on its entry, the jump to a typed name, the mouse
// taking over, and the cursor kept on its entry across re-reads and layouts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "headless/dirwin_fixture.h"
#include "shell/dispatch/commands.h"

namespace vd::test {
namespace {

constexpr uint16_t kUp = keys::Up, kDown = keys::Down, kLeft = keys::Left, kRight = keys::Right;
constexpr uint16_t kPgUp = keys::PgUp, kPgDn = keys::PgDn, kHome = keys::Home, kEnd = keys::End;
constexpr uint16_t kEnter = keys::Enter, kIns = keys::Ins, kF8 = keys::F8, kAltC = keys::AltC, kF3 = keys::F3;
constexpr uint16_t kOk = 0x184F, kCancel = 0x2E43;

class CursorTest : public DirWinTest {
protected:
    void open() {
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    }
    void key(uint16_t k) { keyDispatch(*shell, k); }
    // Typed as the keyboard gives it, at tick `at`.
    void type(char ch, uint32_t at) {
        hb.key(at, keyCodeForChar(static_cast<uint8_t>(ch)));
        run();
    }
    int rowsDown() { return win().firstShown / win().columns; }
    int entryNamed(const char* name) {
        for (int i = 0; i < win().entryCount; ++i)
            if (std::strcmp(win().entries[static_cast<size_t>(i)].name, name) == 0) return i;
        ADD_FAILURE() << name << " not listed";
        return 0;
    }
    std::string cursorOn() {
        return win().cursor == kNoCursor ? "" : std::string(win().entries[static_cast<size_t>(win().cursor)].name);
    }
    // Every entry in view shows its text in its colours, the cursor's swapped.
    void expectDrawn() {
        const DirWindow& w = win();
        for (int r = 0; r < w.height; ++r)
            for (int c = 0; c < w.columns; ++c) {
                const int i = w.firstShown + r * w.columns + c;
                if (i >= w.entryCount) return;
                const FileEntry& e = w.entries[static_cast<size_t>(i)];
                auto plain = static_cast<uint8_t>((e.isFile ? w.fileColor : w.dirColor) |
                                                  (e.selected ? w.selectColor : w.backColor));
                const int row = w.top + 1 + r, col = w.left + 1 + c * (w.columnWidth + 3);
                EXPECT_EQ(text(row, col, 12), formatEntry(w, e)) << "entry " << i;
                EXPECT_EQ(attr(row, col), i == w.cursor ? swapAttr(plain) : plain) << "entry " << i;
            }
    }
};

// --- moving ---------------------------------------------------------------------------------

// 40 files in C:\, F00.TXT to F39.TXT: 2 columns of 12 rows show 24 and scroll down to
// row 8; one column scrolls down to row 28.
struct Step {
    const char* name;
    uint16_t key;
    int cursor, rowsDown;
};
struct Layout {
    const char* name;
    bool oneColumn;
    std::vector<Step> steps;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

const Layout kLayouts[] = {
    {"TwoColumns", false,
     {{"Right shows it on the first entry in view", kRight, 0, 0}, {"Right", kRight, 1, 0},
      {"Down scrolls along", kDown, 3, 1}, {"Left", kLeft, 2, 1}, {"PgDn to the last row", kPgDn, 26, 8},
      {"Down at the last row", kDown, 28, 8}, {"End", kEnd, 39, 8}, {"Right at the end", kRight, 39, 8},
      {"Down at the end", kDown, 39, 8}, {"Up scrolls along", kUp, 37, 7}, {"PgUp to the top", kPgUp, 13, 0},
      {"Up at the top", kUp, 11, 0}, {"Home", kHome, 0, 0}, {"Left at the start", kLeft, 0, 0},
      {"Up at the start", kUp, 0, 0}}},
    {"OneColumn", true,
     {{"Down scrolls and shows it in view", kDown, 1, 1}, {"Down", kDown, 2, 2}, {"Right", kRight, 3, 2},
      {"PgDn", kPgDn, 15, 14}, {"End", kEnd, 39, 28}, {"PgUp", kPgUp, 27, 16}, {"Left", kLeft, 26, 16},
      {"Home", kHome, 0, 0}}},
    {"EndFirst", false, {{"End shows it on the last entry", kEnd, 39, 8}, {"Home", kHome, 0, 0}}},
};

class CursorMoves : public CursorTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(CursorMoves, KeepItInViewAsTheWindowScrolls) {
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        file(name);
    }
    ASSERT_NO_FATAL_FAILURE(open());
    if (GetParam().oneColumn) key(kAltC);
    ASSERT_EQ(win().columns, GetParam().oneColumn ? 1 : 2);
    EXPECT_EQ(win().cursor, kNoCursor);
    for (const Step& st : GetParam().steps) {
        SCOPED_TRACE(st.name);
        key(st.key);
        EXPECT_EQ(win().cursor, st.cursor);
        EXPECT_EQ(rowsDown(), st.rowsDown);
        expectDrawn();
    }
    EXPECT_TRUE(m.pointerShown());
}

INSTANTIATE_TEST_SUITE_P(Cursor, CursorMoves, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

// The wheel scrolls the cursor out of view; the next key brings it back.
TEST_F(CursorTest, AKeyBringsAScrolledAwayCursorBack) {
    for (int i = 0; i < 40; ++i) file("F" + std::to_string(10 + i) + ".TXT");
    ASSERT_NO_FATAL_FAILURE(open());
    key(kRight);
    hb.wheel(hb.ticks() + 2, win().top + 3, win().left + 5, 3);  // 9 rows down
    run();
    ASSERT_EQ(rowsDown(), 8);
    EXPECT_EQ(win().cursor, 0);
    key(kRight);
    EXPECT_EQ(win().cursor, 1);
    EXPECT_EQ(rowsDown(), 0);
    expectDrawn();
}

// A press in the window takes the cursor away (the entry is drawn plain), whether it
// picks an entry or only makes the window active.
TEST_F(CursorTest, TheMouseTakesItAway) {
    file("A.TXT");
    file("B.TXT");
    ASSERT_NO_FATAL_FAILURE(open());
    key(kRight);
    key(kRight);
    ASSERT_EQ(cursorOn(), "B.TXT");
    hb.click(hb.ticks() + 2, win().top + 1, win().left + 2);
    run();
    EXPECT_EQ(win().cursor, kNoCursor);
    EXPECT_EQ(selectedNames(win()), std::vector<std::string>{"A.TXT"});
    expectDrawn();

    key(kRight);
    ASSERT_EQ(win().cursor, 0);
    setActiveHighlight(*shell, 0);
    kit.activate(shell->desk.driveIcons[0]->handle);
    setActiveHighlight(*shell, 1);
    hb.click(hb.ticks() + 2, win().top + 2, win().left + 2);
    run();
    EXPECT_EQ(kit.active(), win().handle);
    EXPECT_EQ(win().cursor, kNoCursor);
    expectDrawn();
}

// --- kept across re-reads and layouts --------------------------------------------------------

TEST_F(CursorTest, StaysOnItsEntryWhenTheWindowIsReadAgainOrLaidOut) {
    for (int i = 0; i < 30; ++i) file("F" + std::to_string(10 + i) + ".TXT", static_cast<size_t>(40 - i));
    ASSERT_NO_FATAL_FAILURE(open());
    key(kRight);
    setCursor(*shell, 0, entryNamed("F15.TXT"));
    key(kF3);  // by size: F39 first, F15 near the end
    EXPECT_EQ(cursorOn(), "F15.TXT");
    EXPECT_EQ(win().cursor, 24);
    EXPECT_EQ(rowsDown(), 1);  // its row is the last in view
    expectDrawn();

    key(kAltC);  // one column: laid out anew, the cursor still in view
    EXPECT_EQ(cursorOn(), "F15.TXT");
    EXPECT_EQ(win().firstShown, 24 - 11);
    expectDrawn();

    // Its file gone: the entry at its place; a directory of no entries has none.
    ::unlink((cdrive.path + "/F15.TXT").c_str());
    updateWindow(*shell, 0);
    EXPECT_EQ(win().cursor, 24);
    expectDrawn();
    for (int i = 0; i < 30; ++i) ::unlink((cdrive.path + "/F" + std::to_string(10 + i) + ".TXT").c_str());
    updateWindow(*shell, 0);
    EXPECT_EQ(win().cursor, kNoCursor);
}

// --- Enter, Insert ---------------------------------------------------------------------------

// C:\ holds SUB (IN.TXT), PROG.EXE and NOTE.TXT, which opens through its relation.
class CursorEnterTest : public CursorTest {
protected:
    std::vector<std::vector<std::string>> runs;
    void SetUp() override {
        CursorTest::SetUp();
        cdrive.mkdir("SUB");
        file("SUB/IN.TXT");
        file("PROG.EXE", 2);
        file("NOTE.TXT");
        ASSERT_NO_FATAL_FAILURE(open());
        shell->cfg.runMode = 1;
        shell->startProgram = [this](bool, const std::string&, const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return 0;
        };
        auto r = std::make_unique<Relation>();
        r->extension1 = ".TXT";
        r->programName = "EDIT.COM";
        r->programPath = "C:\\*.*";
        shell->desk.relations.push_back(std::move(r));
        shell->desk.relationCount = 1;
        key(kRight);
    }
    std::string lastTail() {
        std::string out;
        if (!runs.empty())
            for (size_t i = 1; i < runs.back().size(); ++i) out += runs.back()[i] + "|";
        return out;
    }
};

TEST_F(CursorEnterTest, EnterDoesWhatADoubleClickDoes) {
    struct Case {
        const char* name;
        const char* entry;
        const char* path;      // the window's path afterwards
        const char* cursorOn;  // the cursor's entry afterwards
        const char* runs;      // what the interpreter was handed ("" nothing)
    } cases[] = {
        {"a directory", "SUB", "C:\\SUB\\*.*", "..", ""},
        {"..", "..", "C:\\*.*", "SUB", ""},
        {"a program", "PROG.EXE", "C:\\*.*", "PROG.EXE", "PROG.EXE"},
        {"a document", "NOTE.TXT", "C:\\*.*", "NOTE.TXT", "EDIT.COM C:\\NOTE.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        kit.activate(win().handle);
        setCursor(*shell, 0, entryNamed(c.entry));
        key(kEnter);
        EXPECT_EQ(win().path, c.path);
        EXPECT_EQ(cursorOn(), c.cursorOn);
        if (*c.runs) {
            EXPECT_NE(lastTail().find(c.runs), std::string::npos) << lastTail();
        } else {
            EXPECT_TRUE(runs.empty());
        }
        if (kit.active() == win().handle) expectDrawn();
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(CursorEnterTest, InsertTurnsTheSelectionOverAndGoesDown) {
    key(kEnter);  // into SUB: "..", IN.TXT
    ASSERT_EQ(win().path, "C:\\SUB\\*.*");
    key(kIns);  // ".." is never selected
    EXPECT_EQ(win().selectedCount, 0);
    EXPECT_EQ(cursorOn(), "IN.TXT");
    key(kIns);
    EXPECT_EQ(selectedNames(win()), std::vector<std::string>{"IN.TXT"});
    EXPECT_EQ(cursorOn(), "IN.TXT");  // the last entry: it stays
    expectDrawn();
    key(kIns);
    EXPECT_EQ(win().selectedCount, 0);
    EXPECT_EQ(win().selectedBytes, 0);
    expectDrawn();
}

// Without a cursor Enter and Insert leave the window as it is.
TEST_F(CursorTest, EnterAndInsertNeedTheCursor) {
    file("A.TXT");
    ASSERT_NO_FATAL_FAILURE(open());
    const Screen before = m.screen;
    for (uint16_t k : {kEnter, kIns, kF8, keyCodeForChar('a')}) key(k);
    EXPECT_TRUE(m.screen.cells == before.cells);
    EXPECT_EQ(win().cursor, kNoCursor);
}

// --- the jump to a typed name ---------------------------------------------------------------

TEST_F(CursorTest, TypedCharactersJumpToTheNextNameBeginningWithThem) {
    for (const char* name : {"7UP.TXT", "ALPHA.TXT", "APPLE.TXT", "AVOCADO.TXT", "BANANA.TXT", "BAR.TXT"}) file(name);
    ASSERT_NO_FATAL_FAILURE(open());
    key(kRight);
    ASSERT_EQ(cursorOn(), "7UP.TXT");
    const uint32_t t = hb.ticks() + 5;
    struct Typed {
        char ch;
        uint32_t at;
        const char* cursorOn;
    } typed[] = {
        {'a', t, "ALPHA.TXT"},
        {'a', t + 2, "APPLE.TXT"},        // the same letter again: the next one
        {'v', t + 4, "AVOCADO.TXT"},      // "AV"
        {'b', t + 40, "BANANA.TXT"},
        {'a', t + 58, "BANANA.TXT"},      // "BA" within the second (18 ticks)
        {'r', t + 77, "BANANA.TXT"},      // a second later "R" alone: no name
        {'b', t + 78, "BAR.TXT"},         // "RB" none, so "B" from the next entry
        {'7', t + 120, "7UP.TXT"},        // round to the start
        {'x', t + 121, "7UP.TXT"},
    };
    for (const Typed& k : typed) {
        SCOPED_TRACE(std::string(1, k.ch) + " at " + std::to_string(k.at - t));
        type(k.ch, k.at);
        EXPECT_EQ(cursorOn(), k.cursorOn);
    }
    // Typed faster than the jumps go, a name is taken whole (other keys typed ahead are
    // dropped).
    for (char ch : {'a', 'v', 'o'}) hb.key(t + 200, keyCodeForChar(static_cast<uint8_t>(ch)));
    run();
    EXPECT_EQ(cursorOn(), "AVOCADO.TXT");
    expectDrawn();
}

// In the long-name view the names shown are the host names, in any case.
TEST_F(CursorTest, TheLongNameViewJumpsByTheNamesItShows) {
    file("A.TXT");
    file("AB.TXT");
    file("ab.x.txt");
    ASSERT_NO_FATAL_FAILURE(open());
    key(0x2600);  // Alt-L
    ASSERT_TRUE(win().longNames);
    key(kRight);
    for (char ch : std::string("ab.x")) hb.key(hb.ticks() + 2, keyCodeForChar(static_cast<uint8_t>(ch)));
    run();
    ASSERT_TRUE(cursorShown(win()));
    EXPECT_EQ(hostNameOf(win(), win().entries[static_cast<size_t>(win().cursor)]), "ab.x.txt");
}

// --- F8 --------------------------------------------------------------------------------------

// The selection, or else the cursor's entry, goes through the DEL icon's confirmation.
TEST_F(CursorTest, F8DeletesTheSelectionOrTheCursorsEntry) {
    file("A.TXT");
    file("B.TXT");
    file("C.TXT");
    cdrive.mkdir("DIR");
    file("DIR/IN.TXT");
    ASSERT_NO_FATAL_FAILURE(open());
    key(kRight);
    struct Case {
        const char* name;
        std::vector<const char*> select;  // selected first; the cursor on the last one
        const char* cursorOn;
        uint16_t answer;
        std::vector<std::string> left;  // what C:\ holds afterwards
    } cases[] = {
        {"cancelled", {}, "A.TXT", kCancel, {"DIR", "A.TXT", "B.TXT", "C.TXT"}},
        {"the cursor's file", {}, "B.TXT", kOk, {"DIR", "A.TXT", "C.TXT"}},
        {"the selection, not the cursor's", {"A.TXT"}, "C.TXT", kOk, {"DIR", "C.TXT"}},
        {"the cursor's directory and all in it", {}, "DIR", kOk, {"C.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : c.select) toggleEntry(*shell, 0, entryNamed(name));
        setCursor(*shell, 0, entryNamed(c.cursorOn));
        std::string box;
        hb.onWait = [&](uint32_t, const Screen& sc) {
            if (box.empty()) box = sc.rowText(8, 28, 22);
        };
        hb.key(hb.ticks() + 2, c.answer);
        key(kF8);
        hb.onWait = nullptr;
        EXPECT_NE(box.find("About to DELETE"), std::string::npos) << box;
        EXPECT_EQ(names(), c.left);
        EXPECT_EQ(win().selectedCount, 0);
        EXPECT_TRUE(m.pointerShown());
    }
    EXPECT_TRUE(::access((cdrive.path + "/C.TXT").c_str(), F_OK) == 0);
}

// --- Alt-H -----------------------------------------------------------------------------------

class KeyHelpBox : public CursorTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(KeyHelpBox, ShowsEveryKeyCentredUntilAKey) {
    hb.size = GetParam();
    ASSERT_NO_FATAL_FAILURE(open());
    const Screen before = m.screen;
    Screen shown;
    hb.key(hb.ticks() + 3, keyCodeForChar('q'));
    keepingFirstScreen(shown, [&] {
        keyDispatch(*shell, 0x2300);
        return 0;
    });
    std::string all;
    for (int r = 0; r < shown.rows(); ++r) all += shown.rowText(r) + "\n";
    const std::vector<std::string> lines = keyHelpLines();
    EXPECT_GT(lines.size(), 40u);
    for (const std::string& line : lines) EXPECT_NE(all.find(line), std::string::npos) << line;
    EXPECT_NE(all.find("Alt-H  This key help"), std::string::npos);
    EXPECT_NE(all.find("A-Z0-9 Jump to a name"), std::string::npos);
    // The frame as far from the left edge as from the right, and from the top as from
    // the bottom (within a cell).
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int r = 0; r < shown.rows(); ++r)
        for (int c = 0; c < shown.cols(); ++c)
            if (shown.at(r, c).ch == 0xD6 && top < 0) top = r, left = c;  // the top-left corner
    ASSERT_GE(top, 0);
    for (int c = left + 1; c < shown.cols(); ++c)
        if (shown.at(top, c).ch == 0xB7) right = c;
    for (int r = top + 1; r < shown.rows(); ++r)
        if (shown.at(r, left).ch == 0xD3) bottom = r;
    EXPECT_LE(std::abs(left - (shown.cols() - 1 - right)), 1);
    EXPECT_LE(std::abs(top - (shown.rows() - 1 - bottom)), 1);
    // Closed by the key, which does nothing else.
    EXPECT_TRUE(m.screen.cells == before.cells);
    EXPECT_FALSE(kit.keyReady());
    EXPECT_TRUE(m.pointerShown());
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyHelpBox, ::testing::Values(ScreenSize{25, 80}, ScreenSize{43, 132}),
                         [](const auto& size) {
                             return std::to_string(size.param.cols) + "x" + std::to_string(size.param.rows);
                         });

// The manual's KEYS table lists every line of the box, key and help text alike.
TEST(KeyHelp, TheManualListsEveryLine) {
    std::ifstream in(VD_TEST_SUPPORT_DIR "/../../docs/vardeck.1");
    ASSERT_TRUE(in) << "docs/vardeck.1 beside the tests";
    std::vector<std::string> rows;
    bool inKeys = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) inKeys = line == ".SH KEYS";
        if (!inKeys) continue;
        for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
        rows.push_back(line);
    }
    ASSERT_FALSE(rows.empty()) << "no KEYS section";
    for (const std::string& help : keyHelpLines()) {
        std::string key = help.substr(0, 7);
        key.erase(key.find_last_not_of(' ') + 1);
        const std::string row = key + "\t" + help.substr(7) + "\t";
        EXPECT_NE(std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(row, 0) == 0; }),
                  rows.end())
            << row;
    }
}

} // namespace
} // namespace vd::test
