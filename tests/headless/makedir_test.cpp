// Make directory: the input window pre-filled with the window's directory, upper case,
// the drive followed by the typed text, the failures, and the window read again.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "headless/info_fixture.h"

namespace vd::test {
namespace {

constexpr uint16_t kBackspace = 0x0E08, kEnter = 0x1C0D, kEsc = 0x011B;

class MakeDirTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        cdrive.mkdir("DOS");
        cdrive.mkdir("DOS/OLD");
        cdrive.write("DOS/F.TXT", "f");
        cdrive.mkdir("ELSE");
        start();
    }
    bool isDir(const std::string& rel) const { return std::filesystem::is_directory(cdrive.path + "/" + rel); }
    size_t entriesOf(const std::string& rel) const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(cdrive.path + "/" + rel)) n += e.exists();
        return n;
    }
    bool has(const DirWindow& w, const std::string& name) const {
        std::vector<std::string> all = names(w);
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    // Alt-M with a marked entry, so that a read of the window shows (it clears the marks).
    int makeDir(DirWindow& w) {
        w.entries[static_cast<size_t>(find(w, "F.TXT"))].selected = 1;
        keyDispatch(*shell, 0x3200);
        return w.entries[static_cast<size_t>(find(w, "F.TXT"))].selected == 0;
    }
};

TEST_F(MakeDirTest, PrefilledWithTheDirectoryAndUpperCase) {
    DirWindow& w = openOn("C:\\DOS\\*.*");
    const Shot& prefilled = shotWhen(5, "Enter Directory Name");
    const Shot& typed = shotWhen(6, "\\DOS\\NEW");
    scriptFromNow();
    type("new");
    key(kEnter);
    EXPECT_EQ(makeDir(w), 1);  // read again

    ASSERT_TRUE(prefilled.taken);
    const Screen& sc = prefilled.screen;
    // Rows 5-7, columns 0-77, double lines; the title centred.
    EXPECT_EQ(sc.at(5, 0).ch, 0xC9);
    EXPECT_EQ(sc.at(7, 77).ch, 0xBC);
    EXPECT_EQ(sc.at(5, 0).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(5, 29, 20), "Enter Directory Name");
    EXPECT_EQ(sc.at(5, 29).attr, kTitle);
    EXPECT_EQ(sc.rowText(6, 1, 6), "\\DOS\\ ");
    EXPECT_EQ(sc.at(6, 1).attr, kBoxText);
    EXPECT_EQ(sc.at(6, 76).attr, kBoxText);
    ASSERT_TRUE(typed.taken);
    EXPECT_EQ(typed.screen.rowText(6, 1, 9), "\\DOS\\NEW ");

    EXPECT_TRUE(isDir("DOS/new"));  // the host name in lower case
    EXPECT_TRUE(has(w, "NEW"));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(kit.active(), w.handle);
    EXPECT_TRUE(m.pointerShown());
    EXPECT_TRUE(kit.escEnabled);
    EXPECT_FALSE(m.screen.cursorVisible);
}

// The drive followed by the text alone: made in the drive's current directory, which
// is not the window's.
TEST_F(MakeDirTest, TheDriveAndTheTextAlone) {
    DirWindow& w = openOn("C:\\DOS\\*.*");
    ASSERT_TRUE(dos->changeDir("C:\\ELSE"));  // as after entering ELSE in another window
    scriptFromNow();
    key(kBackspace, 5);
    type("NEW");
    key(kEnter);
    EXPECT_EQ(makeDir(w), 1);
    EXPECT_TRUE(isDir("ELSE/new"));
    EXPECT_FALSE(isDir("DOS/new"));
    EXPECT_TRUE(problems.empty());
}

TEST_F(MakeDirTest, FailuresChangeNothing) {
    DirWindow& w = openOn("C:\\DOS\\*.*");
    const size_t before = entriesOf("DOS");
    struct { const char* name; const char* text; bool esc; } cases[] = {
        {"Esc", "NEW", true},
        {"an existing directory", "OLD", false},
        {"an existing file", "F.TXT", false},
        {"a missing parent", "NO\\SUB", false},
        {"not a DOS name", "TOOLONGNAME", false},
        {"the directory itself", "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        scriptFromNow();
        type(c.text);
        key(c.esc ? kEsc : kEnter);
        EXPECT_EQ(makeDir(w), 0);  // not read again
        EXPECT_EQ(problems, std::vector<std::string>{"Unable to create directory"});
        EXPECT_EQ(entriesOf("DOS"), before);
        EXPECT_TRUE(kit.escEnabled);
        EXPECT_EQ(kit.active(), w.handle);
        EXPECT_TRUE(m.pointerShown());
        w.entries[static_cast<size_t>(find(w, "F.TXT"))].selected = 0;
    }
    EXPECT_FALSE(isDir("new"));
}

// Make a Directory from the File menu is Alt-M.
TEST_F(MakeDirTest, FromTheFileMenu) {
    DirWindow& w = openOn("C:\\DOS\\*.*");
    scriptFromNow();
    hb.move(t, 0, 10);
    hb.move(t + 5, 8, 12);  // "  Make a Directory [Alt] M  "
    hb.click(t + 10, 8, 12);
    t += 15;
    type("MENU\r");
    run();
    EXPECT_TRUE(isDir("DOS/menu"));
    EXPECT_TRUE(has(w, "MENU"));
}

} // namespace
} // namespace vd::test
