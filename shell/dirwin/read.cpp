// Reading a directory into a window's entry array: every subdirectory, the files that
// pass the template, then sort, lay out and draw.
#include <algorithm>
#include <cstring>
#include <memory>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

constexpr size_t kGrowthRecords = 16;
constexpr size_t kHostNameRoom = 24;  // bytes set aside for each host name at first

// Raises the array's room by one growth step through the allocation point. The vector
// itself is given its room once the search knows how many entries may come (it grows on
// its own past that); `allocated` keeps the step-wise capacity.
bool growEntries(Shell& s, DirWindow& w) {
    size_t want = w.allocated + kGrowthRecords;
    if (!s.m.alloc.take(want * sizeof(FileEntry))) return false;
    w.allocated = want;
    return true;
}

int outOfMemory(Shell& s, DirWindow& w, const char* message) {
    closeDirWindow(s, w);
    s.m.showPointer();
    messageBox(s, message);
    return 0;
}

} // namespace

bool isDirectoryAttr(uint8_t attr) {
    return attr == 0x10 || attr == 0x11 || attr == 0x30 || attr == 0x31;
}

int readDirectory(Shell& s, DirWindow& w, int index) {
    w.entryCount = 0;
    w.allocated = 0;
    PathParts p = splitPath(w.path);
    std::string pattern = p.drive + p.dir + "*.*";
    std::vector<FileEntry>().swap(w.entries);
    std::string().swap(w.hostNames);
    w.listing.reset();  // the names shown so far are gone with the entries

    if (!growEntries(s, w)) return outOfMemory(s, w, "No available RAM, man!  Hang loose.");
    s.kit.title("Reading files in...", kTitleCenter,
                static_cast<uint8_t>(w.fileColor | 0x80 | w.selectColor));
    s.m.present();  // a large directory takes a while: the title must be seen meanwhile

    FindData fd;
    if (!s.dos.findFirst(pattern, kAttrDirectory, fd)) {
        std::vector<FileEntry>().swap(w.entries);
        w.allocated = 0;
    } else {
        // The records' room at once (pages are only touched as records are stored); the
        // growth steps below still ask the allocation point.
        w.entries.reserve(1 + fd.left);
        if (w.longNames) w.hostNames.reserve((1 + fd.left) * kHostNameRoom);
        TemplateMatcher matcher(w.path);
        bool first = true;
        do {
            if (!first && static_cast<size_t>(w.entryCount) + 1 >= w.allocated &&
                !growEntries(s, w))
                return outOfMemory(s, w, "No available RAM, man!  Hang loose.");
            first = false;
            FileEntry e;
            e.isFile = !isDirectoryAttr(fd.attr);
            // The long-name view also lists the files whose host names match.
            if (e.isFile && !matcher.matches(fd.name) && !(w.longNames && matcher.matchesHostName(fd.hostName)))
                continue;
            size_t n = std::min(fd.name.size(), sizeof e.name - 1);
            std::memcpy(e.name, fd.name.data(), n);
            e.name[n] = '\0';
            e.date = fd.date;
            e.time = fd.time;
            e.size = e.isFile ? static_cast<int64_t>(fd.size) : 0;
            if (w.longNames) keepHostName(w, e, fd.hostName);
            w.entries.push_back(e);
            ++w.entryCount;
        } while (s.dos.findNext(fd));
        w.listing = std::move(fd.listing);
    }

    if (index == -1) {
        if (!listSlotsAvailable(s, static_cast<size_t>(s.desk.dirWindowCount)))
            return outOfMemory(s, w, "No RAM left, bud.");
        s.desk.dirWindows.push_back(std::unique_ptr<DirWindow>(&w));
        index = static_cast<int>(s.desk.dirWindows.size()) - 1;
    }

    if (w.longNames) sortLongEntries(w);
    else sortEntries(w.entries, w.entryCount, w.sortOrder);

    if (w.entryCount != 0) {
        if (s.m.alloc.take(static_cast<size_t>(w.entryCount) * sizeof(FileEntry))) {
            w.allocated = static_cast<size_t>(w.entryCount);
            // Room past the records was never touched; a copy is worth it only when the
            // template or the attributes left out many entries.
            if (w.entries.capacity() - w.entries.size() > w.entries.size() / 8) w.entries.shrink_to_fit();
        } else {
            printStraight(s, "\nBig problemo! - tell them Vardeck authors!");
        }
    }

    layoutWindow(s, index);
    return 1;
}

} // namespace vd
