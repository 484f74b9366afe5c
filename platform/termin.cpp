#include "platform/termin.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vd {
namespace {

// US keyboard scan code of a printable ASCII character (0 when it has none).
uint8_t usScan(uint8_t ch) {
    static constexpr uint8_t kLetters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(ch - '1' + 0x02);
    switch (ch) {
    case '0': case ')': return 0x0B;
    case '!': return 0x02;
    case '@': return 0x03;
    case '#': return 0x04;
    case '$': return 0x05;
    case '%': return 0x06;
    case '^': return 0x07;
    case '&': return 0x08;
    case '*': return 0x09;
    case '(': return 0x0A;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    default: return 0;
    }
}

constexpr uint16_t code(uint8_t scan, uint8_t ch = 0) {
    return static_cast<uint16_t>((scan << 8) | ch);
}

// A key that comes in plain, Shift, Ctrl and Alt forms.
struct KeyForms { uint8_t plain, shift, ctrl, alt; };

enum NamedKey : int {
    kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNamedCount
};

constexpr KeyForms kForms[kNamedCount] = {
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). Ctrl wins over Alt over Shift.
uint16_t namedKey(int key, int mod) {
    const KeyForms& f = kForms[key];
    int bits = mod > 1 ? mod - 1 : 0;
    if (bits & 4) return code(f.ctrl);
    if (bits & 2) return code(f.alt);
    if (bits & 1) return code(f.shift);
    return code(f.plain);
}

// CSI number ~ keys.
int tildeKey(int n) {
    switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kF6 + (n - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return -1;
    }
}

// CSI and SS3 keys named by their final letter.
int letterKey(char f) {
    switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return -1;
    }
}

// Numeric parameters separated by ';' (missing ones are 0). False when a byte is
// not a digit or separator (a private marker such as '<' or '?').
bool parseParams(std::string_view p, int* vals, int maxVals, int& count) {
    count = 0;
    if (p.empty()) return true;
    int v = 0;
    for (char ch : p) {
        if (ch == ';') {
            if (count < maxVals) vals[count] = v;
            ++count;
            v = 0;
        } else if (ch >= '0' && ch <= '9') {
            v = std::min(v * 10 + (ch - '0'), 100000);
        } else {
            return false;
        }
    }
    if (count < maxVals) vals[count] = v;
    ++count;
    count = std::min(count, maxVals);
    return true;
}

void emitKey(std::vector<InputEvent>& out, uint16_t k) {
    if (k == 0) return;
    InputEvent ev;
    ev.type = InputEvent::Key;
    ev.key = k;
    out.push_back(ev);
}

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 64;

}  // namespace

uint16_t asciiKey(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return code(usScan(ch), ch);
    switch (ch) {
    case 0x7F: case 0x08: return 0x0E08;
    case 0x09: return 0x0F09;
    case 0x0D: return 0x1C0D;
    case 0x1B: return 0x011B;
    case 0x00: return 0x0300;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
    }
    if (ch >= 0x01 && ch <= 0x1A) return code(usScan(static_cast<uint8_t>('a' + ch - 1)), ch);
    return 0;
}

uint16_t altKey(uint8_t ch) {
    switch (ch) {
    case 0x7F: case 0x08: return 0x0E00;
    case 0x0D: return 0x1C00;
    case 0x09: return 0xA500;
    case ' ': return 0x3920;
    default: break;
    }
    if (ch >= 0x01 && ch <= 0x1A) return code(usScan(static_cast<uint8_t>('a' + ch - 1)));
    if (ch < 0x20 || ch >= 0x7F) return 0;
    uint8_t s = usScan(ch);
    if (s >= 0x02 && s <= 0x0D) return code(static_cast<uint8_t>(s + 0x76));  // Alt-1 .. Alt-=
    return code(s);
}

void InputDecoder::addKey(std::string seq, uint16_t k) {
    if (seq.empty()) return;
    for (auto& e : table_)
        if (e.first == seq) {
            e.second = k;
            return;
        }
    table_.emplace_back(std::move(seq), k);
}

bool InputDecoder::lookup(std::string_view seq, std::vector<InputEvent>& out) const {
    for (const auto& e : table_)
        if (e.first == seq) {
            emitKey(out, e.second);
            return true;
        }
    return false;
}

