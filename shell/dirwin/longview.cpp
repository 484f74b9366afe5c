// The long-name view of a directory window: entries by their host names in one column
// as wide as the window, the size and date at its right end, sorted by host name, and
// the host path as the title.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/glyphs.h"
#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

constexpr char32_t kCutMark = U'\u2026';  // an ellipsis ends a name that was cut
constexpr int kShortNameCells = 12;       // an 8.3 name's column, which the fields follow

unsigned fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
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
    // keys go by the host names' own bytes.
    const size_t n = static_cast<size_t>(std::clamp<long>(w.entryCount, 0, static_cast<long>(w.entries.size())));
    // The first kInline bytes of the key held in the record, as numbers: most keys
    // differ there, and the sort then reads no other memory.
    constexpr size_t kInline = 24;
    struct Key {
        uint64_t head[kInline / 8];
        uint32_t at, len, entry;
        bool isFile;
    };
    std::vector<Key> keys(n);
    // Room for every key (an extension is at most its name, with its NUL), and for
    // reading a whole head past the last one.
    size_t room = kInline;
    for (size_t i = 0; i < n; ++i) room += 2 * (hostNameOf(w, w.entries[i]).size() + 1);
    std::string folded(room, '\0');
    char* out = folded.data();
    for (size_t i = 0; i < n; ++i) {
        const std::string_view host = hostNameOf(w, w.entries[i]);
        char* const start = out;
        if (w.sortOrder == sortType) {
            for (char c : extensionOf(host)) *out++ = static_cast<char>(fold(c));
            *out++ = '\0';
        }
        for (char c : host) *out++ = static_cast<char>(fold(c));
        Key& k = keys[i];
        k.at = static_cast<uint32_t>(start - folded.data());
        k.len = static_cast<uint32_t>(out - start);
        k.entry = static_cast<uint32_t>(i);
        k.isFile = w.entries[i].isFile;
        for (size_t h = 0; h < kInline / 8; ++h) {
            const size_t from = h * 8;
            uint64_t word = 0;
            if (from < k.len) {
                std::memcpy(&word, start + from, 8);
                if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
                if (k.len - from < 8) word &= ~uint64_t{0} << (8 * (8 - (k.len - from)));
            }
            k.head[h] = word;
        }
    }
    const char* base = folded.data();
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.isFile != b.isFile) return a.isFile < b.isFile;
        for (size_t h = 0; h < kInline / 8; ++h)
            if (a.head[h] != b.head[h]) return a.head[h] < b.head[h];
        const uint32_t shorter = std::min(a.len, b.len);
        const int c = shorter > kInline ? std::memcmp(base + a.at + kInline, base + b.at + kInline, shorter - kInline) : 0;
        if (c != 0) return c < 0;
        if (a.len != b.len) return a.len < b.len;
        return hostNameOf(w, w.entries[a.entry]) < hostNameOf(w, w.entries[b.entry]);
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(w.entries.capacity());
    for (const Key& k : keys) sorted.push_back(w.entries[k.entry]);
    for (size_t i = n; i < w.entries.size(); ++i) sorted.push_back(w.entries[i]);
    w.entries.swap(sorted);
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
