// The long-name view of a directory window: entries by their host names in one column
// as wide as the window, the size and date at its right end, sorted by host name, and
// the host path as the title.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/glyphs.h"
#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

constexpr char32_t kCutMark = U'\u2026';  // an ellipsis ends a name that was cut
constexpr int kShortNameCells = 12;       // an 8.3 name's column, which the fields follow

// ASCII letters in lower case, every other byte as it is.
constexpr std::array<char, 256> kFolded = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return t;
}();

char* appendFolded(char* out, std::string_view text) {
    for (char c : text) *out++ = kFolded[static_cast<unsigned char>(c)];
    return out;
}

// The extension after the last dot; "" when the name has none.
std::string_view extensionOf(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

} // namespace

std::string_view hostNameOf(const DirWindow& w, const FileEntry& e) {
    if (e.hostAt >= w.hostNames.size()) return e.name;
    return w.hostNames.data() + e.hostAt;
}

void keepHostName(DirWindow& w, FileEntry& e, std::string_view host) {
    e.hostAt = static_cast<uint32_t>(w.hostNames.size());
    w.hostNames.append(host);
    w.hostNames.push_back('\0');
}

std::u32string formatLongEntry(const DirWindow& w, const FileEntry& e) {
    const std::string field = entryField(w.viewType, e);
    int reserve = 0;  // the field's cells at the right end, with a blank before them
    if (!field.empty())
        reserve = std::max(columnWidthFor(w.viewType) - kShortNameCells, static_cast<int>(field.size())) + 1;
    const int nameCells = std::max(w.width - reserve, 0);
    std::u32string text;
    text.reserve(static_cast<size_t>(std::max<int>(w.width, 0)) + 1);
    // The name as it fits; on reaching the last cell with more to come, the glyphs from
    // the last one that leaves room for the mark give way to it.
    const std::string_view host = hostNameOf(w, e);
    int used = 0, fitted = 0;
    size_t fittedAt = 0;
    bool cut = false;
    for (size_t at = 0; at < host.size();) {
        const Utf8Step step = utf8Step(host, at);
        at += step.len;
        const char32_t cp = shownAs(step);
        const int cells = glyphWidth(cp);
        if (cells == 0) continue;
        if (used + cells <= nameCells - 1) {
            fitted = used + cells;
            fittedAt = text.size() + 1;
        }
        if (used + cells > nameCells) {
            cut = true;
            break;
        }
        text.push_back(cp);
        used += cells;
    }
    if (cut && nameCells > 0) {
        text.resize(fittedAt);
        if (fitted < nameCells - 1) text.push_back(U' ');  // a wide glyph did not fit before the mark
        text.push_back(kCutMark);
        used = nameCells;
    }
    text.append(static_cast<size_t>(nameCells - used), U' ');
    if (!field.empty()) {
        text.append(static_cast<size_t>(reserve) - field.size(), U' ');
        for (char c : field) text.push_back(static_cast<unsigned char>(c));
    }
    return text;
}