void InputDecoder::mouse(int cb, int x, int y, bool release, bool sgr,
                         std::vector<InputEvent>& out) {
    // The extra buttons are not buttons of the mouse driver, and neither is the wheel:
    // a notch up or down (64, 65) is a report of its own; a sideways one (66, 67), a
    // wheel release and motion with a wheel code mean nothing.
    if (cb & 128) return;
    const bool wheel = (cb & 64) != 0;
    if (wheel && ((cb & 2) || (cb & 32) || release)) return;
    // A terminal larger than the screen reports cells beyond it. The pointer stops at
    // the edge, but a press there is no press on the edge cell: it and its release
    // only move the pointer, and a notch there turns nothing.
    bool outside = x < 1 || x > screen_.cols || y < 1 || y > screen_.rows;
    row_ = std::clamp(y - 1, 0, screen_.rows - 1);
    col_ = std::clamp(x - 1, 0, screen_.cols - 1);
    static constexpr uint8_t kBit[3] = {kLeftButton, kMiddleButton, kRightButton};
    int b = cb & 3;
    bool changed = false;
    // Motion reports keep the buttons as tracked: their button bits are unreliable.
    if (!wheel && !(cb & 32)) {
        if (sgr && !release && b == 3) {
            // no button named: a position report only
        } else if (release || (!sgr && b == 3)) {
            // X10 releases do not say which button: all are up then.
            uint8_t bits = b == 3 ? 0xFF : kBit[b];
            changed = (buttons_ & bits) || !(ignored_ & bits);
            buttons_ = static_cast<uint8_t>(buttons_ & ~bits);
            ignored_ = static_cast<uint8_t>(ignored_ & ~bits);
        } else if (outside) {
            ignored_ = static_cast<uint8_t>(ignored_ | kBit[b]);
        } else {
            buttons_ = static_cast<uint8_t>(buttons_ | kBit[b]);
            ignored_ = static_cast<uint8_t>(ignored_ & ~kBit[b]);
            changed = true;
        }
    }
    InputEvent ev;
    ev.type = InputEvent::Mouse;
    ev.row = row_;
    ev.col = col_;
    ev.buttons = buttons_;
    ev.ctrl = cb & 16;
    // Alt with a press (and through the drag to its release) stands for Shift, which
    // many terminals keep for their own selection.
    ev.shift = (cb & 4) || ((cb & 8) && (changed || buttons_ != 0));
    if (wheel && !outside) ev.wheel = (cb & 1) ? 1 : -1;
    out.push_back(ev);
}

size_t InputDecoder::decodeCsi(std::string_view b, bool timedOut, std::vector<InputEvent>& out) {
    if (b.size() == 2) {
        if (!timedOut) return 0;
        emitKey(out, altKey('['));
        return 2;
    }
    if (b[2] == 'M') {  // X10 mouse: three raw bytes follow
        if (b.size() < 6) return timedOut ? b.size() : 0;
        mouse(static_cast<uint8_t>(b[3]) - 32, static_cast<uint8_t>(b[4]) - 32,
              static_cast<uint8_t>(b[5]) - 32, false, false, out);
        return 6;
    }
    if (b[2] == '[') {  // the Linux console's function keys: ESC [ [ letter
        if (b.size() < 4) return timedOut ? b.size() : 0;
        if (!lookup(b.substr(0, 4), out) && b[3] >= 'A' && b[3] <= 'E')
            emitKey(out, namedKey(kF1 + (b[3] - 'A'), 1));
        return 4;
    }
    size_t i = 2;
    while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i == b.size()) {
        if (i > kMaxSequence) return i;
        return timedOut ? i : 0;
    }
    char f = b[i];
    if (f < 0x40 || f > 0x7E) return i;  // broken off: drop what came so far
    std::string_view seq = b.substr(0, i + 1);
    if (lookup(seq, out)) return i + 1;
    std::string_view params = b.substr(2, i - 2);
    int v[4] = {0, 0, 0, 0};
    int n = 0;
    if (!params.empty() && params[0] == '<') {
        if ((f == 'M' || f == 'm') && parseParams(params.substr(1), v, 3, n) && n == 3)
            mouse(v[0], v[1], v[2], f == 'm', true, out);
        return i + 1;
    }
    if (!parseParams(params, v, 4, n)) return i + 1;
    int mod = n >= 2 ? v[1] : 1;
    if (f == '~') {
        int k = tildeKey(v[0]);
        if (k >= 0) emitKey(out, namedKey(k, mod));
    } else if (f == 'Z') {
        emitKey(out, 0x0F00);  // Shift-Tab
    } else {
        int k = letterKey(f);
        if (k >= 0) emitKey(out, namedKey(k, mod));
    }
    return i + 1;
}

