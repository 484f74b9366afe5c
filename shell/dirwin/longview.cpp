// The long-name view of a directory window: entries by their host names in one column
// as wide as the window, the size and date at its right end, sorted by host name, and
// the host path as the title.
#include <algorithm>
#include <cstring>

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

// Case-blind in ASCII (as DOS names sort), then byte by byte.
int compareHostNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned ca = fold(a[i]), cb = fold(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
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
    std::u32string text = fitGlyphs(hostNameGlyphs(hostNameOf(w, e)), nameCells, kCutMark);
    text.append(static_cast<size_t>(nameCells - glyphsWidth(text)), U' ');
    if (!field.empty()) {
        text.append(static_cast<size_t>(reserve) - field.size(), U' ');
        for (char c : field) text.push_back(static_cast<unsigned char>(c));
    }
    return text;
}

void sortLongEntries(DirWindow& w) {
    const auto first = w.entries.begin();
    const auto last = first + std::clamp<long>(w.entryCount, 0, static_cast<long>(w.entries.size()));
    auto byName = [&w](const FileEntry& a, const FileEntry& b) {
        if (a.isFile != b.isFile) return a.isFile < b.isFile;
        return compareHostNames(hostNameOf(w, a), hostNameOf(w, b)) < 0;
    };
    auto byType = [&w](const FileEntry& a, const FileEntry& b) {
        if (a.isFile != b.isFile) return a.isFile < b.isFile;
        const std::string_view na = hostNameOf(w, a), nb = hostNameOf(w, b);
        const int c = compareHostNames(extensionOf(na), extensionOf(nb));
        return c != 0 ? c < 0 : compareHostNames(na, nb) < 0;
    };
    switch (w.sortOrder) {
    case sortName: std::sort(first, last, byName); break;
    case sortType: std::sort(first, last, byType); break;
    default: sortEntries(w.entries, w.entryCount, w.sortOrder); break;  // by date, size or as read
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
