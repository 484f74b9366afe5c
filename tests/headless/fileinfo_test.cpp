// The selected-file box of Show Info and the rename through its name field: the box's
// rows and colours, the name rules, the failures, the window sorted again afterwards,
// and which box Alt-N opens.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "headless/info_fixture.h"
#include "support/local_time.h"

namespace vd::test {
namespace {

constexpr uint16_t kBackspace = 0x0E08, kEnter = 0x1C0D, kCancelKey = 0x2E63;

class FileInfoTest : public InfoTest {
protected:
    // A file's host modification time, as local time.
    void dated(const std::string& rel, int year, int month, int day, int hour, int minute) {
        std::time_t when = static_cast<std::time_t>(localSeconds(year, month, day, hour, minute, 0));
        timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (cdrive.path + "/" + rel).c_str(), times, 0), 0);
    }
    std::string content(const std::string& rel) const {
        std::ifstream in(cdrive.path + "/" + rel);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Click on the name field, empty it, type `text` and Enter.
    void retype(const std::string& text) {
        click(8, 42);
        key(kBackspace, 12);
        type(text);
        key(kEnter);
        t += 3;
    }
    const Shot& fileBox() { return shotWhen(5, "Selected File Information"); }
};

TEST_F(FileInfoTest, TheBoxShowsNameSizeDateAndTime) {
    cdrive.write("REPORT.TXT", std::string(1234, 'x'));
    cdrive.write("NEW.DAT", "1234567");
    dated("REPORT.TXT", 1991, 3, 7, 9, 5);
    dated("NEW.DAT", 2024, 12, 25, 12, 0);
    start();
    DirWindow& w = openOn("C:\\*.*");
    const int windows = kit.windowCount();

    struct { const char* name; const char* size; const char* date; int timeCol; const char* time; } cases[] = {
        {"REPORT.TXT", "1234   ", "03/07/91", 38, " 9:05a"},
        {"NEW.DAT", "7      ", "12/25/24", 39, "12:00p"},  // a year from 2000 on: its last two digits
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSelection(*shell, 0);
        select(w, {c.name});
        shots.clear();
        const Shot& box = fileBox();
        scriptFromNow();
        key(kCancelKey);
        keyDispatch(*shell, 0x3100);
        ASSERT_TRUE(box.taken);
        const Screen& sc = box.screen;
        // Rows 3-20, columns 23-55: frame and interior in the box text colour.
        EXPECT_EQ(sc.at(3, 23).ch, 0xD6);
        EXPECT_EQ(sc.at(20, 55).ch, 0xBD);
        EXPECT_EQ(sc.at(3, 23).attr, kBoxText);
        EXPECT_EQ(sc.at(4, 24).attr, kBoxText);
        struct { int row, col; std::string text; uint8_t attr; } cells[] = {
            {5, 25, "  Selected File Information  ", kTitle},
            {6, 25, "(click on filename to rename)", kTitle},
            {8, 28, "Filename:", kDialogBorder}, {10, 28, "Size:", kDialogBorder},
            {12, 28, "Date:", kDialogBorder},    {14, 28, "Time:", kDialogBorder},
            {10, 39, c.size, kValue},            {12, 39, c.date, kValue},
            {14, c.timeCol, c.time, kValue},
            {8, 39, (c.name + std::string(13, ' ')).substr(0, 13), kBoxText},  // the name field, 39-51
            {17, 32, "Save", kBoxText},          {17, 41, "Cancel", kBoxText},
        };
        for (auto& cell : cells) {
            SCOPED_TRACE(cell.text);
            EXPECT_EQ(sc.rowText(cell.row, cell.col, static_cast<int>(cell.text.size())), cell.text);
            EXPECT_EQ(sc.at(cell.row, cell.col).attr, cell.attr);
        }
        EXPECT_EQ(sc.at(14, 38).attr, c.timeCol == 38 ? kValue : kBoxText);
        // The buttons: double horizontal and single vertical lines.
        for (auto [top, left, right] : {std::tuple{16, 31, 36}, {16, 40, 47}}) {
            EXPECT_EQ(sc.at(top, left).ch, 0xD5);
            EXPECT_EQ(sc.at(top + 2, right).ch, 0xBE);
            EXPECT_EQ(sc.at(top, left).attr, kDialogBorder);
        }
        EXPECT_EQ(kit.windowCount(), windows);
        EXPECT_EQ(kit.active(), w.handle);
        EXPECT_TRUE(m.pointerShown());
    }
}

// What the name field makes of a typed name, shown in the field before Save.
TEST_F(FileInfoTest, RenameThroughTheField) {
    start();
    struct { const char* typed; const char* name; const char* host; } cases[] = {
        {"new file.txt", "NEW_FILE.TXT", "new_file.txt"},  // a blank becomes "_"
        {"abcdefghijkl", "ABCDEFGH", "abcdefgh"},          // at most 8 of name
        {"readme.textf", "README.TEX", "readme.tex"},      // at most 3 of extension
        {"sub\\x.txt", "X.TXT", "x.txt"},                  // the rename stays in its directory
        {"c:y.txt", "Y.TXT", "y.txt"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        cdrive.write("OLD.TXT", "old");
        if (shell->desk.dirWindowCount == 0) openOn("C:\\*.*");
        DirWindow& w = *shell->desk.dirWindows[0];
        updateWindow(*shell, 0);
        select(w, {"OLD.TXT"});
        shots.clear();
        scriptFromNow();
        retype(c.typed);
        const Shot& field = shotAt(t);
        type("s");
        keyDispatch(*shell, 0x3100);
        ASSERT_TRUE(field.taken);
        EXPECT_EQ(field.screen.rowText(8, 39, 13), (c.name + std::string(13, ' ')).substr(0, 13));
        EXPECT_EQ(names(w), std::vector<std::string>{c.name});
        EXPECT_TRUE(exists(c.host));
        EXPECT_FALSE(exists("OLD.TXT"));
        EXPECT_EQ(content(c.host), "old");
        EXPECT_TRUE(problems.empty());
        EXPECT_TRUE(kit.escEnabled);
        ::unlink((cdrive.path + "/" + c.host).c_str());
    }
}

// Nothing is renamed: the field cleared (the old name comes back), Save without a change,
// Cancel after a change.
TEST_F(FileInfoTest, NothingRenamed) {
    cdrive.write("OLD.TXT", "old");
    start();
    DirWindow& w = openOn("C:\\*.*");
    struct { const char* name; const char* typed; std::function<void()> end; const char* field; } cases[] = {
        {"field cleared", "", [this] { type("s"); }, "OLD.TXT"},
        {"blanks only", "   ", [this] { type("S"); }, "OLD.TXT"},
        {"saved unchanged", nullptr, [this] { type("s"); }, "OLD.TXT"},
        {"cancelled", "new.txt", [this] { key(kCancelKey); }, "NEW.TXT"},
        {"Cancel button", "new.txt", [this] { click(17, 43); }, "NEW.TXT"},
    };
    const int windows = kit.windowCount();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(w, {"OLD.TXT"});
        shots.clear();
        scriptFromNow();
        if (c.typed) retype(c.typed);
        const Shot& field = shotAt(t);
        c.end();
        keyDispatch(*shell, 0x3100);
        ASSERT_TRUE(field.taken);
        EXPECT_EQ(field.screen.rowText(8, 39, 13), (c.field + std::string(13, ' ')).substr(0, 13));
        EXPECT_EQ(names(w), std::vector<std::string>{"OLD.TXT"});
        EXPECT_EQ(content("OLD.TXT"), "old");
        EXPECT_EQ(w.selectedCount, 1);  // the window was not laid out again
        EXPECT_EQ(kit.windowCount(), windows);
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(FileInfoTest, EscInTheFieldIsNotTaken) {
    cdrive.write("OLD.TXT", "old");
    start();
    DirWindow& w = openOn("C:\\*.*");
    select(w, {"OLD.TXT"});
    scriptFromNow();
    click(8, 42);
    key(kBackspace, 12);
    type("x");
    key(0x011B);
    type("y\r");
    t += 2;
    click(17, 33);  // Save
    keyDispatch(*shell, 0x3100);
    EXPECT_EQ(names(w), std::vector<std::string>{"XY"});
    EXPECT_TRUE(exists("xy"));
    EXPECT_TRUE(kit.escEnabled);
}

TEST_F(FileInfoTest, TheNewNameExists) {
    cdrive.write("A.TXT", "aaa");
    cdrive.write("B.TXT", "bbb");
    start();
    DirWindow& w = openOn("C:\\*.*");
    select(w, {"A.TXT"});
    scriptFromNow();
    retype("b.txt");
    type("s");
    keyDispatch(*shell, 0x3100);
    EXPECT_EQ(problems, std::vector<std::string>{"The new file name already exists"});
    EXPECT_EQ(names(w), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(content("A.TXT"), "aaa");
    EXPECT_EQ(content("B.TXT"), "bbb");
    EXPECT_EQ(w.selectedCount, 1);
}

// After a rename the window is in its sort order again with the renamed file the only
// selected entry; the disk is not read again.
TEST_F(FileInfoTest, SortedAgainAfterRename) {
    cdrive.mkdir("SUB");
    cdrive.write("A.TXT", "1");
    cdrive.write("B.TXT", "22");
    cdrive.write("C.TXT", "333");
    start();
    DirWindow& w = openOn("C:\\*.*");
    ASSERT_EQ(names(w), (std::vector<std::string>{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
    cdrive.write("LATE.TXT", "");  // a read of the disk would show it
    select(w, {"A.TXT"});
    scriptFromNow();
    retype("d.txt");
    type("s");
    keyDispatch(*shell, 0x3100);
    EXPECT_EQ(names(w), (std::vector<std::string>{"SUB", "B.TXT", "C.TXT", "D.TXT"}));
    for (int i = 0; i < w.entryCount; ++i) EXPECT_EQ(w.entries[static_cast<size_t>(i)].selected, i == 3) << i;
    EXPECT_EQ(w.selectedCount, 1);
    EXPECT_EQ(w.selectedBytes, 1);
    // Two columns of names: D.TXT at row 1, column 15, drawn selected; the rest are not.
    const int top = w.top + 1, left = w.left + 1;
    EXPECT_EQ(text(top + 1, left + 15, 5), "D.TXT");
    EXPECT_EQ(attr(top + 1, left + 15), 0x41);
    EXPECT_EQ(attr(top, left + 15), 0x31);
    EXPECT_EQ(attr(top + 1, left), 0x31);
    EXPECT_TRUE(exists("d.txt"));
    EXPECT_FALSE(exists("A.TXT"));

    // In directory order the entry stays where it was.
    w.sortOrder = 0;
    clearSelection(*shell, 0);
    const int at = find(w, "B.TXT");
    select(w, {"B.TXT"});
    scriptFromNow();
    retype("a.txt");
    type("s");
    keyDispatch(*shell, 0x3100);
    EXPECT_EQ(w.entries[static_cast<size_t>(at)].name, std::string("A.TXT"));
    EXPECT_EQ(w.entries[static_cast<size_t>(at)].selected, 1);
    EXPECT_EQ(w.selectedCount, 1);
}

// Alt-N opens the file box for exactly one selected file, the Show Info box for other
// selections and for a drive icon, and nothing while a directory is selected.
TEST_F(FileInfoTest, WhichBoxAltNOpens) {
    cdrive.mkdir("SUB");
    cdrive.write("A.TXT", "a");
    cdrive.write("B.TXT", "b");
    start();
    DirWindow& w = openOn("C:\\*.*");
    enum Box { kNone, kFile, kInfo };
    struct { const char* name; std::function<void()> setup; Box box; } cases[] = {
        {"one file", [&] { select(w, {"A.TXT"}); }, kFile},
        {"nothing selected", [] {}, kInfo},
        {"two files", [&] { select(w, {"A.TXT", "B.TXT"}); }, kInfo},
        {"a directory", [&] { select(w, {"SUB"}); }, kNone},
        {"a file and a directory", [&] { select(w, {"SUB", "A.TXT"}); }, kNone},
        {"drive icon", [this] { activateDriveIcon(); }, kInfo},
        {"DEL icon",
         [this] {
             setActiveHighlight(*shell, 0);
             kit.activate(shell->desk.delIcon.handle);
             setActiveHighlight(*shell, 1);
         },
         kNone},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        setActiveHighlight(*shell, 0);
        kit.activate(w.handle);
        setActiveHighlight(*shell, 1);
        clearSelection(*shell, 0);
        c.setup();
        shots.clear();
        const Shot& file = fileBox();
        const Shot& info = shotWhen(16, "Continue");
        scriptFromNow();
        key(kCancelKey);  // closes either box
        keyDispatch(*shell, 0x3100);
        while (!hb.scriptDone()) m.pump(1);
        m.flushKeys();
        EXPECT_EQ(file.taken, c.box == kFile);
        EXPECT_EQ(info.taken, c.box == kInfo);
    }
}

} // namespace
} // namespace vd::test
