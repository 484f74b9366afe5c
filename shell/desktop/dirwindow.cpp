// Opening a directory window on a drive's root, and closing one.
#include <algorithm>
#include <memory>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

int16_t widthForView(int viewType) {
    switch (viewType) {
    case viewDate: return 30;
    case viewSize: return 21;
    case viewSizeDate: return 39;
    default: return 27;  // names only, and any unknown view
    }
}

} // namespace

int openDirWindow(Shell& s, int letter) {
    Desktop& d = s.desk;
    ++d.dirWindowCount;
    if (!s.m.alloc.take(sizeof(DirWindow))) {
        messageBox(s, "No available RAM, man!  Buy RAM or buy SPAM.");
        --d.dirWindowCount;
        return 0;
    }
    auto record = std::make_unique<DirWindow>();
    DirWindow& w = *record;
    s.m.hidePointer();
    setActiveHighlight(s, false);

    w.sortOrder = s.cfg.defaultSortOrder;
    w.viewType = s.cfg.defaultViewType;
    w.multiColumn = 1;
    w.top = 5;
    w.height = 12;
    w.width = widthForView(w.viewType);
    w.firstShown = 0;
    w.dirColor = s.cfg.defaultDirColor;
    w.fileColor = s.cfg.defaultFileColor;
    w.backColor = s.cfg.defaultBackColor;
    w.selectColor = s.cfg.defaultSelectColor;
    w.handle = -1;
    w.selectedCount = 0;
    w.lastPicked = -1;
    w.selectedBytes = 0;
    w.left = static_cast<int16_t>(d.dirWindowCount + 5);
    if (w.left + w.width + 1 > s.m.screen.cols() - 1) w.left = 19;

    WinHandle h = s.kit.open(w.top, w.left, w.top + w.height + 1, w.left + w.width + 1, kBorderDouble,
                             static_cast<uint8_t>(w.dirColor | w.backColor),
                             static_cast<uint8_t>(w.fileColor | w.backColor));
    if (h == 0) {
        kitErrorTest(s);
        record.reset();
        messageBox(s, "No available RAM, man! <---> !nam ,MAR elbaliava oN");
        --d.dirWindowCount;
        s.m.showPointer();
        return 0;
    }
    w.handle = static_cast<int16_t>(h);
    s.kit.title("Reading files in...", kTitleCenter,
                static_cast<uint8_t>(w.fileColor | 0x80 | w.selectColor));

    int e = addWindowEntry(s);
    if (e < 0) {
        record.reset();
        s.kit.close();
        --d.dirWindowCount;
        messageBox(s, "Maximum number of windows exceeded!");
        s.m.showPointer();
        return 0;
    }

    const char drive = static_cast<char>(letter);
    if (!s.dos.changeDir(std::string(1, drive) + ":\\")) {
        closeDirWindow(s, *record.release());
        removeWindowEntry(s, e);
        messageBox(s, "Could not locate requested drive");
        s.m.showPointer();
        return 0;
    }
    w.path = std::string(1, drive) + ":\\*.*";

    // From here the record belongs to readDirectory: appended, or freed on failure.
    DirWindow* window = record.release();
    if (!readDirectory(s, *window, -1)) {
        removeWindowEntry(s, e);
        return 0;
    }
    WindowEntry& entry = *d.windowList[static_cast<size_t>(e)];
    entry.handle = window->handle;
    entry.kind = kindDirWindow;
    entry.index = static_cast<int16_t>(d.dirWindowCount - 1);
    window->active = true;
    return 1;
}

void closeDirWindow(Shell& s, DirWindow& window) {
    Desktop& d = s.desk;
    s.m.hidePointer();
    --d.dirWindowCount;
    const int count = d.dirWindowCount;

    // The record is freed below: taken out of dirWindows, or handed over by a caller that
    // never appended it (a window still being opened).
    std::unique_ptr<DirWindow> doomed;
    int e = findWindow(s, window.handle, lookupQuiet);
    if (e >= 0) {
        WindowEntry& entry = *d.windowList[static_cast<size_t>(e)];
        int index = entry.index;
        if (index == count) {
            removeWindowEntry(s, e);
        } else if (index >= 0 && index < count && count < static_cast<int>(d.dirWindows.size())) {
            // The last window moves into the closing window's slot and takes over its entry.
            DirWindow& last = *d.dirWindows[static_cast<size_t>(count)];
            int lastEntry = findWindow(s, last.handle, lookupQuiet);
            entry.handle = last.handle;
            doomed = std::move(d.dirWindows[static_cast<size_t>(index)]);
            d.dirWindows[static_cast<size_t>(index)] = std::move(d.dirWindows[static_cast<size_t>(count)]);
            if (lastEntry >= 0) removeWindowEntry(s, lastEntry);
        }
    }
    if (!doomed) {
        for (auto& slot : d.dirWindows)
            if (slot.get() == &window) doomed = std::move(slot);
        if (!doomed) doomed.reset(&window);
    }
    // Shrink to `count` slots; a refused shrink only keeps the larger array in C terms,
    // so the vector is trimmed either way.
    if (!listSlotsAvailable(s, static_cast<size_t>(std::max(count, 0))))
        printStraight(s, "                                        Woe Bessy2");
    std::erase(d.dirWindows, nullptr);

    s.kit.close();
    doomed.reset();
    setActiveHighlight(s, true);
    d.zoom.zoomed = false;

    MouseState ms = s.m.mouse();
    waitRelease(s);
    s.m.setPointer(ms.row, ms.col);
    s.m.showPointer();
}

} // namespace vd
