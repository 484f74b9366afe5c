// The kit's formatted input and pick list, driven by scripted keys and mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "platform/headless.h"

namespace vd {
namespace {

// Queues keys, clicks and pointer moves on a headless backend, each with a tick number, and then
// calls the kit's input or pickList, which waits until one of them ends it. The script has to be
// complete before the call, because the call returns only at its end; the idle routine and the
// pick list's callback are the two ways to look at the screen meanwhile. Results are checked
// through the return value, kit.error and the screen cells. The table tests build a new backend,
// machine and kit for each case, while the other tests share those of the fixture.
constexpr uint16_t E = keys::Enter, X = keys::Esc, BS = keys::Backspace, L = keys::Left;

struct KitDialogs : ::testing::Test {
    // The order of these three members matters: the machine is built on the backend and the kit on
    // the machine, and they are destroyed in reverse.
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};

    // Schedules typed text and special keys, one per tick from tick 1.
    void type(const std::vector<uint16_t>& codes) {
        uint32_t t = hb.lastEventTick();
        for (uint16_t k : codes) hb.key(++t, k);
    }
    static std::vector<uint16_t> chars(const std::string& s) {
        std::vector<uint16_t> v;
        for (unsigned char c : s) v.push_back(keyCodeForChar(c));
        return v;
    }
    static std::vector<uint16_t> cat(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::string text(int r, int c, int len) const { return m.screen.rowText(r, c, len); }
    bool screenIs(const Screen& s) const {
        return s.cells == m.screen.cells;
    }
};

// Each case types keys into a field and checks what input returns. In "FFF" the keys abcd give
// "abd", since d overwrites the last position. In "abc", two Lefts put the cursor on b, and
// Backspace removes the a and closes the gap: "bc". In "ab", one Left puts it on b, which x
// overwrites: "ax". The option E reverses escEnabled either way, so the same letter switches Esc
// off in one case and on in another.
TEST_F(KitDialogs, InputPositionClassesAndEditing) {
    struct Case {
        const char* format;
        std::vector<uint16_t> keys;
        int ret;
        std::string result;
        bool escEnabled = true;
    } cases[] = {
        {"FFFFFFFF", cat(chars("abc"), {E}), 1, "abc"},
        {"!U! FFFFFFFF", cat(chars("abc"), {E}), 1, "ABC"},
        {"FFFF", cat(chars("a*b?"), {E}), 1, "ab"},                 // F: no wildcards
        {"WWWWWWWW", cat(chars("a*.?x\\:"), {E}), 1, "a*.?x\\:"},
        {"FFFFFFFFFF", cat(chars("_-!#$%&'(@"), {E}), 1, "_-!#$%&'(@"},
        {"FFFF", cat(chars("a/b|"), {E}), 1, "ab"},
        {"****", cat(chars("a b/"), {E}), 1, "a b/"},
        {"UUU", cat(chars("a1b"), {E}), 1, "AB"},                   // U: letters, forced upper
        {"<YN>", cat(chars("xn"), {E}), 1, "N"},                     // stored as listed
        {"<Yn>", cat(chars("N"), {E}), 1, "n"},
        {"!U!<YN>", cat(chars("y"), {E}), 1, "Y"},
        {"FFF", cat(chars("abcd"), {E}), 1, "abd"},                 // full: the last is replaced
        {"FFFF", cat(chars("abc"), cat({BS}, cat(chars("d"), {E}))), 1, "abd"},
        {"FFFF", cat(chars("abc"), {L, L, BS, E}), 1, "bc"},
        {"FFFF", cat(chars("ab"), cat({L}, cat(chars("x"), {E}))), 1, "ax"},  // overwrite
        {"****", cat(chars("ab  "), {E}), 1, "ab"},                // trailing blanks trimmed
        {"FFFF", {E}, 1, ""},
        {"FFFF", cat(chars("ab"), {X}), 0, ""},                     // Esc empties
        {"FFFF", cat(chars("ab"), cat({X}, cat(chars("c"), {E}))), 1, "abc", false},
        {"!E!FFFF", cat(chars("ab"), cat({X}, cat(chars("c"), {E}))), 1, "abc"},  // E toggles
        {"!UE!FFFF", cat(chars("ab"), {X}), 0, "", false},
        {"'.'!U!WWW", cat(chars("exe"), {E}), 1, "EXE"},            // the prompt is not input
    };
    for (const auto& c : cases) {
        HeadlessBackend b;
        Machine mm(b);
        Kit k(mm);
        k.open(5, 10, 10, 60, 0, 0x1F, 0x70);
        k.gotoxy(1, 2);
        k.escEnabled = c.escEnabled;
        uint32_t t = 0;
        for (uint16_t key : c.keys) b.key(++t, key);
        // A value no case expects, so that an empty result shows input cleared the string rather
        // than left it alone.
        std::string out = "junk";
        EXPECT_EQ(k.input(c.format, out), c.ret) << c.format;
        EXPECT_EQ(out, c.result) << c.format;
        EXPECT_EQ(k.error, c.ret ? kKitOk : kKitEsc) << c.format;
    }
}

TEST_F(KitDialogs, InputShowsPromptAndEchoes) {
    kit.open(5, 10, 10, 60, 0, 0x1F, 0x70);
    kit.print(1, 30, 0x70, "keep");
    // The frame takes row 5 and column 10, so interior (1,2) is screen (7,13). The six-column
    // prompt puts the field at column 19, and three letters leave the cursor at 22.
    kit.gotoxy(1, 2);
    int ticks = 0;
    std::string seen;
    // Only the first idle call is kept, which shows the screen before any typed key has been
    // echoed.
    kit.setIdle([&] { if (++ticks == 1) seen = text(7, 13, 20); });
    type(cat(chars("xyz"), {E}));
    std::string out;
    ASSERT_EQ(kit.input("'Name: ' !U! FFFFFFFF", out), 1);
    EXPECT_EQ(out, "XYZ");
    EXPECT_EQ(seen.substr(0, 6), "Name: ");            // the prompt first, the field blank
    EXPECT_EQ(text(7, 13, 14), "Name: XYZ     ");
    EXPECT_EQ(m.screen.at(7, 19), (Cell{'X', 0x70}));
    EXPECT_EQ(text(7, 41, 4), "keep");                  // nothing beyond the field is touched
    EXPECT_EQ(m.screen.cursorRow, 7);
    EXPECT_EQ(m.screen.cursorCol, 22);                  // after the typed text
}

TEST_F(KitDialogs, InputStartsWithStuffedKeys) {
    kit.open(5, 0, 7, 77, 1, 0x7E, 0x71);  // interior 76 columns
    kit.gotoxy(0, 0);
    // Stuffed keys are read before the keyboard's and pass through the same field rules, so !U!
    // raises both parts.
    kit.stuffText("\\dos\\");
    type(cat(chars("new"), {E}));
    std::string out;
    ASSERT_EQ(kit.input("!U!" + std::string(77, '*'), out), 1);
    EXPECT_EQ(out, "\\DOS\\NEW");

    // A field wider than the window scrolls sideways; every position can be filled.
    std::string long77(77, 'A');
    // A different last letter tells whether position 77 was filled and whether the view has
    // scrolled to it.
    long77.back() = 'Z';
    kit.stuffText(long77);
    type({E});
    ASSERT_EQ(kit.input(std::string(77, '*'), out), 1);
    EXPECT_EQ(out, long77);
    // Column 76 is the last interior column and 77 the frame, which scrolling must leave intact.
    EXPECT_EQ(m.screen.at(6, 76).ch, 'Z');
    EXPECT_EQ(m.screen.at(6, 77).ch, 0xBA);
}

TEST_F(KitDialogs, InputRefusals) {
    std::string out;
    kit.open(5, 10, 10, 60, 0, 0x1F, 0x70);
    kit.gotoxy(0, 0);
    // In order: empty, unknown option, open quote, open list, empty list, unknown class, options
    // without a field, a prompt without a field, open options.
    for (const char* bad : {"", "!X!FF", "'abc", "<YN", "<>F", "FFQ", "!U!", "'only a prompt'", "!U"}) {
        EXPECT_EQ(kit.input(bad, out), 0) << bad;
        EXPECT_EQ(kit.error, kKitBadFormat) << bad;
    }
    // The interior has 49 columns; the 17-column prompt starting at 40 would need 57. A wide field
    // can scroll, but a prompt must fit.
    kit.gotoxy(0, 40);
    EXPECT_EQ(kit.input("'a prompt too wide' FF", out), 0);
    EXPECT_EQ(kit.error, kKitNoFit);
}

TEST_F(KitDialogs, InputEndsWithTheLeftButtonInMouseMode) {
    kit.mouseMode = true;
    kit.open(5, 10, 10, 60, 0, 0x1F, 0x70);
    kit.gotoxy(0, 0);
    type(chars("ab"));
    // One tick after the last letter, so both letters are in the field before the press; the click
    // lies outside the window and still ends the input.
    hb.click(hb.lastEventTick() + 1, 20, 20);
    std::string out;
    ASSERT_EQ(kit.input("FFFF", out), 1);
    EXPECT_EQ(out, "ab");
}

// Five items against the three interior rows used below, so the list has to scroll.
const std::vector<std::string> kFruit = {"Apple", "Banana", "Cherry", "Date", "Elder"};

// The fruit list's frame and colours, the bar starting on `start`.
Kit::PickOptions fruitList(int start = 0, int right = 40, std::function<void()> onOpen = {}) {
    return {.frame = {2, 20, 6, right}, .border = kBorderSingle, .borderAttr = 0x7E, .textAttr = 0x71,
            .barAttr = 0x17, .start = start, .onOpen = std::move(onOpen)};
}

TEST_F(KitDialogs, PickListKeys) {
    struct Case {
        std::vector<uint16_t> keys;
        int start;
        int want;
        bool escEnabled = true;
    } cases[] = {
        {{E}, 0, 0},
        {{keys::Down, keys::Down, E}, 0, 2},
        {{keys::Up, E}, 0, 0},
        {{keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, E}, 0, 4},
        {{keys::End, keys::Up, E}, 0, 3},
        {{keys::Home, E}, 3, 0},
        {{keys::PgDn, E}, 0, 3},                 // three rows to a page
        {{keys::PgUp, E}, 4, 1},
        {{keyCodeForChar('d'), E}, 0, 3},        // first letter
        {{X}, 2, -1},
        {{X, keys::Down, E}, 2, 3, false},       // Esc switched off
    };
    for (const auto& c : cases) {
        HeadlessBackend b;
        Machine mm(b);
        Kit k(mm);
        k.escEnabled = c.escEnabled;
        uint32_t t = 0;
        for (uint16_t key : c.keys) b.key(++t, key);
        EXPECT_EQ(k.pickList(kFruit, fruitList(c.start)), c.want);
        EXPECT_EQ(k.error, c.want < 0 ? kKitEsc : kKitOk);
        EXPECT_EQ(k.windowCount(), 0);
    }
}

TEST_F(KitDialogs, PickListDrawsBarScrollsAndRestores) {
    kit.fillScreen(0, 0, 24, 79, '.', 0x1F);
    Screen before = m.screen;
    std::vector<std::string> rowsSeen;
    kit.setIdle([&] {
        rowsSeen.clear();
        for (int r = 3; r <= 5; ++r) rowsSeen.push_back(text(r, 21, 8));
    });
    bool opened = false;
    type({keys::End});
    hb.key(10, E);
    int got = kit.pickList(kFruit, fruitList(1, 40, [&] {
        opened = true;
        kit.title("Pick", kTitleCenter, 0x71);
        EXPECT_EQ(text(3, 21, 8), "Apple   ");
        EXPECT_EQ(m.screen.at(4, 21).attr, 0x17);  // the bar on the start item
        EXPECT_EQ(m.screen.at(4, 39).attr, 0x17);  // across the whole row
        EXPECT_EQ(m.screen.at(3, 21).attr, 0x71);
        EXPECT_EQ(text(2, 28, 4), "Pick");
    }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(got, 4);
    // After End the list has scrolled to show the last item on the bottom row.
    ASSERT_EQ(rowsSeen.size(), 3u);
    EXPECT_EQ(rowsSeen[0], "Cherry  ");
    EXPECT_EQ(rowsSeen[2], "Elder   ");
    EXPECT_TRUE(screenIs(before));
}

TEST_F(KitDialogs, PickListMouse) {
    kit.mouseMode = true;
    m.setPointer(20, 70);
    // Moving onto an item moves the bar; a click picks the item under the pointer.
    hb.move(2, 5, 25);            // row 5 = interior row 2: Cherry
    int bar = -1;
    kit.setIdle([&] {
        for (int r = 3; r <= 5; ++r)
            if (m.screen.at(r, 21).attr == 0x17) bar = r - 3;
    });
    hb.click(6, 3, 30);           // Apple
    EXPECT_EQ(kit.pickList(kFruit, fruitList(1)), 0);
    EXPECT_EQ(bar, 2);
    // The press that picked is not seen again as Enter by the next wait.
    hb.key(10, keys::Down);
    hb.release(11, 3, 30);
    hb.key(12, E);
    EXPECT_EQ(kit.pickList(kFruit, fruitList(0)), 1);
    // The right button is Esc.
    hb.click(20, 10, 10, kRightButton);
    EXPECT_EQ(kit.pickList(kFruit, fruitList(0)), -1);
    EXPECT_EQ(kit.error, kKitEsc);
}

TEST_F(KitDialogs, PickListRefusals) {
    EXPECT_EQ(kit.pickList(kFruit, fruitList(0, 90)), -1);
    EXPECT_EQ(kit.error, kKitBadCoords);
    m.alloc.failNth(1);
    EXPECT_EQ(kit.pickList(kFruit, fruitList()), -1);
    EXPECT_EQ(kit.error, kKitNoMemory);
    EXPECT_EQ(kit.windowCount(), 0);
}

}  // namespace
}  // namespace vd
