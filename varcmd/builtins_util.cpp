// DOS paths, wildcards and number formats for the built-in commands.
#include "varcmd/builtins_impl.h"

namespace vd::varcmd {

// The separator stays on the directory part, so that adding a name gives a full path:
// "C:\WORK\A.TXT" gives "C:\WORK\" and "C:A.TXT" gives "C:". Without a separator the result is
// empty.
std::string dirPartOf(const std::string& path) {
    size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string namePartOf(const std::string& path) { return path.substr(dirPartOf(path).size()); }

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// A path whose attributes cannot be read counts as no directory.
bool isDirectory(Dos& dos, const std::string& path) {
    uint8_t attr = 0;
    return dos.getAttributes(path, attr) && (attr & kAttrDirectory);
}

std::string filesOf(Dos& dos, const std::string& path) {
    if (path.empty()) return "*.*";
    char last = path.back();
    if (last == '\\' || last == ':') return path + "*.*";
    if (!hasWildcard(path) && isDirectory(dos, path)) return path + "\\*.*";
    return path;
}

// The search is finished before the list is returned, so callers may delete or rename the files
// while going through it.
std::vector<std::string> matchingNames(Dos& dos, const std::string& pattern, uint8_t attrMask) {
    std::vector<std::string> out;
    FindData f;
    for (int ok = dos.findFirst(pattern, attrMask, f); ok; ok = dos.findNext(f))
        if (f.name != "." && f.name != "..") out.push_back(f.name);
    return out;
}

namespace {

// Splits at the first dot; without one the whole name is the base and the extension is empty.
void splitName(const std::string& name, std::string& base, std::string& ext) {
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string applyField(const std::string& source, const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        if (p == '*') {
            if (i < source.size()) out += source.substr(i);
            break;
        }
        if (p == '?') {
            if (i < source.size()) out += source[i];
        } else {
            out += p;
        }
    }
    return out;
}

} // namespace

std::string applyWildcards(const std::string& name, const std::string& pattern) {
    std::string base, ext, pbase, pext;
    splitName(name, base, ext);
    splitName(upper(pattern), pbase, pext);
    // "*" alone keeps the extension too, as "*.*" does.
    if (pattern.find('.') == std::string::npos && pbase.find('*') != std::string::npos) pext = "*";
    std::string b = applyField(base, pbase);
    std::string e = applyField(ext, pext);
    // An empty extension brings no dot: A.TXT with the pattern B becomes B, not "B.".
    return e.empty() ? b : b + "." + e;
}

std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567 that
        // is before the 2, with six left, and before the 5, with three.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Text already as wide as the column is returned uncut, so a long value pushes the line out
// instead of losing characters.
std::string padRight(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string padLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

} // namespace vd::varcmd
