// "Edit Relations...": the relations, sorted by program name, in a pick list; the one
// picked is shown with Cancel, Edit and Delete buttons.
#include <string>
#include <vector>

#include "shell/core/dialog.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/relations.h"

namespace vd {

namespace {

uint8_t attr(int16_t setting) { return static_cast<uint8_t>(setting); }

// The detail window and its three buttons, closed buttons first; a window that did not
// open is passed over, so no other window is closed in its place.
struct DetailWindows {
    WinHandle detail = 0, cancel = 0, edit = 0, remove = 0;

    void close(Shell& s) const {
        s.m.hidePointer();
        for (WinHandle h : {remove, edit, cancel, detail}) {
            if (h == 0) continue;
            s.kit.activate(h);
            s.kit.close();
        }
        kitErrorTest(s);
        s.m.showPointer();
    }
};

// A click on a button that opened.
bool onButton(Shell& s, WinHandle button) { return button != 0 && leftOn(s, button); }

WinHandle openButton(Shell& s, int left, int textCol, const char* label) {
    WinHandle h = s.kit.open(boxRect(s, 3, left, 5, left + 7), kBorderDoubleHorzSingleVert, attr(s.cfg.dialogBorderColor),
                             attr(s.cfg.boxTextColor));
    if (h == 0) {
        kitErrorTest(s);
        return 0;
    }
    s.kit.print(0, textCol, attr(s.cfg.boxTextColor), label);
    return h;
}

DetailWindows openDetail(Shell& s, const Relation& r) {
    DetailWindows win;
    const uint8_t text = attr(s.cfg.boxTextColor);
    s.m.hidePointer();
    win.detail = s.kit.open(boxRect(s, 0, 22, 6, 61), kBorderSingleHorzDoubleVert, attr(s.cfg.dialogBorderColor), text);
    if (win.detail == 0) {
        kitErrorTest(s);
        s.m.showPointer();
        return win;
    }
    s.kit.printFormatted(0, 11, text, "%-4s  or  %-4s", r.extension1.c_str(), r.extension2.c_str());
    s.kit.printFormatted(1, 6, text, "Pause after Running File: %c", r.pause ? 'Y' : 'N');
    s.kit.title(r.programName, kTitleCenter, attr(s.cfg.titleColor));
    win.cancel = openButton(s, 27, 0, "Cancel");
    win.edit = openButton(s, 38, 1, "Edit");
    win.remove = openButton(s, 49, 0, "Delete");
    s.m.showPointer();
    return win;
}

std::string withoutDot(const std::string& ext) { return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext; }

// The extensions and the pause option typed over their shown values. A field emptied
// keeps its dot alone, which matches no file name.
void editRelation(Shell& s, const DetailWindows& win, Relation& r) {
    s.m.hidePointer();
    s.kit.activate(win.detail);
    s.kit.showCursor(true);
    r.extension1 = "." + readField(s, 0, 12, withoutDot(r.extension1), "!U!WWW");
    r.extension2 = "." + readField(s, 0, 22, withoutDot(r.extension2), "!U!WWW");
    s.kit.stuffText(r.pause ? "Y" : "N");
    s.kit.gotoxy(1, 32);
    std::string answer;
    s.kit.input("!U!<YN>", answer);
    kitErrorTest(s);
    r.pause = answer == "Y" ? 1 : 0;
    s.kit.showCursor(false);
    s.m.showPointer();
}

// Removes relation `index`; the last relation takes its slot. 0 when the smaller list
// could not be had (the relation is gone all the same).
int deleteRelation(Shell& s, int index) {
    Desktop& d = s.desk;
    const size_t last = d.relations.size() - 1;
    if (static_cast<size_t>(index) != last) d.relations[static_cast<size_t>(index)] = std::move(d.relations[last]);
    d.relations.pop_back();
    d.relationCount = static_cast<int16_t>(last);
    if (last == 0) {
        d.relations.shrink_to_fit();
        return 1;
    }
    if (!listSlotsAvailable(s, last)) {
        messageBox(s, "Was not able to size down relation array");
        s.m.showPointer();
        return 0;
    }
    return 1;
}

enum : int { kCancel = 0, kEdit = 1, kDelete = 2 };

} // namespace

int editRelations(Shell& s) {
    Desktop& d = s.desk;
    releaseBoundary(s);
    const int count = d.relationCount;
    if (!s.m.alloc.take(static_cast<size_t>(count + 2) * sizeof(const char*))) {
        messageBox(s, "Error allocating RAM for pick list");
        return 0;
    }
    sortRelations(d.relations, count);
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count) + 1);
    items.emplace_back("  [cancel]  ");
    for (int i = 0; i < count; ++i) items.push_back(d.relations[static_cast<size_t>(i)]->programName);

    s.m.hidePointer();
    s.kit.escEnabled = false;  // entry 0 is the way out
    // Below the Options menu's corner; a long list stops at the last row and scrolls.
    const int bottom = count > 21 ? 24 : count + 3;
    int pick = s.kit.pickList(items, {.frame = boxRect(s, 0, 27, bottom, 54),
                                      .border = kBorderDouble,
                                      .borderAttr = attr(s.cfg.dialogBorderColor),
                                      .textAttr = attr(s.cfg.boxTextColor),
                                      .barAttr = attr(s.cfg.titleColor),
                                      .onOpen = [&] {
                                          s.kit.title("Pick A Relation", kTitleCenter, attr(s.cfg.boxTextColor));
                                          s.m.showPointer();
                                      }});
    kitErrorTest(s);
    // The click that picked must not reach the buttons that open where it was made.
    waitRelease(s);
    items.clear();
    s.m.showPointer();
    auto restore = [&] {
        s.kit.escEnabled = true;
        takeBoundary(s);
    };
    if (pick <= 0) {
        restore();
        return 0;
    }

    const int index = pick - 1;
    Relation& r = *d.relations[static_cast<size_t>(index)];
    const DetailWindows win = openDetail(s, r);
    if (win.detail == 0) {
        restore();
        return 0;
    }

    const uint16_t keyC = keyCodeForChar('C'), keyc = keyCodeForChar('c');
    const uint16_t keyE = keyCodeForChar('E'), keye = keyCodeForChar('e');
    const uint16_t keyD = keyCodeForChar('D'), keyd = keyCodeForChar('d');
    const int choice = waitForAnswer(s, [&](uint16_t key) -> int {
        if (onButton(s, win.edit) || key == keyE || key == keye) return kEdit;
        if (onButton(s, win.remove) || key == keyD || key == keyd) return kDelete;
        if (onButton(s, win.cancel) || key == keyC || key == keyc) return kCancel;
        return -1;
    });

    if (choice == kEdit) editRelation(s, win, r);
    win.close(s);
    restore();
    return choice == kDelete ? deleteRelation(s, index) : 1;
}

} // namespace vd
