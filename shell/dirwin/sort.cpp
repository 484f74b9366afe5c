// Sort orders of a window's entries: directories first, then by name, date, size or
// type (extension, then base name), all ascending.
#include <algorithm>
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

void sortEntries(std::vector<FileEntry>& entries, int count, int order) {
    int (*cmp)(const FileEntry&, const FileEntry&) = nullptr;
    switch (order) {
    case 1: cmp = compareByName; break;
    case 2: cmp = compareByDate; break;
    case 3: cmp = compareBySize; break;
    case 4: cmp = compareByType; break;
    default: return;  // 0 and any other value: as read
    }
    const auto n = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(entries.size())));
    // Sort small indexes rather than the records, and split names at their dot once: the
    // order is that of the comparison functions above.
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    if (order == 4) {
        std::vector<std::pair<std::string_view, std::string_view>> parts(n);  // extension, base
        for (size_t i = 0; i < n; ++i) splitAtDot(entries[i].name, parts[i].second, parts[i].first);
        std::sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
            const FileEntry& ea = entries[a];
            const FileEntry& eb = entries[b];
            if (ea.isFile != eb.isFile) return ea.isFile < eb.isFile;
            return parts[a] < parts[b];
        });
    } else {
        std::sort(idx.begin(), idx.end(),
                  [&](uint32_t a, uint32_t b) { return cmp(entries[a], entries[b]) < 0; });
    }
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.capacity());
    for (uint32_t i : idx) sorted.push_back(entries[i]);
    sorted.insert(sorted.end(), entries.begin() + static_cast<long>(n), entries.end());
    entries.swap(sorted);
}

void setSortOrder(Shell& s, int order) {
    int e = findWindow(s, s.kit.active(), 21);
    if (e < 0 || s.desk.windowList[e]->kind != kindDirWindow) return;
    int index = s.desk.windowList[e]->index;
    DirWindow& w = *s.desk.dirWindows[index];
    w.sortOrder = static_cast<int16_t>(order);
    s.m.hidePointer();
    readDirectory(s, w, index);
}

} // namespace vd
