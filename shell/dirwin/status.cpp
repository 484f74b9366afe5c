// The window's border furniture: the close, zoom and size corners and the status line
// (file count or selection) on the bottom border.
#include <algorithm>
#include <string>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

// Border text is cut where the size corner begins, so a narrow window keeps it.
void printStatusText(Shell& s, const DirWindow& w, std::string text) {
    if (w.width >= 0 && text.size() > static_cast<size_t>(w.width)) text.resize(static_cast<size_t>(w.width));
    s.kit.printBorder(true, 1, static_cast<uint8_t>(w.dirColor | w.backColor), text);
}

} // namespace

void drawStatus(Shell& s, int index) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    auto corner = static_cast<uint8_t>(w.fileColor | w.backColor);
    s.kit.printBorder(false, 0, corner, "\xED");
    s.kit.printBorder(false, w.width + 1, corner, "\x0B");
    s.kit.printBorder(true, w.width + 1, corner, "\xDA");
    if (w.selectedCount == 0) showFileCount(s, index);
    else showSelection(s, index);
}

void showFileCount(Shell& s, int index) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    int64_t files = 0, bytes = 0;
    for (int i = 0; i < w.entryCount; ++i) {
        const FileEntry& e = w.entries[static_cast<size_t>(i)];
        if (e.isFile) {
            ++files;
            bytes += e.size;
        }
    }
    printStatusText(s, w, std::to_string(files) + " Files in " + std::to_string(bytes) + " bytes");
}

void showSelection(Shell& s, int index) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    std::string line(static_cast<size_t>(std::max<int16_t>(w.width, 0)),
                     static_cast<char>(w.active ? 0xCD : 0xC4));
    s.kit.printBorder(true, 1, static_cast<uint8_t>(w.dirColor | w.backColor), line);
    s.kit.printBorder(true, w.width + 1, static_cast<uint8_t>(w.fileColor | w.backColor), "\xDA");
    printStatusText(s, w, std::to_string(w.selectedCount) + " Selected in " +
                              std::to_string(w.selectedBytes) + " bytes");
}

} // namespace vd
