// VARDECK.CFG: 26 decimal numbers separated by white space, in a fixed order.
#include <cctype>
#include <climits>
#include <cstdio>
#include <sstream>

#include "shell/settings/settings.h"

namespace vd {

namespace {

// The file's text as far as it is read: never more than kConfigReadLimit characters,
// however large the file (26 numbers with any sensible spacing need far less).
class ConfigText {
public:
    explicit ConfigText(std::istream& in) : in_(in) {}
    int peek() { return left_ > 0 ? in_.peek() : EOF; }
    void next() {
        in_.get();
        --left_;
    }
    // The limit stopped the reading in the middle of a number.
    bool cutsNumber() {
        int c = in_.peek();
        return left_ == 0 && c != EOF && std::isdigit(c);
    }

private:
    std::istream& in_;
    size_t left_ = kConfigReadLimit;
};

bool isSpace(int c) { return c != EOF && std::isspace(c); }
bool isDigit(int c) { return c != EOF && std::isdigit(c); }

// One number as a C library conversion reads it: white space, an optional sign, digits.
// Values beyond the range of a long long are held at its limit. A number the limit cuts
// off is not read.
bool readNumber(ConfigText& text, long long& value) {
    while (isSpace(text.peek())) text.next();
    bool negative = false;
    if (text.peek() == '+' || text.peek() == '-') {
        negative = text.peek() == '-';
        text.next();
    }
    if (!isDigit(text.peek())) return false;
    long long magnitude = 0;
    while (isDigit(text.peek())) {
        int digit = text.peek() - '0';
        magnitude = magnitude > (LLONG_MAX - digit) / 10 ? LLONG_MAX : magnitude * 10 + digit;
        text.next();
    }
    if (text.cutsNumber()) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// blankMinutes as an unsigned 32-bit conversion gives it: a negative number counts
// back from the top of the range, one beyond the range is the largest value (never).
uint32_t minutesOf(long long v) {
    if (v > static_cast<long long>(UINT32_MAX) || v < -static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

} // namespace

int parseConfiguration(std::istream& in, Settings& cfg) {
    ConfigText text(in);
    int read = 0;
    // Reading stops after the 26th number: whatever follows is never looked at.
    for (; read < kSettingCount; ++read) {
        long long v = 0;
        if (!readNumber(text, v)) break;
        setSettingAt(cfg, read, read == kBlankMinutesSetting ? minutesOf(v) : v);
    }
    return read;
}

int parseConfiguration(const std::string& text, Settings& cfg) {
    std::istringstream in(text);
    return parseConfiguration(in, cfg);
}

} // namespace vd
