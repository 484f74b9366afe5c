// "Establish Relation...": the program selected in a directory window gets up to two
// extensions typed into a small box; the new relation goes to the end of the list.
#include <memory>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/programkind.h"
#include "shell/programs/relations.h"

namespace vd {

namespace {

constexpr size_t kRelationBytes = 109;  // the record the allocation point is asked for

uint8_t attr(int16_t setting) { return static_cast<uint8_t>(setting); }

// The extension as stored: its dot and the typed letters, or empty for an empty field.
std::string extensionOf(const std::string& typed) { return typed.empty() ? std::string() : "." + typed; }

// Reads one extension field at interior row 5, column `col` of the active window.
std::string readExtension(Shell& s, int col, const char* format) {
    s.kit.clearKeyAhead();
    s.kit.gotoxy(5, col);
    std::string typed;
    s.kit.input(format, typed);
    kitErrorTest(s);  // Esc empties the field, which is what counts
    return typed;
}

// A refusal: the message, the pointer back, 0.
int refuse(Shell& s, const char* message) {
    messageBox(s, message);
    s.m.showPointer();
    return 0;
}

} // namespace

int establishRelation(Shell& s) {
    Desktop& d = s.desk;
    s.m.hidePointer();
    int e = findWindow(s, s.kit.active(), lookupRelation);
    if (e < 0 || d.windowList[static_cast<size_t>(e)]->kind != kindDirWindow) {
        s.m.showPointer();
        return 0;
    }
    DirWindow& w = *d.dirWindows[static_cast<size_t>(d.windowList[static_cast<size_t>(e)]->index)];
    if (w.selectedCount != 1) return refuse(s, "Only one file may be selected for this feature");

    int picked = 0;
    while (picked < w.entryCount && !w.entries[static_cast<size_t>(picked)].selected) ++picked;
    if (picked == w.entryCount) return refuse(s, "Only one file may be selected for this feature");
    const FileEntry& entry = w.entries[static_cast<size_t>(picked)];
    const std::string name = entry.name;
    PathParts p = splitPath(w.path);
    if (!entry.isFile || !isProgramFile(s, p.drive + p.dir + name))
        return refuse(s, "Feature only available on BAT, COM, or EXE's");

    if (!s.m.alloc.take(kRelationBytes)) return refuse(s, "Could not allocate RAM for this relation... Cancelling");
    const size_t slot = d.relations.size();
    if (!listSlotsAvailable(s, slot + 1)) return refuse(s, "No RAM available for another relation");
    d.relations.push_back(std::make_unique<Relation>());
    d.relationCount = static_cast<int16_t>(slot + 1);

    releaseBoundary(s);
    std::string first, second;
    // A box that cannot open reads nothing (its fields would go into the window beneath)
    // and so adds nothing.
    if (s.kit.open(boxRect(s, 7, 22, 17, 57), kBorderSingle, attr(s.cfg.dialogBorderColor), attr(s.cfg.boxTextColor))) {
        s.kit.printCentered(1, attr(s.cfg.dialogBorderColor), "Enter extensions that go with");
        s.kit.printCentered(2, attr(s.cfg.titleColor), name);
        s.kit.showCursor(true);
        s.kit.print(5, 18, attr(s.cfg.boxTextColor), "or  .");
        // Row 5: ".EXT" at columns 12-15, "or" at 18-19, ".EXT" at 22-25.
        first = readExtension(s, 12, "'.'!U!WWW");
        second = readExtension(s, 23, "!U!WWW");
        s.kit.showCursor(false);
        s.kit.close();
    }
    kitErrorTest(s);
    takeBoundary(s);

    if (first.empty() && second.empty()) {
        d.relations.pop_back();
        d.relationCount = static_cast<int16_t>(slot);
        if (slot == 0) d.relations.shrink_to_fit();
        else if (!listSlotsAvailable(s, slot)) messageBox(s, "Error sizing down relation array!");
    } else {
        Relation& r = *d.relations.back();
        r.extension1 = extensionOf(first);
        r.extension2 = extensionOf(second);
        r.programName = name;
        r.programPath = w.path;
        r.pause = s.block->pauseAfterRun != 0 ? 1 : 0;
    }

    s.kit.activate(w.handle);
    s.m.showPointer();
    return 1;
}

} // namespace vd
