// The long-name view: Alt-L shows a window's entries by their host names (UTF-8, bytes
// that are no text and control characters as "?", cut names marked), sorted, matched,
// selected and dropped as in the 8.3 view; Show Info renames to any host name; the
// title shows the host path.
#include <sys/stat.h>

#include "headless/info_fixture.h"
#include "support/cell_text.h"
#include "support/file_text.h"

#include "shell/desktop/desktop.h"

namespace vd::test {
namespace {

constexpr uint16_t kBackspace = keys::Backspace, kEnter = keys::Enter, kAltN = keys::AltN;

const std::string k255(std::string(251, 'a') + ".txt");

class LongViewTest : public InfoTest {
protected:
    DirWindow& win(int i = 0) { return *shell->desk.dirWindows[static_cast<size_t>(i)]; }
    // Interior row r of window i as UTF-8, the whole width.
    std::string row(int r, int i = 0) {
        return cellText(m.screen, win(i).top + 1 + r, win(i).left + 1, win(i).width);
    }
    std::string padded(const std::string& utf8, int cells) {
        return utf8 + std::string(static_cast<size_t>(cells), ' ');
    }
    void altL() { keyDispatch(*shell, keys::AltL); }
    std::vector<std::string> hostNames(int i = 0) {
        std::vector<std::string> out;
        for (int k = 0; k < win(i).entryCount; ++k) out.emplace_back(hostNameOf(win(i), win(i).entries[static_cast<size_t>(k)]));
        return out;
    }
    int findHost(const std::string& host) {
        for (int k = 0; k < win().entryCount; ++k)
            if (hostNameOf(win(), win().entries[static_cast<size_t>(k)]) == host) return k;
        ADD_FAILURE() << "no entry " << host;
        return 0;
    }
};

// A table of names as the 27 cells of a names-only window show them, in the order the
// view sorts them by (case-blind host names).
TEST_F(LongViewTest, NamesShowAsTheHostHasThem) {
    struct Case {
        std::string host, shown;  // shown: the cells' text, blanks to the width left off
        int cells;                // the cells the shown text takes
    } cases[] = {
        {k255, std::string(26, 'a') + "\u2026", 27},           // cut, with the mark
        {"bad\xff\xfe.txt", "bad??.txt", 9},                    // no UTF-8: "?" a byte
        {"Grüße.txt", "Grüße.txt", 9},                          // in CP437
        {"Letter to Alice.doc", "Letter to Alice.doc", 19},     // these two clash as
        {"Letter to Bob.doc", "Letter to Bob.doc", 17},         // aliases
        {"new\nline", "new?line", 8},                            // control characters
        {"tab\there\x7f", "tab?here?", 9},
        {"x日本語の文書です、とても長い名前.txt", "x日本語の文書です、とても \u2026", 27},  // a blank for half a glyph
        {"Ελληνικά.txt", "Ελληνικά.txt", 12},                  // beyond CP437
        {"日本語の文書です.txt", "日本語の文書です.txt", 20},  // double width
    };
    for (const Case& c : cases) cdrive.write(c.host, "x");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    const Screen before = m.screen;
    altL();
    ASSERT_TRUE(win().longNames);
    ASSERT_EQ(win().entryCount, static_cast<int>(std::size(cases)));
    EXPECT_EQ(win().columns, 1);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].shown);
        EXPECT_EQ(hostNameOf(win(), win().entries[k]), cases[k].host);
        EXPECT_EQ(row(static_cast<int>(k)), padded(cases[k].shown, 27 - cases[k].cells));
    }
    // The aliases differ; each row names its own file.
    EXPECT_STRNE(win().entries[3].name, win().entries[4].name);
    // A double-width glyph: its code point and the right half after it.
    const Cell& wide = cell(win().top + 10, win().left + 1);
    EXPECT_EQ(wide.wide, U'日');
    EXPECT_EQ(cell(win().top + 10, win().left + 2).wide, kWideTail);
    EXPECT_EQ(text(win().top + win().height + 1, win().left + 1, 20), "10 Files in 10 bytes");
    // Back in the 8.3 view every cell is as it was.
    altL();
    EXPECT_FALSE(win().longNames);
    for (int r = 0; r < m.screen.rows(); ++r)
        for (int col = 0; col < m.screen.cols(); ++col) ASSERT_EQ(m.screen.at(r, col), before.at(r, col)) << r << "," << col;
}

// Sizes and dates stand at the window's right end; a cut name keeps its mark before them.
TEST_F(LongViewTest, FieldsAtTheRightEnd) {
    cdrive.write("Quarterly report 2026 final.xlsx", "12345");
    cdrive.mkdir("Projects");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    win().viewType = viewSize;
    altL();
    ASSERT_EQ(win().width, 27);
    EXPECT_EQ(row(0), "Projects" + std::string(14, ' ') + "<DIR>");
    EXPECT_EQ(row(1), "Quarterly report\u2026" + std::string(9, ' ') + "5");
}

