/*
 * Builds the text rows of a hex dump, deriving each column from the number of offset digits, so
 * rows line up only when they share one digit count.
 */
#include "varview/hexline.h"

namespace vd::varview {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int kGap = 2;  // blanks between the offset, the two halves and the characters
}

int offsetDigits(uint64_t size) {
    // The last offset is size - 1, so exactly 4 GiB still fits 8 digits and one byte more needs 9.
    // Stopping at 16 keeps the shift below 64.
    int digits = 8;
    while (digits < 16 && size > (uint64_t(1) << (4 * digits))) ++digits;
    return digits;
}

// With 8 digits, byte 7 is at column 31 and byte 8 at 35, past the extra blank between the halves.
int hexColumn(int digits, int i) { return digits + kGap + i * 3 + (i >= kHexBytesPerRow / 2 ? 1 : 0); }

int charColumn(int digits, int i) { return hexColumn(digits, kHexBytesPerRow - 1) + 2 + kGap + i; }

int hexRowWidth(int digits) { return charColumn(digits, kHexBytesPerRow); }

std::string hexRow(uint64_t offset, std::string_view bytes, int digits) {
    std::string row(static_cast<size_t>(hexRowWidth(digits)), ' ');
    for (int d = 0; d < digits; ++d) row[static_cast<size_t>(digits - 1 - d)] = kDigits[(offset >> (4 * d)) & 0xF];
    for (size_t i = 0; i < bytes.size() && i < kHexBytesPerRow; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        const auto at = static_cast<size_t>(hexColumn(digits, static_cast<int>(i)));
        row[at] = kDigits[b >> 4];
        row[at + 1] = kDigits[b & 0xF];
        row[static_cast<size_t>(charColumn(digits, static_cast<int>(i)))] = b == 0 ? '.' : static_cast<char>(b);
    }
    return row;
}

}  // namespace vd::varview
