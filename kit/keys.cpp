// The key reader: the key-ahead buffer, the keyboard, the idle routine while waiting,
// and in mouse mode the pointer turned into keys.
#include <cstdlib>

#include "kit/kit.h"

namespace vd {

namespace {
// Scan codes of the US keyboard for the printable ASCII characters 0x20-0x7E; shifted
// characters share the scan code of their key.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};
}  // namespace

uint16_t keyCodeForChar(uint8_t ch) {
    switch (ch) {
    case '\r': case '\n': return keys::Enter;
    case '\b': return keys::Backspace;
    case '\t': return keys::Tab;
    case 0x1B: return keys::Esc;
    default: break;
    }
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<uint16_t>((kScan[ch - 0x20] << 8) | ch);
    return ch;
}

void Kit::stuffKey(uint16_t key) { keyAhead_.push_back(key); }

void Kit::stuffText(const std::string& text) {
    for (unsigned char ch : text) keyAhead_.push_back(keyCodeForChar(ch));
}

uint16_t Kit::takeKeyAhead() {
    uint16_t k = keyAhead_.front();
    keyAhead_.pop_front();
    return k;
}

bool Kit::keyReady() { return !keyAhead_.empty() || m_.keyWaiting(); }

uint16_t Kit::readKeyRaw() {
    if (!keyAhead_.empty()) return takeKeyAhead();
    return m_.readKey();
}

uint16_t Kit::mouseKey(const MouseState& ms, int& refRow, int& refCol, bool movement) {
    // A button gives its key once per press; it may give it again after a release.
    latched_ &= ms.buttons;
    uint8_t fresh = static_cast<uint8_t>(ms.buttons & ~latched_);
    if (fresh) {
        latched_ |= fresh;
        if (fresh & kLeftButton) return keys::Enter;
        if (fresh & kRightButton) return keys::Esc;
        return keys::F1;
    }
    if (!movement) return 0;
    uint16_t k = 0;
    int dr = ms.row - refRow, dc = ms.col - refCol;
    if (dr < -1) k = keys::Up;
    else if (dr > 1) k = keys::Down;
    else if (dc < -3) k = keys::Left;
    else if (dc > 3) k = keys::Right;
    if (k) {
        refRow = ms.row;
        refCol = ms.col;
    }
    return k;
}

uint16_t Kit::getKey() {
    if (!keyAhead_.empty()) return takeKeyAhead();
    int refRow = 0, refCol = 0;
    if (mouseMode) {
        MouseState ms = m_.mouse();
        refRow = ms.row;
        refCol = ms.col;
    }
    for (;;) {
        if (m_.keyWaiting()) return m_.readKey();
        if (idle_) idle_();
        if (!keyAhead_.empty()) return takeKeyAhead();
        if (mouseMode) {
            if (uint16_t k = mouseKey(m_.mouse(), refRow, refCol, true)) return k;
        }
        m_.pump(1);  // sleeps until input or one tick
    }
}

} // namespace vd