void sortLongEntries(DirWindow& w) {
    if (w.sortOrder != sortName && w.sortOrder != sortType) {
        sortEntries(w.entries, w.entryCount, w.sortOrder);  // by date, size or as read
        return;
    }
    // Each entry's key made once: its host name folded (by type its extension first, a
    // NUL after it so that a shorter extension comes first), compared as bytes; equal
    // keys go by the host names' own bytes. Directories come first: their keys are made
    // first and sorted apart.
    const size_t n = static_cast<size_t>(std::clamp<long>(w.entryCount, 0, static_cast<long>(w.entries.size())));
    // The first kInline bytes of the key held in the record, as numbers: most keys
    // differ there, and the sort then reads no other memory. The rest of the key is in
    // `folded`, after the entry's index; a record is 32 bytes, as an entry is.
    constexpr size_t kInline = 24;
    struct Key {
        uint64_t head[kInline / 8];
        uint64_t where;  // the key's place in `folded` (high bits) and its length (low 16)
        uint32_t at() const { return static_cast<uint32_t>(where >> 16); }
        uint32_t len() const { return static_cast<uint32_t>(where & 0xFFFF); }
    };
    std::vector<Key> keys;
    keys.reserve(n);
    // Room for every index and key (an extension is at most its name, with its NUL),
    // and for reading a whole head past the last one.
    size_t room = kInline + 2 * w.hostNames.size() + sizeof(uint32_t) * n;
    for (size_t i = 0; i < n; ++i)
        if (w.entries[i].hostAt >= w.hostNames.size()) room += 2 * sizeof w.entries[i].name;
    const std::unique_ptr<char[]> folded(new char[room]);
    char* out = folded.get();
    auto addKey = [&](uint32_t i) {
        const std::string_view host = hostNameOf(w, w.entries[i]);
        std::memcpy(out, &i, sizeof i);
        out += sizeof i;
        char* const start = out;
        if (w.sortOrder == sortType) {
            out = appendFolded(out, extensionOf(host));
            *out++ = '\0';
        }
        out = appendFolded(out, host);
        const auto len = static_cast<size_t>(out - start);
        Key k{{}, static_cast<uint64_t>(start - folded.get()) << 16 | len};
        for (size_t h = 0; h < kInline / 8; ++h) {
            const size_t from = h * 8;
            if (from >= len) break;
            uint64_t word = 0;
            std::memcpy(&word, start + from, 8);
            if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
            if (len - from < 8) word &= ~uint64_t{0} << (8 * (8 - (len - from)));
            k.head[h] = word;
        }
        keys.push_back(k);
    };
    for (uint32_t i = 0; i < n; ++i)
        if (!w.entries[i].isFile) addKey(i);
    const size_t dirs = keys.size();
    for (uint32_t i = 0; i < n; ++i)
        if (w.entries[i].isFile) addKey(i);
    const char* base = folded.get();
    auto entryOf = [base](const Key& k) {
        uint32_t i = 0;
        std::memcpy(&i, base + k.at() - sizeof i, sizeof i);
        return i;
    };
    auto less = [&](const Key& a, const Key& b) {
        for (size_t h = 0; h < kInline / 8; ++h)
            if (a.head[h] != b.head[h]) return a.head[h] < b.head[h];
        const uint32_t la = a.len(), lb = b.len(), shorter = std::min(la, lb);
        const int c = shorter > kInline ? std::memcmp(base + a.at() + kInline, base + b.at() + kInline, shorter - kInline) : 0;
        if (c != 0) return c < 0;
        if (la != lb) return la < lb;
        return hostNameOf(w, w.entries[entryOf(a)]) < hostNameOf(w, w.entries[entryOf(b)]);
    };
    std::sort(keys.begin(), keys.begin() + static_cast<long>(dirs), less);
    std::sort(keys.begin() + static_cast<long>(dirs), keys.end(), less);
    std::vector<uint32_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = entryOf(keys[k]);
    std::vector<Key>().swap(keys);
    // The records into the keys' order in place, one cycle of the permutation at a time.
    constexpr uint32_t kDone = UINT32_MAX;
    for (uint32_t i = 0; i < n; ++i) {
        if (order[i] == kDone || order[i] == i) continue;
        const FileEntry held = w.entries[i];
        uint32_t j = i;
        for (;;) {
            const uint32_t from = order[j];
            order[j] = kDone;
            if (from == i) {
                w.entries[j] = held;
                break;
            }
            w.entries[j] = w.entries[from];
            j = from;
        }
    }
}

void titleWindow(Shell& s, const DirWindow& w) {
    const auto attr = static_cast<uint8_t>(w.dirColor | w.selectColor);
    if (w.longNames) {
        // The host directory, and the template when it leaves files out.
        PathParts p = splitPath(w.path);
        std::string dir = p.drive + p.dir;
        if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
        std::string host;
        if (s.dos.toHost(dir, host)) {
            const std::string pattern = p.base + p.ext;
            if (pattern != "*.*") host += (host.ends_with('/') ? "" : "/") + pattern;
            const std::u32string title = hostNameGlyphs(host);
            if (glyphsWidth(title) <= w.width) {
                s.kit.titleGlyphs(title, kTitleCenter, attr);
                return;
            }
        }
    }
    s.kit.title(w.path, kTitleCenter, attr);
}

void toggleLongNames(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    w.longNames = !w.longNames;
    s.m.hidePointer();
    readDirectory(s, w, index);
}

} // namespace vd
