// Name rules of the DOS stand-in: legal 8.3 names, the parts a VFAT-style alias is
// built from, alias candidates, and DOS wildcard matching.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vd::dosnames {

// A character allowed in an 8.3 name (upper case letters, digits, DOS punctuation).
bool legalChar(unsigned char c);

// ASCII upper case of a host name (other bytes unchanged).
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// The DOS name a host name has by itself: its upper-case form when that is a legal 8.3
// name, else "".
std::string ownName(std::string_view host);

// What an alias is made of: the host name without leading dots, its base (before the
// last dot) and its last extension, each in legal characters only (letters upper-cased,
// blanks and dots dropped, everything else one "_" per character); ext cut to 3.
struct AliasParts {
    char baseChars[8] = {};
    char extChars[3] = {};
    uint8_t baseLen = 0;  // never 0 ("_" when nothing is left)
    uint8_t extLen = 0;
    std::string_view base() const { return {baseChars, baseLen}; }
    std::string_view ext() const { return {extChars, extLen}; }
};
AliasParts aliasParts(std::string_view host);

// The alias when no other long name of the directory cuts to the same base and
// extension: base cut to 6, "~1", the extension ("MYDOCU~1.DOC").
std::string plainAlias(const AliasParts& p);
// Aliases groups are keyed by base cut to 6 and the extension: the key is those
// characters packed (equal keys exactly when the cut names are equal; never 0, below
// 2^52 for the parts aliasParts makes).
uint64_t groupKey(const AliasParts& p);
// The alias for a clash, from the host name alone: base cut to 2, four characters of a
// hash of the host name (seeded by `attempt`, so a second candidate exists when two
// names hash alike), "~" and a digit, the extension. "" when attempts are exhausted.
std::string hashedAlias(const AliasParts& p, std::string_view host, uint32_t attempt);

uint64_t hash64(std::string_view s, uint64_t seed = 0);
// The last step of a hash: every bit of h spread over all 64.
inline uint64_t finalMix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// DOS matching of a name against a wildcard pattern, field by field as in a directory
// entry: 8 base and 3 extension positions, "?" matches any character (also a blank
// position), "*" fills the rest of its field with "?". Both in upper case.
struct Pattern {
    char field[11];
};
Pattern makePattern(std::string_view pattern);
bool matches(const Pattern& p, std::string_view name);
// A legal wildcard name: like an 8.3 name, with "?" and "*" allowed.
bool legalPattern(std::string_view name);

} // namespace vd::dosnames