// Name and type orders go by the host names; the others as in the 8.3 view.
TEST_F(LongViewTest, SortedByHostNames) {
    for (const char* n : {"b.zip", "Apple pie.txt", "cherry.doc", "apple.zip"}) cdrive.write(n, "");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    altL();
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"Apple pie.txt", "apple.zip", "b.zip", "cherry.doc"}));
    setSortOrder(*shell, sortType);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"cherry.doc", "Apple pie.txt", "apple.zip", "b.zip"}));
}

// A template matches the 8.3 name as always, and in the long-name view the host name too.
TEST_F(LongViewTest, TemplatesMatchHostNamesToo) {
    cdrive.write("notes.markdown", "");
    cdrive.write("plain.txt", "");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    struct { const char* path; bool longNames; std::vector<std::string> hosts; } cases[] = {
        {"C:\\*.MARKDOWN", false, {}},
        {"C:\\*.MARKDOWN", true, {"notes.markdown"}},
        {"C:\\NOTES~1.MAR", true, {"notes.markdown"}},
        {"C:\\*.TXT", true, {"plain.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        win().path = c.path;
        win().longNames = c.longNames;
        ASSERT_EQ(readDirectory(*shell, win(), 0), 1);
        std::vector<std::string> hosts;
        for (int k = 0; k < win().entryCount; ++k) {
            std::string host;
            ASSERT_TRUE(dos->longName(std::string("C:\\") + win().entries[static_cast<size_t>(k)].name, host));
            hosts.push_back(host);
        }
        EXPECT_EQ(hosts, c.hosts);
    }
}

// Show Info in the long-name view shows the host name and renames the file to any name
// a Linux file may have, never over another entry.
TEST_F(LongViewTest, ShowInfoRenamesToAnyHostName) {
    const std::string old = "old name.txt";
    struct Case {
        std::string typed, host, problem;  // host: the file's name afterwards
    } cases[] = {
        {"Quarterly report 2026 final.xlsx", "Quarterly report 2026 final.xlsx", ""},
        {"Gr\x81\xE1" "e.txt", "Grüße.txt", ""},  // typed in CP437, named in UTF-8
        {k255, k255, ""},
        {k255 + "b", k255, ""},  // the field takes no more than 255 bytes
        {"taken.txt", old, "The new file name already exists"},
        {"a/b.txt", old, "A file name cannot hold \"/\""},
    };
    cdrive.write("taken.txt", "t");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    altL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        cdrive.write(old, "old");
        updateWindow(*shell, 0);
        addEntry(*shell, 0, findHost(old));
        problems.clear();
        shots.clear();
        scriptFromNow();
        const Shot& box = shotWhen(5, "Selected File Information");
        click(9, 30);
        key(kBackspace, static_cast<int>(old.size()));
        type(c.typed);
        key(kEnter);
        t += 3;
        const Shot& field = shotAt(t);
        type("s");
        keyDispatch(*shell, kAltN);
        ASSERT_TRUE(box.taken && field.taken);
        EXPECT_EQ(cellText(box.screen, 9, 25, 29), old + std::string(29 - old.size(), ' '));
        EXPECT_EQ(box.screen.rowText(8, 39, 12), "OLDNAM~1.TXT");  // the 8.3 name above it
        // The field shows the edited name from its start, cut with the mark.
        const std::u32string edited = fitGlyphs(hostNameGlyphs(c.problem.empty() ? c.host : c.typed), 29, U'\u2026');
        EXPECT_EQ(cellText(field.screen, 9, 25, 29), padded(glyphsUtf8(edited), 29 - glyphsWidth(edited)));
        EXPECT_EQ(problems, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
        EXPECT_EQ(readText(cdrive.path + "/" + c.host), "old");
        EXPECT_EQ(readText(cdrive.path + "/taken.txt"), "t");
        // Renamed or not, the file is the one selected entry.
        ASSERT_EQ(win().selectedCount, 1);
        EXPECT_TRUE(win().entries[static_cast<size_t>(findHost(c.host))].selected);
        if (c.problem.empty()) ::unlink((cdrive.path + "/" + c.host).c_str());
    }
}

// The title shows the host directory where it fits the window, the DOS path otherwise.
TEST_F(LongViewTest, TheTitleShowsTheHostPath) {
    cdrive.mkdir("Sub folder");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    win().path = "C:\\SUBFOL~1\\*.*";
    altL();
    const std::string host = cdrive.path + "/Sub folder";
    ASSERT_GT(host.size(), 27u);
    EXPECT_EQ(text(win().top, win().left + 7, 15), "C:\\SUBFOL~1\\*.*");
    zoomWindow(*shell, 0);
    ASSERT_GE(win().width, static_cast<int16_t>(host.size()));
    const int start = win().left + (win().width + 2 - static_cast<int>(host.size())) / 2;
    EXPECT_EQ(text(win().top, start, static_cast<int>(host.size())), host);
    EXPECT_EQ(attr(win().top, start), 0x4F);
    moveWindow(*shell, 0);  // the button already up: the window stays, its title comes back
    EXPECT_EQ(text(win().top, start, static_cast<int>(host.size())), host);
}

} // namespace
} // namespace vd::test
