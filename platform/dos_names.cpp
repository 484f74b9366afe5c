/*
 * Reduces host file names to the 8.3 form DOS programs expect, and tests such names against
 * wildcard patterns. A host name that is legal once upper-cased keeps its own name; for any other,
 * aliasParts cuts out a base and an extension, from which plainAlias or hashedAlias builds a
 * candidate and groupKey a number for grouping. Patterns and names are both laid out by one
 * routine in the same blank-padded 11-byte field, so matching is a byte-by-byte comparison. The
 * functions keep no state: equal arguments give equal results.
 */
#include "platform/internal/dos_names.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

namespace vd {

namespace {

bool legal83(std::string_view name, bool wild) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    // Split at the first dot, so a second dot lands in the extension and fails legalChar: "A.B.C"
    // is refused.
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    // A pattern may end in a dot: "*." selects names without an extension.
    if (dot != std::string_view::npos && ((ext.empty() && !wild) || ext.size() > 3)) return false;
    for (std::string_view part : {base, ext})
        for (char ch : part) {
            auto c = static_cast<unsigned char>(ch);
            if (wild && (c == '?' || c == '*')) continue;
            if (!dosnames::legalChar(c)) return false;
        }
    return true;
}

} // namespace

bool isLegal83(const std::string& name) { return legal83(name, false); }