size_t InputDecoder::decodeSs3(std::string_view b, bool timedOut, std::vector<InputEvent>& out) {
    if (b.size() == 2) {
        if (!timedOut) return 0;
        emitKey(out, altKey('O'));
        return 2;
    }
    size_t i = 2;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
    if (i == b.size()) return timedOut ? i : 0;
    char f = b[i];
    if (f < 0x40 || f > 0x7E) return i;
    if (lookup(b.substr(0, i + 1), out)) return i + 1;
    int v[4] = {0, 0, 0, 0};
    int n = 0;
    parseParams(b.substr(2, i - 2), v, 4, n);
    int mod = n > 0 ? v[n - 1] : 1;
    int k = letterKey(f);
    if (k >= 0) {
        emitKey(out, namedKey(k, mod));
        return i + 1;
    }
    // The keypad in application mode: it tells its keys apart from the main block.
    switch (f) {
    case 'm': emitKey(out, 0x4A2D); break;
    case 'k': emitKey(out, 0x4E2B); break;
    case 'j': emitKey(out, 0x372A); break;
    case 'o': emitKey(out, 0x352F); break;
    case 'M': emitKey(out, 0x1C0D); break;
    case 'n': emitKey(out, 0x532E); break;
    case 'X': emitKey(out, 0x0D3D); break;
    default:
        if (f >= 'p' && f <= 'y') {
            static constexpr uint8_t kPad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                 0x4C, 0x4D, 0x47, 0x48, 0x49};
            emitKey(out, code(kPad[f - 'p'], static_cast<uint8_t>('0' + (f - 'p'))));
        }
        break;
    }
    return i + 1;
}

size_t InputDecoder::decodeOne(std::string_view b, bool timedOut, std::vector<InputEvent>& out) {
    uint8_t c = static_cast<uint8_t>(b[0]);
    if (c != kEsc) {
        if (c < 0x80) {
            emitKey(out, asciiKey(c));
            return 1;
        }
        // UTF-8: typed characters that code page 437 has arrive with scan code 0.
        size_t len = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0) return 1;
        if (b.size() < len) return timedOut ? 1 : 0;
        char32_t cp = c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            uint8_t cc = static_cast<uint8_t>(b[k]);
            if ((cc & 0xC0) != 0x80) return 1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        int ch = unicodeToCp437(cp);
        if (ch > 0) emitKey(out, static_cast<uint16_t>(ch));
        return len;
    }
    if (b.size() == 1) {
        if (!timedOut) return 0;
        emitKey(out, 0x011B);
        return 1;
    }
    uint8_t n = static_cast<uint8_t>(b[1]);
    if (n == '[') return decodeCsi(b, timedOut, out);
    if (n == 'O') return decodeSs3(b, timedOut, out);
    uint16_t k = altKey(n);
    if (k == 0) {  // ESC ESC, or ESC before a character Alt cannot combine with
        emitKey(out, 0x011B);
        return 1;
    }
    emitKey(out, k);
    return 2;
}

void InputDecoder::decodeAll(bool timedOut, std::vector<InputEvent>& out) {
    size_t pos = 0;
    while (pos < buf_.size()) {
        size_t n = decodeOne(std::string_view(buf_).substr(pos), timedOut, out);
        if (n == 0) break;
        pos += n;
    }
    buf_.erase(0, pos);
}

void InputDecoder::feed(std::string_view bytes, uint64_t nowMs, std::vector<InputEvent>& out) {
    flush(nowMs, out);
    size_t oldLen = buf_.size();
    buf_.append(bytes);
    size_t total = buf_.size();
    decodeAll(false, out);
    // What is left started in this chunk unless it still begins with the old remainder.
    if (oldLen == 0 || total - buf_.size() >= oldLen) bufTime_ = nowMs;
}

void InputDecoder::flush(uint64_t nowMs, std::vector<InputEvent>& out) {
    if (!buf_.empty() && nowMs >= bufTime_ + kEscDelayMs) decodeAll(true, out);
}

int64_t InputDecoder::msUntilFlush(uint64_t nowMs) const {
    if (buf_.empty()) return -1;
    uint64_t due = bufTime_ + kEscDelayMs;
    return due > nowMs ? static_cast<int64_t>(due - nowMs) : 0;
}

void InputDecoder::reset() {
    buf_.clear();
    buttons_ = 0;
    ignored_ = 0;
}

}  // namespace vd
