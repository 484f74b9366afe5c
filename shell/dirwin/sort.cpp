// Sort orders of a window's entries: directories first, then by name, date, size or
// type (extension, then base name), all ascending.
#include <algorithm>
#include <bit>
#include <cstring>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// strcmp compares as unsigned characters.
int compareText(const char* a, const char* b) { return sign(std::strcmp(a, b)); }

// Base and extension at the last dot; the extension keeps its dot, none is empty.
void splitAtDot(const char* name, std::string_view& base, std::string_view& ext) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) {
        base = name;
        ext = {};
    } else {
        base = std::string_view(name, static_cast<size_t>(dot - name));
        ext = dot;
    }
}

int compareView(std::string_view a, std::string_view b) {
    return sign(a.compare(b));  // char_traits<char> compares as unsigned char
}

} // namespace

int compareByName(const FileEntry& a, const FileEntry& b) {
    if (a.isFile != b.isFile) return a.isFile - b.isFile;
    return compareText(a.name, b.name);
}

int compareByDate(const FileEntry& a, const FileEntry& b) {
    if (a.isFile != b.isFile) return a.isFile - b.isFile;
    if (a.date != b.date) return a.date < b.date ? -1 : 1;
    if (a.time != b.time) return a.time < b.time ? -1 : 1;
    return 0;
}

int compareBySize(const FileEntry& a, const FileEntry& b) {
    if (a.isFile != b.isFile) return a.isFile - b.isFile;
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
}

int compareByType(const FileEntry& a, const FileEntry& b) {
    if (a.isFile != b.isFile) return a.isFile - b.isFile;
    std::string_view ab, ae, bb, be;
    splitAtDot(a.name, ab, ae);
    splitAtDot(b.name, bb, be);
    int c = compareView(ae, be);
    return c != 0 ? c : compareView(ab, bb);
}

namespace {

// `len` bytes from `p` (at most `width`, which is at most 8) and zeros up to `width`
// bytes, as a big-endian number: numbers compare as the texts do byte by byte.
uint64_t textWord(const char* p, size_t len, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = v << 8 | (i < len ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

// `width` bytes (8 or 4) from `p` as a big-endian number.
uint64_t bytesWord(const char* p, size_t width) {
    uint64_t w = 0;
    std::memcpy(&w, p, width);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w >> (8 * (8 - width));
}

// compareByName after the kind, for names whose bytes after their end are zeros: the
// first 8 bytes, then bytes 8-11, as numbers (byte 12 ends every name).
bool nameLess(const FileEntry& a, const FileEntry& b) {
    if (a.isFile != b.isFile) return a.isFile < b.isFile;
    uint64_t ha = bytesWord(a.name, 8), hb = bytesWord(b.name, 8);
    if (ha != hb) return ha < hb;
    return bytesWord(a.name + 8, 4) < bytesWord(b.name + 8, 4);
}

// Under the type order a record's place as numbers: (high, low) compares as
// compareByType does, with the kind on top; `at` is the record's index.
struct TypeKey {
    uint64_t high = 0;
    uint32_t low = 0;
    uint32_t at = 0;
};

// The kind, the extension (a bit for its dot, then up to three bytes after it), then the
// base (at most 8 bytes); false when a record does not split into that.
bool typeKey(const FileEntry& e, TypeKey& k) {
    if (strnlen(e.name, sizeof e.name) == sizeof e.name) return false;
    std::string_view base, ext;
    splitAtDot(e.name, base, ext);
    if (base.size() > 8 || ext.size() > 4) return false;
    uint64_t x = static_cast<uint64_t>(e.isFile) << 25;
    if (!ext.empty()) x |= 1u << 24 | textWord(ext.data() + 1, ext.size() - 1, 3);
    uint64_t b = textWord(base.data(), base.size(), 8);
    k.high = x << 32 | b >> 32;
    k.low = static_cast<uint32_t>(b);
    return true;
}

// Records into the order of `keys` (key i holds the index of the record that goes to
// place i), one cycle of the permutation at a time; a key that is done is marked.
void permute(std::vector<FileEntry>& entries, std::vector<TypeKey>& keys) {
    constexpr uint32_t kDone = UINT32_MAX;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        if (keys[i].at == kDone || keys[i].at == i) continue;
        FileEntry held = entries[i];
        uint32_t j = i;
        for (;;) {
            uint32_t from = keys[j].at;
            keys[j].at = kDone;
            if (from == i) {
                entries[j] = held;
                break;
            }
            entries[j] = entries[from];
            j = from;
        }
    }
}

// By type: keys made once (every name split at its dot), sorted, then the records moved
// into their order; the comparison function itself when a key cannot hold a record.
void sortByType(std::vector<FileEntry>& entries, size_t n) {
    std::vector<TypeKey> keys(n);
    bool fits = true;
    for (size_t i = 0; i < n && fits; ++i) {
        fits = typeKey(entries[i], keys[i]);
        keys[i].at = static_cast<uint32_t>(i);
    }
    if (!fits) {
        std::vector<TypeKey>().swap(keys);
        std::sort(entries.begin(), entries.begin() + static_cast<long>(n),
                  [](const FileEntry& a, const FileEntry& b) { return compareByType(a, b) < 0; });
        return;
    }
    std::sort(keys.begin(), keys.end(),
              [](const TypeKey& a, const TypeKey& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; });
    permute(entries, keys);
}

} // namespace

void sortEntries(std::vector<FileEntry>& entries, int count, int order) {
    const auto n = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(entries.size())));
    const auto first = entries.begin(), last = entries.begin() + static_cast<long>(n);
    // The records are sorted in place by the comparison functions' order: by name as
    // numbers, by type through keys made once.
    switch (order) {
    case sortName:
        // What follows a name's end means nothing: zeros there let names compare as words.
        for (auto e = first; e != last; ++e) {
            size_t len = strnlen(e->name, sizeof e->name);
            std::memset(e->name + len, 0, sizeof e->name - len);
        }
        std::sort(first, last, [](const FileEntry& a, const FileEntry& b) { return nameLess(a, b); });
        break;
    case sortDate: std::sort(first, last, [](const FileEntry& a, const FileEntry& b) { return compareByDate(a, b) < 0; }); break;
    case sortSize: std::sort(first, last, [](const FileEntry& a, const FileEntry& b) { return compareBySize(a, b) < 0; }); break;
    case sortType: sortByType(entries, n); break;
    default: break;  // sortNone and any other value: as read
    }
}

void setSortOrder(Shell& s, int order) {
    int e = findWindow(s, s.kit.active(), lookupSort);
    if (e < 0 || s.desk.windowList[e]->kind != kindDirWindow) return;
    int index = s.desk.windowList[e]->index;
    DirWindow& w = *s.desk.dirWindows[index];
    w.sortOrder = static_cast<int16_t>(order);
    s.m.hidePointer();
    readDirectory(s, w, index);
}

} // namespace vd
