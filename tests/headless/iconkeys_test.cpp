// Keys on a desktop icon: Enter runs it as a double click does, F8 removes it as a
// drop on the DEL icon does.
#include "headless/icon_fixture.h"
#include "support/file_text.h"

namespace vd::test {
namespace {

constexpr uint16_t kEnter = keys::Enter, kF8 = keys::F8;

class IconKeysTest : public IconTest {
protected:
    std::vector<std::vector<std::string>> runs;
    void SetUp() override {
        IconTest::SetUp();
        shell->cfg.runMode = 1;
        shell->startProgram = [this](bool, const std::string&, const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return 0;
        };
    }
};

TEST_F(IconKeysTest, EnterRunsTheIconsProgram) {
    cdrive.write("TWO.EXE", "MZ");
    activate(icon(1).handle);  // TWO runs TWO.EXE /X in the root of C: and pauses after
    hb.key(hb.ticks() + 5, kEnter);  // the pause ends
    keyDispatch(*shell, kEnter);
    ASSERT_EQ(runs.size(), 1u);
    std::string tail;
    for (size_t i = 1; i < runs[0].size(); ++i) tail += runs[0][i] + " ";
    EXPECT_NE(tail.find("TWO.EXE /X"), std::string::npos) << tail;
}

TEST_F(IconKeysTest, F8RemovesTheIconAndNoFile) {
    cdrive.write("WP/ONE.BAT", "x");
    const WinHandle one = icon(0).handle;
    activate(one);
    keyDispatch(*shell, kF8);
    ASSERT_EQ(desk().desktopIconCount, 2);
    EXPECT_FALSE(kit.isOpen(one));
    for (int i = 0; i < 2; ++i) EXPECT_NE(icon(i).label, "ONE");
    expectRegistry();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(readText(cdrive.path + "/WP/ONE.BAT"), "x");
    EXPECT_TRUE(m.pointerShown());
}

} // namespace
} // namespace vd::test
