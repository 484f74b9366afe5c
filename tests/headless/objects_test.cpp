// The window registry and the drive icons made at start-up.
#include "support/fork_run.h"
#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"

namespace vd::test {
namespace {

// Checks the registry that maps window handles to desktop entries, and the row of drive icons
// built from the drive map. Tests that need a running desktop call start(), while those that work
// on an empty registry or make the icons themselves call makeShell(). Failing allocations are set
// by their number, counted from the failNth call. Paths that end the process run inside
// exitCodeOf, and the parent then checks the exit code and block->quit.
class ObjectsTest : public ShellTest {};

TEST_F(ObjectsTest, FindWindowIsQuietOnlyWithCode11) {
    start();
    // Start-up output is dropped so that the comparisons below see only what findWindow prints.
    m.teletyped.clear();
    EXPECT_EQ(findWindow(*shell, 999, 11), -1);
    EXPECT_EQ(m.teletyped, "");
    EXPECT_EQ(findWindow(*shell, 999, 7), -1);
    EXPECT_EQ(m.teletyped, "\n                Error *7* in find window type!");
    int del = findWindow(*shell, shell->desk.delIcon.handle, 3);
    ASSERT_GE(del, 0);
    EXPECT_EQ(shell->desk.windowList[del]->kind, kindDelIcon);
}

// Removing slot 0 of 101, 102, 103 leaves 103, 102, so an index kept across a removal may name
// another window.
TEST_F(ObjectsTest, RemovingAnEntryMovesTheLastIntoItsSlot) {
    makeShell();
    for (int h : {101, 102, 103}) {
        int e = addWindowEntry(*shell);
        shell->desk.windowList[e]->handle = static_cast<int16_t>(h);
    }
    removeWindowEntry(*shell, 0);
    ASSERT_EQ(shell->desk.windowCount(), 2);
    EXPECT_EQ(shell->desk.windowList[0]->handle, 103);
    EXPECT_EQ(shell->desk.windowList[1]->handle, 102);
    removeWindowEntry(*shell, 1);
    removeWindowEntry(*shell, 0);
    EXPECT_EQ(shell->desk.windowCount(), 0);
    EXPECT_EQ(addWindowEntry(*shell), 0);
}

TEST_F(ObjectsTest, AddWindowEntryFailsCleanlyWithoutMemory) {
    makeShell();
    m.alloc.failNth(1);
    EXPECT_EQ(addWindowEntry(*shell), -1);
    m.alloc.failNth(2);  // the entry, then the array
    EXPECT_EQ(addWindowEntry(*shell), -1);
    EXPECT_EQ(shell->desk.windowCount(), 0);
}

TEST_F(ObjectsTest, ShrinkFailureIsFatalAndStopsTheLauncher) {
    start();
    // Queued beforehand, because the fatal box waits for a key inside the call.
    hb.key(hb.ticks() + 1, 0x1C0D);  // acknowledges the fatal box
    int code = exitCodeOf([&] {
        m.alloc.failNth(1);
        removeWindowEntry(*shell, 0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(block->quit, 1);
}

struct Layout {
    const char* name;
    std::vector<char> letters;        // drives in the map; A and B are floppies
    std::vector<std::string> labels;  // icons expected, in order
    std::vector<int> lefts;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class DriveIconLayout : public ObjectsTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(DriveIconLayout, IconsFromTheDriveMap) {
    const Layout& p = GetParam();
    // Keeps the directories behind the map's paths in being until the test ends.
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<DriveMapEntry> map;
    for (char l : p.letters) {
        dirs.push_back(std::make_unique<TempDir>());
        map.push_back({l, dirs.back()->path, l <= 'B'});
    }
    start(map);
    auto& icons = shell->desk.driveIcons;
    ASSERT_EQ(icons.size(), p.labels.size());
    for (size_t j = 0; j < icons.size(); ++j) {
        EXPECT_EQ(std::string(1, static_cast<char>(icons[j]->letter)) + ":", p.labels[j]);
        // Icons are 9 columns apart from column 5, up to 50: the fifth is at 5 + 4 * 9 = 41, and
        // the sixth and later ones all lie at 50.
        EXPECT_EQ(icons[j]->left, p.lefts[j]) << j;
        EXPECT_EQ(icons[j]->right, p.lefts[j] + 5);
        EXPECT_EQ(icons[j]->top, 22);
        EXPECT_EQ(icons[j]->bottom, 24);
    }
}

// A missing B: does not stop the scan, as A, C, D gives three icons, but a gap after C: does, so
// E: gets none.
INSTANTIATE_TEST_SUITE_P(
    Maps, DriveIconLayout,
    ::testing::Values(
        Layout{"OneFloppyCD", {'A', 'C', 'D'}, {"A:", "C:", "D:"}, {5, 14, 23}},
        Layout{"NoHardDrive", {'A', 'B'}, {"A:", "B:"}, {5, 14}},
        Layout{"GapEndsTheScan", {'C', 'E'}, {"C:"}, {5}},
        Layout{"EightDrives", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
               {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:"}, {5, 14, 23, 32, 41, 50, 50, 50}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ObjectsTest, DriveIconAllocationFailureIsFatal) {
    makeShell();
    hb.key(1, 0x1C0D);  // "Hit a key to exit..."
    int code = exitCodeOf([&] {
        // The child says whether the message was printed before it ended.
        shell->exitProcess = [&](int c) {
            bool said = m.teletyped == "\nNot EVEN enoug RAM to open all the drive icons!!\n\n    Hit a key to exit...";
            // A failed EXPECT in the child would not reach the parent, so a wrong message becomes
            // exit code 42.
            _exit(said ? c : 42);
        };
        m.alloc.failNth(2, true);  // the list array passes, the first record fails
        createDriveIcons(*shell);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(block->quit, 1);
}

}  // namespace
}  // namespace vd::test
