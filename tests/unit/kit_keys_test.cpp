// The kit's key reader: key-ahead buffer, idle routine, the mouse turned into keys,
// and the key codes of stuffed text.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "platform/headless.h"

namespace vd {
namespace {

constexpr uint16_t kSentinel = 0x2D78;  // 'x': ends a wait that the mouse did not end

struct KitKeys : ::testing::Test {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};
};

TEST_F(KitKeys, KeyAheadFirstThenKeyboard) {
    hb.key(0, 0x1E61);
    kit.stuffKey(0x3B00);
    kit.stuffText("Ab");
    EXPECT_TRUE(kit.keyReady());
    EXPECT_EQ(kit.getKey(), 0x3B00);
    EXPECT_EQ(kit.getKey(), 0x1E41);
    EXPECT_EQ(kit.readKeyRaw(), 0x3062);
    EXPECT_EQ(kit.getKey(), 0x1E61);
    EXPECT_FALSE(kit.keyReady());
    kit.stuffText("zz");
    kit.clearKeyAhead();
    EXPECT_FALSE(kit.keyReady());
}

TEST_F(KitKeys, IdleRoutineRunsWhileWaitingAndTimePasses) {
    int calls = 0;
    kit.setIdle([&] { ++calls; });
    hb.key(30, 0x1C0D);
    EXPECT_EQ(kit.getKey(), 0x1C0D);
    // Each pass waits up to one tick: about one idle call per tick, no spinning.
    EXPECT_GE(calls, 15);
    EXPECT_LE(calls, 31);
    EXPECT_EQ(hb.ticks(), 30u);

    // A key already waiting is returned without calling the idle routine.
    calls = 0;
    hb.key(30, 0x1C0D);
    EXPECT_EQ(kit.getKey(), 0x1C0D);
    EXPECT_EQ(calls, 0);

    // The raw reader neither runs the idle routine nor makes mouse keys.
    kit.mouseMode = true;
    hb.press(31, 5, 5);
    hb.key(40, kSentinel);
    EXPECT_EQ(kit.readKeyRaw(), kSentinel);
    EXPECT_EQ(calls, 0);
}

TEST_F(KitKeys, PointerMovementGivesArrows) {
    struct Case { int dr, dc; uint16_t want; } cases[] = {
        {1, 0, kSentinel}, {2, 0, keys::Down}, {-1, 0, kSentinel}, {-2, 0, keys::Up},
        {0, 3, kSentinel}, {0, 4, keys::Right}, {0, -3, kSentinel}, {0, -4, keys::Left},
        {1, 3, kSentinel}, {5, 9, keys::Down},
    };
    for (const auto& c : cases) {
        HeadlessBackend b;
        Machine mm(b);
        Kit k(mm);
        k.mouseMode = true;
        mm.setPointer(10, 40);
        b.move(2, 10 + c.dr, 40 + c.dc);
        b.key(5, kSentinel);
        EXPECT_EQ(k.getKey(), c.want) << c.dr << "," << c.dc;
    }
}

TEST_F(KitKeys, ArrowMovesTheReferencePoint) {
    kit.mouseMode = true;
    m.setPointer(10, 40);
    hb.move(1, 12, 40);   // Down; the reference becomes row 12
    hb.move(2, 13, 40);   // one row from 12: nothing
    hb.move(3, 14, 40);   // two rows from 12: Down
    hb.key(6, kSentinel);
    EXPECT_EQ(kit.getKey(), keys::Down);
    EXPECT_EQ(kit.getKey(), keys::Down);
    EXPECT_EQ(kit.getKey(), kSentinel);
    // Each wait measures from where it began.
    hb.move(7, 15, 40);
    hb.key(9, kSentinel);
    EXPECT_EQ(kit.getKey(), kSentinel);
}

TEST_F(KitKeys, ButtonsGiveTheirKeyOncePerPress) {
    struct Case { uint8_t button; uint16_t want; } cases[] = {
        {kLeftButton, keys::Enter}, {kRightButton, keys::Esc}, {kMiddleButton, keys::F1},
    };
    for (const auto& c : cases) {
        HeadlessBackend b;
        Machine mm(b);
        Kit k(mm);
        k.mouseMode = true;
        b.press(1, 3, 3, c.button);
        b.key(5, kSentinel);         // the button is still held: no second key
        b.release(8, 3, 3);
        b.press(9, 3, 3, c.button);  // a new press
        EXPECT_EQ(k.getKey(), c.want);
        EXPECT_EQ(k.getKey(), kSentinel);
        EXPECT_EQ(k.getKey(), c.want);
    }
    // Without mouse mode the mouse gives nothing.
    hb.press(1, 3, 3);
    hb.move(2, 20, 70);
    hb.key(5, kSentinel);
    EXPECT_EQ(kit.getKey(), kSentinel);
}

TEST(KitKeyCodes, CharactersAsUsKeyboardCodes) {
    struct Case { char ch; uint16_t code; } cases[] = {
        {'A', 0x1E41}, {'a', 0x1E61}, {'O', 0x184F}, {'o', 0x186F}, {'C', 0x2E43},
        {'R', 0x1352}, {'r', 0x1372}, {'X', 0x2D58}, {'Z', 0x2C5A}, {'1', 0x0231},
        {'0', 0x0B30}, {' ', 0x3920}, {'.', 0x342E}, {'\\', 0x2B5C}, {':', 0x273A},
        {'*', 0x092A}, {'?', 0x353F}, {'-', 0x0C2D}, {'_', 0x0C5F}, {'~', 0x297E},
        {'!', 0x0221}, {'{', 0x1A7B}, {'\'', 0x2827}, {'\r', 0x1C0D}, {'\b', 0x0E08},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeForChar(static_cast<uint8_t>(c.ch)), c.code) << c.ch;
    EXPECT_EQ(keyCodeForChar(0x82), 0x0082);  // no key on the US keyboard
}

}  // namespace
}  // namespace vd
