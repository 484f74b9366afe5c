// The command table: one row a key and a menu item, and a key acts exactly when its
// menu item is enabled, whatever is active.
#include <set>
#include <utility>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dispatch/commands.h"
#include "shell/programs/relations.h"

namespace vd::test {
namespace {

TEST(CommandTable, NoTwoRowsShareAKeyOrAnItem) {
    std::set<uint16_t> keys;
    std::set<std::pair<int, int>> items;
    for (const Command& c : commands()) {
        ASSERT_NE(c.run, nullptr);
        ASSERT_TRUE(c.key != 0 || c.menu != kNoMenu) << "a row with neither key nor item";
        if (c.key != 0) {
            EXPECT_TRUE(keys.insert(c.key).second) << std::hex << c.key;
        }
        if (c.menu == kNoMenu) continue;
        EXPECT_TRUE(items.insert({c.menu, c.item}).second) << int{c.menu} << "," << int{c.item};
        ASSERT_NE(c.text, nullptr);
        // The menu runs an item without a key at once, with no active object found.
        if (c.key == 0) {
            EXPECT_TRUE(c.needs == kNeedsNothing && c.when == nullptr) << c.text;
        }
        EXPECT_EQ(commandAt(c.menu, c.item), &c);
    }
    for (uint16_t key : keys) EXPECT_EQ(commandForKey(key)->key, key);
    EXPECT_EQ(commandForKey(0), nullptr);
}

// The keys named for characters give what typing the character gives.
TEST(CommandTable, CharacterKeysAreTheTypedCharacters) {
    for (auto [key, ch] : {std::pair{keys::Space, ' '}, {keys::Minus, '-'}, {keys::Question, '?'}})
        EXPECT_EQ(key, keyCodeForChar(static_cast<uint8_t>(ch))) << ch;
}

class CommandTableTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        cdrive.mkdir("SUB");
        cdrive.write("A.TXT", "abc");
        start();
    }
    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    // The enabled flags, one string per menu ('1' enabled).
    std::string flags() const {
        std::string out;
        for (const Menu& menu : shell->menus.menus) {
            for (int k = 0; k < menu.rows - 1; ++k) out += menu.items[k].enabled ? '1' : '0';
            out += '|';
        }
        return out;
    }
    // Every row with a key and a menu item: the key's command is that row, and it is
    // available exactly when the refreshed item is enabled.
    void expectKeysFollowItems(const char* state) {
        SCOPED_TRACE(state);
        refreshMenus(*shell);
        const Target t = activeTarget(*shell, 2);
        int enabled = 0, disabled = 0;
        for (const Command& c : commands()) {
            if (c.key == 0 || c.menu == kNoMenu) continue;
            const MenuItem& item = shell->menus.menus[c.menu].items[c.item];
            ASSERT_EQ(commandForKey(c.key), &c);
            EXPECT_EQ(available(*shell, c, t), item.enabled == 1) << item.text;
            ++(item.enabled ? enabled : disabled);
        }
        EXPECT_GT(enabled, 0);
        EXPECT_GT(disabled, 0);
    }
};

TEST_F(CommandTableTest, MenusAsBuiltBeforeTheFirstRefresh) {
    // Info | File | View | Sort | Options: separators and Establish Relation dimmed.
    EXPECT_EQ(flags(), "1|1101101101|11101|1111101|1010111|");
    EXPECT_EQ(shell->menus.menus[kOptionsMenu].items[4].text, "  Pause after File Runs    [Alt] P  ");
    EXPECT_EQ(shell->menus.menus[kViewMenu].items[0].text, "  Single Columns    [Alt] C  ");
    EXPECT_EQ(shell->menus.menus[kInfoMenu].items[1].text, "");  // beyond the menu's items
}

TEST_F(CommandTableTest, AKeyActsExactlyWhenItsItemIsEnabled) {
    expectKeysFollowItems("DEL icon");
    activate(shell->desk.driveIcons[0]->handle);
    expectKeysFollowItems("drive icon");

    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    DirWindow& w = *shell->desk.dirWindows.back();
    ASSERT_EQ(w.entryCount, 2);  // SUB, A.TXT
    expectKeysFollowItems("directory window");
    w.entries[1].selected = 1;
    w.selectedCount = 1;
    expectKeysFollowItems("one file selected");
    w.entries[0].selected = 1;
    w.selectedCount = 2;
    expectKeysFollowItems("a directory selected");

    shell->desk.relations.push_back(std::make_unique<Relation>());
    shell->desk.relationCount = 1;
    expectKeysFollowItems("a relation");
}

} // namespace
} // namespace vd::test
