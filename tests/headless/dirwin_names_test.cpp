// The names a directory window shows keep naming their entries (or nothing) while the
// window shows them, and are forgotten once no window does.
#include <cstdio>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {
namespace {

class WindowNamesTest : public ShellTest {
protected:
    DirWindow& win(int i) { return *shell->desk.dirWindows[static_cast<size_t>(i)]; }
    std::vector<std::string> names(int i) {
        std::vector<std::string> out;
        for (int k = 0; k < win(i).entryCount; ++k) out.push_back(win(i).entries[static_cast<size_t>(k)].name);
        return out;
    }
};

TEST_F(WindowNamesTest, AWindowKeepsTheNamesItShowsUntilItCloses) {
    cdrive.write("My Document.docx", "old");
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    ASSERT_EQ(names(0), (std::vector<std::string>{"MYDOCU~1.DOC"}));
    // Gone from the host, and a new name that cuts alike: while the first window shows
    // the old name, the new entry is named otherwise, in a second window too.
    std::remove((cdrive.path + "/My Document.docx").c_str());
    cdrive.write("My Documents.docx", "new");
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    ASSERT_EQ(win(1).entryCount, 1);
    EXPECT_NE(names(1)[0], "MYDOCU~1.DOC");
    std::string host;
    EXPECT_FALSE(dos->longName("C:\\MYDOCU~1.DOC", host));
    // Closed, the first window holds nothing: the next read of C:\ forgets the old name.
    const size_t before = dos->nameTableSize().records;
    closeDirWindow(*shell, win(0));
    ASSERT_EQ(shell->desk.dirWindowCount, 1);
    ASSERT_EQ(readDirectory(*shell, win(0), 0), 1);
    EXPECT_EQ(dos->nameTableSize().records, before - 1);
    EXPECT_EQ(win(0).entryCount, 1);
}

TEST_F(WindowNamesTest, ReadingAgainGivesUpTheNamesShownBefore) {
    // Rounds of new names in the directory of the one window, read again each time:
    // the table keeps what exists, not every name there ever was.
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    for (int round = 0; round < 6; ++round) {
        for (int k = 0; k < 200; ++k) {
            cdrive.write("Weekly report " + std::to_string(round * 200 + k) + ".txt", "");
            if (round > 0) std::remove((cdrive.path + "/Weekly report " + std::to_string((round - 1) * 200 + k) + ".txt").c_str());
        }
        ASSERT_EQ(readDirectory(*shell, win(0), 0), 1);
        ASSERT_EQ(win(0).entryCount, 200);
        EXPECT_EQ(dos->nameTableSize().records, 200u) << "round " << round;
    }
}

}  // namespace
}  // namespace vd::test
