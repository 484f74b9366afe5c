// The command table: one row a key and an object, one a menu item, and a key acts
// exactly when its menu item is enabled, whatever is active.
#include <cstring>
#include <set>
#include <utility>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dispatch/commands.h"
#include "shell/programs/relations.h"

namespace vd::test {
namespace {

// A key has at most one row for each kind of active object, and each of its rows is
// the one the key finds for the objects that row needs.
TEST(CommandTable, NoTwoRowsShareAKeyForOneObjectOrAnItem) {
    DirWindow dir;
    DriveIcon drive;
    DesktopIcon icon;
    const std::pair<uint8_t, Target> objects[] = {
        {kNeedsDirWindow, Target{.dir = &dir}},
        {kNeedsDriveIcon, Target{.drive = &drive}},
        {kNeedsDesktopIcon, Target{.icon = &icon}},
        {kNeedsNothing, Target{}},  // the DEL icon
    };
    std::set<std::pair<uint16_t, uint8_t>> keys;  // key and kind of object
    std::set<std::pair<int, int>> items;
    for (const Command& c : commands()) {
        ASSERT_NE(c.run, nullptr);
        ASSERT_TRUE(c.key != 0 || c.keyClass || c.menu != kNoMenu) << "a row with neither key nor item";
        if (c.key != 0 || c.keyClass) {
            ASSERT_NE(c.help, nullptr) << std::hex << c.key;
            EXPECT_LE(std::strlen(c.help), static_cast<size_t>(kHelpTextWidth)) << c.help;
        }
        for (const auto& [need, t] : objects) {
            const bool serves = c.needs == kNeedsNothing || (c.needs & need) != 0;
            if (c.key != 0 && serves) {
                EXPECT_TRUE(keys.insert({c.key, need}).second) << std::hex << c.key << " twice for " << int{need};
                EXPECT_EQ(commandForKey(c.key, t), &c) << std::hex << c.key << " for " << int{need};
            }
            if (c.key != 0 && !serves) {
                EXPECT_NE(commandForKey(c.key, t), &c) << std::hex << c.key;
            }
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
    for (const auto& [need, t] : objects) EXPECT_EQ(commandForKey(0, t), nullptr);
    // A class of keys takes only what no single row of its object has: '-' still leaves
    // the directory, 'a' and '7' jump.
    const Target inWindow{.dir = &dir};
    const Command* jump = commandForKey(keyCodeForChar('a'), inWindow);
    ASSERT_NE(jump, nullptr);
    EXPECT_NE(jump->keyClass, nullptr);
    EXPECT_EQ(commandForKey(keyCodeForChar('7'), inWindow), jump);
    EXPECT_EQ(commandForKey(keys::Minus, inWindow)->key, keys::Minus);
    EXPECT_EQ(commandForKey(keyCodeForChar('a'), Target{.drive = &drive}), nullptr);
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
            // The key runs this row exactly when the item is enabled (another row of
            // the key may serve another object).
            const bool runs = commandForKey(c.key, t) == &c && available(*shell, c, t);
            EXPECT_EQ(runs, item.enabled == 1) << item.text;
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