namespace dosnames {

bool legalChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating zero, so a zero byte has to be excluded first.
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Only ASCII letters change, whatever the locale, so the bytes of UTF-8 sequences stay intact.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string ownName(std::string_view host) {
    // 8 + 1 + 3 characters is the longest legal name. An empty result means the host name needs an
    // alias.
    if (host.size() > 12) return {};
    std::string u = upper(host);
    return legal83(u, false) ? u : std::string();
}

namespace {

// One part of a host name in legal characters: letters upper-cased, blanks and dots
// dropped, any other character (a UTF-8 sequence counts as one) becomes "_". At most
// `limit` characters into `out`; returns how many.
uint8_t legalPart(std::string_view part, char* out, size_t limit) {
    size_t n = 0;
    for (size_t i = 0; i < part.size() && n < limit; ++i) {
        auto c = static_cast<unsigned char>(part[i]);
        if (c >= 0x80) {
            if ((c & 0xC0) == 0x80) continue;  // continuation byte of the same character
            out[n++] = '_';
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c == ' ' || c == '.') continue;
        out[n++] = legalChar(c) ? static_cast<char>(c) : '_';
    }
    return static_cast<uint8_t>(n);
}

} // namespace

AliasParts aliasParts(std::string_view host) {
    // Leading dots do not separate an extension: ".bashrc" has the base BASHRC and none. Otherwise
    // the last dot splits, so "a.tar.gz" gives ATAR and GZ.
    size_t start = host.find_first_not_of('.');
    std::string_view rest = start == std::string_view::npos ? std::string_view() : host.substr(start);
    size_t dot = rest.rfind('.');
    AliasParts p;
    if (dot == std::string_view::npos) {
        p.baseLen = legalPart(rest, p.baseChars, sizeof p.baseChars);
    } else {
        p.baseLen = legalPart(rest.substr(0, dot), p.baseChars, sizeof p.baseChars);
        p.extLen = legalPart(rest.substr(dot + 1), p.extChars, sizeof p.extChars);
    }
    // The base is never left empty, even for a name made only of dots or blanks.
    if (p.baseLen == 0) p.baseChars[p.baseLen++] = '_';
    return p;
}

// "Long Name.txt" becomes "LONGNA~1.TXT".
std::string plainAlias(const AliasParts& p) {
    std::string r(p.base().substr(0, 6));
    r += "~1";
    if (p.extLen > 0) {
        r += '.';
        r += p.ext();
    }
    return r;
}

uint64_t hash64(std::string_view s, uint64_t seed) {
    // The seed changes the starting value, so one name hashes differently on each attempt.
    uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Final mix so that the low digits depend on every byte.
    return finalMix(h);
}

// Covers just the characters plainAlias uses, so names whose plain aliases would collide share a
// key. 53 to the ninth power is about 3.3e15, so 64 bits hold it without overflow.
uint64_t groupKey(const AliasParts& p) {
    // Each of the 9 positions one digit in base 53: 0 for no character, else the
    // character's place among the legal ones.
    static constexpr char kPunct[] = "!#$%&'()-@^_`{}~";
    auto digit = [](std::string_view s, size_t i) -> uint64_t {
        if (i >= s.size()) return 0;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') return static_cast<uint64_t>(c - 'A') + 1;
        if (c >= '0' && c <= '9') return static_cast<uint64_t>(c - '0') + 27;
        const char* at = c ? std::strchr(kPunct, c) : nullptr;
        return at ? static_cast<uint64_t>(at - kPunct) + 37 : 0;
    };
    uint64_t k = 0;
    for (size_t i = 0; i < 6; ++i) k = k * 53 + digit(p.base(), i);
    for (size_t i = 0; i < 3; ++i) k = k * 53 + digit(p.ext(), i);
    return k;
}

std::string hashedAlias(const AliasParts& p, std::string_view host, uint32_t attempt) {
    constexpr uint32_t kPerDigit = 64;
    // Attempts 0 to 63 end in "~1", 64 to 127 in "~2", up to 575 in "~9"; after that the empty
    // string tells the caller that none are left.
    if (attempt >= kPerDigit * 9) return {};
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint64_t h = hash64(host, attempt) % (36ull * 36 * 36 * 36);
    // Filled exactly at worst: 2 base characters, 4 hash digits, "~", a digit, the dot and 3 of
    // extension.
    char r[12];
    size_t n = std::min<size_t>(p.baseLen, 2);
    std::memcpy(r, p.baseChars, n);
    for (size_t i = 4; i-- > 0;) {
        r[n + i] = kDigits[h % 36];
        h /= 36;
    }
    n += 4;
    r[n++] = '~';
    r[n++] = static_cast<char>('1' + attempt / kPerDigit);
    if (p.extLen > 0) {
        r[n++] = '.';
        std::memcpy(r + n, p.extChars, p.extLen);
        n += p.extLen;
    }
    return std::string(r, n);
}

namespace {

void fill(std::string_view s, char* field, bool wild) {
    std::memset(field, ' ', 11);
    // Copied whole, since the loops below would take these dots for separators.
    if (s == "." || s == "..") {
        std::memcpy(field, s.data(), s.size());
        return;
    }
    size_t i = 0;
    for (int pos = 0; i < s.size() && s[i] != '.'; ++i) {
        if (wild && s[i] == '*') {
            while (pos < 8) field[pos++] = '?';
        } else if (pos < 8) {
            field[pos++] = s[i];
        }
    }
    if (i < s.size()) ++i;  // the dot
    for (int pos = 8; i < s.size(); ++i) {
        if (wild && s[i] == '*') {
            while (pos < 11) field[pos++] = '?';
        } else if (pos < 11) {
            field[pos++] = s[i];
        }
    }
}

} // namespace

Pattern makePattern(std::string_view pattern) {
    Pattern p;
    fill(pattern, p.field, true);
    return p;
}

// A "?" also matches padding, so "A?.TXT" finds "A.TXT". Case is compared as it stands; both sides
// must already be upper case.
bool matches(const Pattern& p, std::string_view name) {
    char f[11];
    fill(name, f, false);
    for (int i = 0; i < 11; ++i)
        if (p.field[i] != '?' && p.field[i] != f[i]) return false;
    return true;
}

// Refuses "." and "..", which makePattern can still lay out; findFirst admits them separately.
bool legalPattern(std::string_view name) { return legal83(name, true); }

} // namespace dosnames
} // namespace vd
