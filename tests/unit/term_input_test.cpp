/*
 * Feeds raw terminal bytes to InputDecoder and checks the key and mouse events that come out.
 * Times are passed in as plain numbers, so the delay that tells a lone Esc from the start of a
 * sequence is tested without waiting. The decoder keeps unfinished bytes and held buttons from one
 * feed to the next, so cases start with a new decoder or a reset. The key helpers gather codes
 * after a last flush, while the mouse helper throws away the events of a setup report but keeps
 * its effect on the buttons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/termin.h"

namespace vd {
namespace {

// Feeds each chunk at its time and returns the key codes decoded (mouse reports are
// not expected here), after a flush long after the last chunk.
std::vector<uint16_t> keysOf(InputDecoder& d, const std::vector<std::pair<std::string, uint64_t>>& chunks,
                             bool flushAtEnd = true) {
    // One list for all chunks, so the order of keys across chunk borders is checked as well.
    std::vector<InputEvent> ev;
    uint64_t last = 0;
    for (const auto& [bytes, at] : chunks) {
        d.feed(bytes, at, ev);
        last = at;
    }
    // Settles what is still waiting for more bytes: a lone ESC at the end becomes the Esc key only
    // through this flush.
    if (flushAtEnd) d.flush(last + 1000, ev);
    std::vector<uint16_t> keys;
    for (const InputEvent& e : ev) {
        // An ASSERT cannot be used in a function that returns a value, so a wrong event type is
        // noted and the loop goes on.
        EXPECT_EQ(e.type, InputEvent::Key);
        keys.push_back(e.key);
    }
    return keys;
}

std::vector<uint16_t> keysOf(const std::string& bytes) {
    InputDecoder d;
    return keysOf(d, {{bytes, 100}});
}

// The high byte of key is the scan code and the low byte the character: "a" is 0x1E61, scan code
// 1E with character 61. Alt with a letter has 0 as its character, so Alt-X is 0x2D00.
struct KeyCase { const char* bytes; uint16_t key; };

// Each byte string must give exactly one key, whichever terminal's form it takes: F1 is 0x3B00 as
// an SS3 sequence, as an xterm one and as a Linux console one.
TEST(TermKeys, SingleKeys) {
    const KeyCase cases[] = {
        // control keys
        {"\x1b", 0x011B}, {"\r", 0x1C0D}, {"\x7f", 0x0E08}, {"\x08", 0x0E08}, {"\t", 0x0F09},
        {" ", 0x3920},
        // letters, digits, punctuation with their US scan codes
        {"O", 0x184F}, {"o", 0x186F}, {"C", 0x2E43}, {"c", 0x2E63}, {"a", 0x1E61}, {"Z", 0x2C5A},
        {"q", 0x1071}, {"m", 0x326D}, {"1", 0x0231}, {"0", 0x0B30}, {"!", 0x0221}, {")", 0x0B29},
        {"-", 0x0C2D}, {"_", 0x0C5F}, {"=", 0x0D3D}, {"?", 0x353F}, {"/", 0x352F}, {".", 0x342E},
        {",", 0x332C}, {";", 0x273B}, {":", 0x273A}, {"'", 0x2827}, {"\"", 0x2822}, {"[", 0x1A5B},
        {"]", 0x1B5D}, {"\\", 0x2B5C}, {"`", 0x2960}, {"~", 0x297E}, {"*", 0x092A}, {"+", 0x0D2B},
        // Ctrl+letter
        {"\x01", 0x1E01}, {"\x03", 0x2E03}, {"\x18", 0x2D18}, {"\x16", 0x2F16}, {"\x1a", 0x2C1A},
        {"\x0a", 0x240A},
        // Alt+letter and Alt with other keys
        {"\x1bx", 0x2D00}, {"\x1bX", 0x2D00}, {"\x1b" "e", 0x1200}, {"\x1b" "f", 0x2100},
        {"\x1b" "1", 0x7800}, {"\x1b" "0", 0x8100}, {"\x1b-", 0x8200}, {"\x1b\x7f", 0x0E00},
        {"\x1b\r", 0x1C00},
        // function keys: xterm, SS3, the Linux console
        {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
        {"\x1b[11~", 0x3B00}, {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[21~", 0x4400},
        {"\x1b[[A", 0x3B00}, {"\x1b[[E", 0x3F00}, {"\x1b[23~", 0x8500}, {"\x1b[24~", 0x8600},
        {"\x1b[1;2P", 0x5400}, {"\x1bO2P", 0x5400}, {"\x1b[15;2~", 0x5800}, {"\x1b[1;5P", 0x5E00},
        {"\x1b[1;3P", 0x6800},
        // editing and cursor keys, both cursor modes
        {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300}, {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000},
        {"\x1b[D", 0x4B00}, {"\x1b[C", 0x4D00}, {"\x1bOA", 0x4800}, {"\x1bOB", 0x5000},
        {"\x1bOD", 0x4B00}, {"\x1bOC", 0x4D00}, {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00},
        {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00}, {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00},
        {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00}, {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100},
        {"\x1b[1;5D", 0x7300}, {"\x1b[1;5C", 0x7400}, {"\x1b[5;5~", 0x8400}, {"\x1b[1;2A", 0x4800},
        {"\x1b[1;3A", 0x9800}, {"\x1b[Z", 0x0F00},
        // the keypad where the terminal tells it apart
        {"\x1bOm", 0x4A2D}, {"\x1bOk", 0x4E2B}, {"\x1bOM", 0x1C0D}, {"\x1bOp", 0x5230},
        {"\x1bOy", 0x4939},
        // characters of code page 437 typed through UTF-8
        {"\xc3\xa9", 0x0082}, {"\xc3\x9c", 0x009A},
    };
    for (const KeyCase& c : cases) {
        auto keys = keysOf(c.bytes);
        // Must stop the test on a mismatch, since the next check reads the first element.
        ASSERT_EQ(keys.size(), 1u) << "bytes " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(keys[0], c.key) << std::hex << "bytes " << testing::PrintToString(std::string(c.bytes))
                                  << " got 0x" << keys[0];
    }
}

TEST(TermKeys, SequencesOfKeysInOneChunk) {
    // Five keys without a pause: the decoder has to find the end of the cursor sequence by itself,
    // or the carriage return and the "X" would be lost in it.
    EXPECT_EQ(keysOf("ab\x1b[A\rX"), (std::vector<uint16_t>{0x1E61, 0x3062, 0x4800, 0x1C0D, 0x2D58}));
    // A second ESC does not pair with the first as an Alt combination; both come out as Esc.
    EXPECT_EQ(keysOf("\x1b\x1b"), (std::vector<uint16_t>{0x011B, 0x011B}));
    // The unknown sequence is swallowed up to and including its "~", so its digits do not turn
    // into typed keys.
    EXPECT_EQ(keysOf("\x1b[99~x"), (std::vector<uint16_t>{0x2D78}));   // unknown sequence dropped
    EXPECT_EQ(keysOf("\x1b[200~"), (std::vector<uint16_t>{}));
    // The three UTF-8 bytes are taken as one character and dropped together; none of them comes
    // through as a key.
    EXPECT_EQ(keysOf("\xe2\x82\xac" "a"), (std::vector<uint16_t>{0x1E61}));  // no CP437 euro sign
}

// An ESC pairs with what follows within the delay; after it, it is Esc on its own.
TEST(TermKeys, EscPairingByTime) {
    // Times are built from the constant, so the cases stay on the limit if the delay changes. The
    // limit itself is outside: a gap of D - 1 still pairs, a gap of D does not.
    const uint64_t D = InputDecoder::kEscDelayMs;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, uint64_t>> chunks;
        std::vector<uint16_t> keys;
    };
    // In the case of the new ESC, the second one arrives at 1000 + D - 2 and the "e" at 1000 + D +
    // 5. That is 7 ms after it, so they pair as Alt-E although the first ESC is more than D old.
    const Case cases[] = {
        {"Alt-X split within the delay", {{"\x1b", 1000}, {"x", 1000 + D - 1}}, {0x2D00}},
        {"ESC then x after the delay", {{"\x1b", 1000}, {"x", 1000 + D}}, {0x011B, 0x2D78}},
        {"sequence split within the delay", {{"\x1b[", 1000}, {"A", 1005}}, {0x4800}},
        {"SS3 split", {{"\x1bO", 1000}, {"P", 1003}}, {0x3B00}},
        {"ESC O alone is Alt-O", {{"\x1bO", 1000}}, {0x1800}},
        {"ESC [ alone is Alt-[", {{"\x1b[", 1000}}, {0x1A00}},
        {"lone ESC after keys", {{"ab\x1b", 1000}}, {0x1E61, 0x3062, 0x011B}},
        {"new ESC keeps its own time", {{"\x1b", 1000}, {"[A\x1b", 1000 + D - 2}, {"e", 1000 + D + 5}},
         {0x4800, 0x1200}},
        {"truncated sequence dropped", {{"\x1b[1;", 1000}, {"x", 1000 + D + 1}}, {0x2D78}},
    };
    for (const Case& c : cases) {
        InputDecoder d;
        EXPECT_EQ(keysOf(d, c.chunks), c.keys) << c.name;
    }
}

TEST(TermKeys, FlushWaitsForTheDelay) {
    InputDecoder d;
    std::vector<InputEvent> ev;
    // -1 means that nothing is waiting, so a caller needs no timeout.
    EXPECT_EQ(d.msUntilFlush(0), -1);
    d.feed("\x1b", 500, ev);
    EXPECT_TRUE(ev.empty());
    // The ESC came at 500 and 5 ms have passed, which leaves the delay less 5.
    EXPECT_EQ(d.msUntilFlush(505), int64_t(InputDecoder::kEscDelayMs - 5));
    // One millisecond early, the flush must leave the ESC waiting; at the full delay below it
    // becomes the Esc key.
    d.flush(500 + InputDecoder::kEscDelayMs - 1, ev);
    EXPECT_TRUE(ev.empty());
    d.flush(500 + InputDecoder::kEscDelayMs, ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key, 0x011B);
    EXPECT_EQ(d.msUntilFlush(600), -1);
}

// Sequences added with addKey win over the built-in meaning of the same bytes, and the built-in
// table still serves the rest.
TEST(TermKeys, TerminfoSequencesTakePrecedence) {
    InputDecoder d;
    d.addKey("\x1b[11~", 0x3C00);  // a terminal whose F2 sends what xterm's F1 sends
    d.addKey("\x1b[[B", 0x5400);
    // An empty sequence must have no effect: its code does not turn up among the keys below.
    d.addKey("", 0x1234);
    // The third sequence was not added, so it keeps its built-in meaning of F2, the same code the
    // first one was given.
    EXPECT_EQ(keysOf(d, {{"\x1b[11~\x1b[[B\x1b[12~", 10}}), (std::vector<uint16_t>{0x3C00, 0x5400, 0x3C00}));
}

// --- mouse reports --------------------------------------------------------------------------

struct MouseCase {
    const char* name;
    std::string bytes;  // reports, fed in one chunk after the setup reports
    // Counted from 0, while the reports count from 1: "11;6" in a report is column 10, row 5.
    int row, col;
    uint8_t buttons;
    bool ctrl, shift;
};

// Judges one report after the setup has put the decoder into a state, such as a button held down.
void expectMouse(const std::string& setup, const MouseCase& c) {
    InputDecoder d;
    std::vector<InputEvent> ev;
    d.feed(setup, 10, ev);
    // Drops the setup's events only; the decoder still remembers the buttons they pressed.
    ev.clear();
    d.feed(c.bytes, 20, ev);
    d.flush(1000, ev);
    ASSERT_EQ(ev.size(), 1u) << c.name;
    const InputEvent& e = ev[0];
    EXPECT_EQ(e.type, InputEvent::Mouse) << c.name;
    EXPECT_EQ(e.row, c.row) << c.name;
    EXPECT_EQ(e.col, c.col) << c.name;
    // Compared as int so that a failure prints numbers and not characters.
    EXPECT_EQ(int(e.buttons), int(c.buttons)) << c.name;
    EXPECT_EQ(e.ctrl, c.ctrl) << c.name;
    EXPECT_EQ(e.shift, c.shift) << c.name;
}

std::string x10(int cb, int col, int row) {
    // Each value is one byte with 32 added, and cells count from 1, hence 33 for the zero-based
    // arguments: column 10 is sent as 43. Column 200 gives 233, which still fits in a byte.
    return std::string("\x1b[M") + static_cast<char>(cb + 32) + static_cast<char>(col + 33) +
           static_cast<char>(row + 33);
}

// The first number is a set of bits: the low two name the button, 4 is shift, 8 alt, 16 ctrl and
// 32 motion. So 22 is 16 + 4 + 2, the right button with ctrl and shift, and 35 is motion with no
// button.
TEST(TermMouse, SgrReports) {
    const MouseCase cases[] = {
        {"left press", "\x1b[<0;11;6M", 5, 10, kLeftButton, false, false},
        {"middle press", "\x1b[<1;1;1M", 0, 0, kMiddleButton, false, false},
        {"right press", "\x1b[<2;80;25M", 24, 79, kRightButton, false, false},
        {"shift", "\x1b[<4;3;3M", 2, 2, kLeftButton, false, true},
        {"ctrl", "\x1b[<16;3;3M", 2, 2, kLeftButton, true, false},
        {"ctrl shift", "\x1b[<22;3;3M", 2, 2, kRightButton, true, true},
        {"alt press counts as shift", "\x1b[<8;3;3M", 2, 2, kLeftButton, false, true},
        {"motion without buttons", "\x1b[<35;40;12M", 11, 39, 0, false, false},
        {"alt motion without buttons is no shift", "\x1b[<43;40;12M", 11, 39, 0, false, false},
        {"clamped beyond the screen", "\x1b[<35;120;60M", 24, 79, 0, false, false},
        {"clamped at zero", "\x1b[<35;0;0M", 0, 0, 0, false, false},
    };
    for (const MouseCase& c : cases) expectMouse("", c);
}

TEST(TermMouse, ButtonsTrackedAcrossReports) {
    const MouseCase cases[] = {
        // motion carries the held buttons whatever its own bits say
        {"drag", "\x1b[<35;5;5M", 4, 4, kLeftButton, false, false},
        {"drag with alt", "\x1b[<43;5;5M", 4, 4, kLeftButton, false, true},
        {"second button", "\x1b[<2;5;5M", 4, 4, kLeftButton | kRightButton, false, false},
        {"release", "\x1b[<0;5;5m", 4, 4, 0, false, false},
        {"release of another button", "\x1b[<2;5;5m", 4, 4, kLeftButton, false, false},
        {"alt release", "\x1b[<8;5;5m", 4, 4, 0, false, true},
    };
    // The left button goes down in the setup. The final "m" marks a release, which lifts only the
    // button it names, so releasing the right one leaves the left one held.
    for (const MouseCase& c : cases) expectMouse("\x1b[<0;1;1M", c);
}

// A notch of the wheel is a report of its own, never a button: up -1, down +1, at the
// pointer's cell, with the buttons held as they are.
TEST(TermMouse, WheelNotchesAreNoButtons) {
    // The wheel reports have 64 for up and 65 for down, with the modifier bits added: 81 is 65 +
    // 16, a notch down with ctrl.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> notches;  // one per event expected
        uint8_t buttons;
    } cases[] = {
        {"up and down", "\x1b[<64;5;6M\x1b[<65;5;6M", {-1, 1}, 0},
        {"x10 up and down", x10(64, 4, 5) + x10(65, 4, 5), {-1, 1}, 0},
        {"with ctrl", "\x1b[<81;5;6M", {1}, 0},
        {"while the left button is held", "\x1b[<0;5;6M\x1b[<65;5;6M", {0, 1}, kLeftButton},
        {"sideways, released, moving, extra buttons: nothing",
         "\x1b[<66;5;6M\x1b[<67;5;6M\x1b[<64;5;6m\x1b[<96;5;6M\x1b[<128;5;6M", {}, 0},
    };
    for (const Case& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> ev;
        d.feed(c.bytes, 10, ev);
        d.flush(1000, ev);
        // Some reports must give no event at all, so the count is settled before the events are
        // read by index.
        ASSERT_EQ(ev.size(), c.notches.size()) << c.name;
        for (size_t i = 0; i < ev.size(); ++i) {
            EXPECT_EQ(ev[i].type, InputEvent::Mouse) << c.name;
            EXPECT_EQ(ev[i].wheel, c.notches[i]) << c.name;
            EXPECT_EQ(ev[i].row, 5) << c.name;
            EXPECT_EQ(ev[i].col, 4) << c.name;
        }
        // The last case has no events, and back() on an empty vector is undefined.
        if (!ev.empty()) {
            EXPECT_EQ(ev.back().buttons, c.buttons) << c.name;
        }
        // Checked on the decoder as well, which also covers the case without events.
        EXPECT_EQ(d.buttons(), c.buttons) << c.name;
    }
}

TEST(TermMouse, WheelBeyondTheScreenOnlyMovesThePointer) {
    InputDecoder d;
    std::vector<InputEvent> ev;
    // Column 120 and row 40 lie outside 80x25, so the event still moves the pointer to the last
    // cell but its wheel value is 0.
    d.feed("\x1b[<65;120;40M", 10, ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].wheel, 0);
    EXPECT_EQ(ev[0].row, 24);
    EXPECT_EQ(ev[0].col, 79);
}

TEST(TermMouse, X10Reports) {
    const MouseCase cases[] = {
        {"left press", x10(0, 10, 5), 5, 10, kLeftButton, false, false},
        {"right press far out is none", x10(2, 200, 100), 24, 79, 0, false, false},
        {"ctrl shift press", x10(16 | 4 | 1, 0, 0), 0, 0, kMiddleButton, true, true},
        {"motion", x10(32 | 3, 7, 8), 8, 7, 0, false, false},
    };
    // These start with no button held; the two cases after them need a press first.
    for (const MouseCase& c : cases) expectMouse("", c);
    // A release names no button: all are up.
    expectMouse(x10(0, 1, 1) + x10(2, 1, 1), {"release", x10(3, 1, 1), 1, 1, 0, false, false});
    // Motion takes its buttons from the press before it, as with the other report form.
    expectMouse(x10(0, 1, 1), {"drag", x10(32 | 0, 2, 2), 2, 2, kLeftButton, false, false});
}

// A terminal larger than 80x25: what goes down beyond the screen is no press on its
// edge. The pointer stops at the edge; the button's release is not seen either.
TEST(TermMouse, PressesBeyondTheScreenOnlyMoveThePointer) {
    struct Case { const char* name; std::string bytes; int row, col; uint8_t buttons; };
    // Row 26 is the first below the screen: "40;26" stops at row 24, column 39, with no button.
    // "80;25" is the last cell itself, so that press counts.
    const Case cases[] = {
        {"below", "\x1b[<0;40;26M", 24, 39, 0},
        {"right", "\x1b[<2;81;10M", 9, 79, 0},
        {"far corner", "\x1b[<0;200;60M", 24, 79, 0},
        {"X10 below", x10(0, 10, 30), 24, 10, 0},
        {"on the last cell", "\x1b[<0;80;25M", 24, 79, kLeftButton},
    };
    for (const Case& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> ev;
        d.feed(c.bytes, 10, ev);
        ASSERT_EQ(ev.size(), 1u) << c.name;
        EXPECT_EQ(ev[0].row, c.row) << c.name;
        EXPECT_EQ(ev[0].col, c.col) << c.name;
        EXPECT_EQ(int(ev[0].buttons), int(c.buttons)) << c.name;
        // The press must not be remembered either, or later motion would turn into a drag.
        EXPECT_EQ(int(d.buttons()), int(c.buttons)) << c.name;
    }

    // A drag begun outside stays no drag when it comes in, and its release (inside)
    // changes nothing; a press inside afterwards counts.
    InputDecoder d;
    std::vector<InputEvent> ev;
    // In turn: a press outside, motion inside with the button bits of a drag, a release inside,
    // and a new press inside. Only the last one sets a button.
    d.feed("\x1b[<0;90;30M\x1b[<32;40;12M\x1b[<0;40;12m\x1b[<0;41;12M", 10, ev);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(int(ev[1].buttons), 0);
    EXPECT_EQ(ev[1].row, 11);
    EXPECT_EQ(int(ev[2].buttons), 0);
    EXPECT_EQ(int(ev[3].buttons), int(kLeftButton));

    // One button held inside, another pressed outside: the first one's drag goes on and
    // ends at the edge where it is released.
    ev.clear();
    // The press that ended the last sequence is still held; without the reset it would carry over
    // into this one.
    d.reset();
    // Left goes down inside and right outside, the pointer is dragged past the corner, then right
    // and left are released out there. Left stays held through the first four events and is gone
    // in the fifth.
    d.feed("\x1b[<0;40;12M\x1b[<2;95;12M\x1b[<32;95;30M\x1b[<2;95;30m\x1b[<0;95;30m", 10, ev);
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(int(ev[1].buttons), int(kLeftButton));
    EXPECT_EQ(int(ev[2].buttons), int(kLeftButton));
    EXPECT_EQ(ev[2].row, 24);
    EXPECT_EQ(ev[2].col, 79);
    EXPECT_EQ(int(ev[3].buttons), int(kLeftButton));
    // A release beyond the screen still lets go of a button pressed inside; otherwise it would
    // stay held for good.
    EXPECT_EQ(int(ev[4].buttons), 0);
    EXPECT_EQ(int(d.buttons()), 0);
}

TEST(TermMouse, SplitReportAndKeysAround) {
    InputDecoder d;
    std::vector<InputEvent> ev;
    // The chunk ends in the middle of the column number: "1" here and "0" in the next chunk make
    // 10, which is column 9 counted from 0.
    d.feed("a\x1b[<0;1", 10, ev);
    d.feed("0;5Mb", 12, ev);
    d.feed("\x1b[M", 14, ev);
    // The rest of a report cut right after its introducer: 0x20 is button 0 and the two 0x21 are
    // cell 0. The "c" is a string of its own because it would otherwise be read as part of the hex
    // escape, and it must come out as a key.
    d.feed(std::string("\x20\x21\x21") + "c", 15, ev);
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].key, 0x1E61);
    EXPECT_EQ(ev[1].type, InputEvent::Mouse);
    EXPECT_EQ(ev[1].col, 9);
    EXPECT_EQ(ev[1].row, 4);
    EXPECT_EQ(ev[2].key, 0x3062);
    EXPECT_EQ(ev[3].type, InputEvent::Mouse);
    EXPECT_EQ(ev[3].row, 0);
    EXPECT_EQ(ev[3].buttons, kLeftButton);
    EXPECT_EQ(ev[4].key, 0x2E63);
}

TEST(TermMouse, ResetForgetsHeldButtons) {
    InputDecoder d;
    std::vector<InputEvent> ev;
    // Leaves two things behind: the left button held and an ESC waiting for its partner. The reset
    // has to clear both.
    d.feed("\x1b[<0;1;1M\x1b", 10, ev);
    EXPECT_EQ(d.buttons(), kLeftButton);
    d.reset();
    EXPECT_EQ(d.buttons(), 0);
    EXPECT_EQ(d.msUntilFlush(10), -1);
}

}  // namespace
}  // namespace vd
