// The WindowList: maps each kit window handle to the object behind it.
#include <cstdio>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

bool listSlotsAvailable(Shell& s, size_t newCount) {
    // A list array is reallocated to exactly its new count of pointers; an empty list
    // frees its array and needs nothing.
    return newCount == 0 || s.m.alloc.take(newCount * sizeof(void*));
}

int findWindow(Shell& s, int handle, int callSite) {
    auto& list = s.desk.windowList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->handle == handle) return static_cast<int>(i);
    if (callSite != lookupQuiet) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "\n                Error *%d* in find window type!", callSite);
        printStraight(s, buf);
    }
    return -1;
}

int addWindowEntry(Shell& s) {
    if (!s.m.alloc.take(sizeof(WindowEntry))) return -1;
    auto& list = s.desk.windowList;
    if (!listSlotsAvailable(s, list.size() + 1)) return -1;
    list.push_back(std::make_unique<WindowEntry>());
    return static_cast<int>(list.size()) - 1;
}

void removeWindowEntry(Shell& s, int index) {
    auto& list = s.desk.windowList;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    list[index] = std::move(list.back());
    list.pop_back();
    if (!listSlotsAvailable(s, list.size())) {
        messageBox(s, "Fatal sizing error... Notify authors please.  About to EXIT program");
        s.block->quit = 1;
        endProcess(s, 0);
    }
}

} // namespace vd
