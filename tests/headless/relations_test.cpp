// Relations: Establish Relation for the program selected in a directory window, Edit
// Relations with its sorted pick list and its Cancel, Edit and Delete buttons, what
// counts as a program, the keys and menu items that reach them, and relations carried
// through the desktop file.
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "headless/info_fixture.h"

#include "shell/dispatch/menubar.h"
#include "shell/persist/persist.h"
#include "shell/programs/programkind.h"
#include "shell/programs/relations.h"
#include "shell/programs/runprogram.h"

namespace vd::test {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kDown = 0x5000, kEnd = 0x4F00;
constexpr uint16_t kAltR = 0x1300, kAltE = 0x1200;

// A relation as one line: extension1|extension2|programName|programPath|pause.
std::string line(const Relation& r) {
    return r.extension1 + "|" + r.extension2 + "|" + r.programName + "|" + r.programPath + "|" +
           std::to_string(r.pause);
}

class RelationTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        cdrive.write("EDIT.COM", "MZ");
        cdrive.write("README.TXT", "r");
        cdrive.mkdir("SUB");
        // The fixture's wait hook runs first; a cue then acts once on the screen it waits on.
        auto base = hb.onWait;
        hb.onWait = [this, base](uint32_t now, const Screen& sc) {
            base(now, sc);
            for (Cue& c : cues)
                if (!c.done && sc.rowText(c.row).find(c.text) != std::string::npos) {
                    c.done = true;
                    c.action();
                }
        };
        start();
    }

    // Runs `action` on the first wait that shows `text` on screen row `row`.
    void onScreen(int row, const std::string& text, std::function<void()> action) {
        cues.push_back(Cue{row, text, std::move(action), false});
    }

    Desktop& desk() { return shell->desk; }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& r : desk().relations) out.push_back(line(*r));
        EXPECT_EQ(desk().relationCount, static_cast<int>(desk().relations.size()));
        return out;
    }
    void addRelation(const char* e1, const char* e2, const char* name, int pause = 0) {
        desk().relations.push_back(std::make_unique<Relation>(Relation{e1, e2, name, "C:\\*.*", static_cast<int16_t>(pause)}));
        desk().relationCount = static_cast<int16_t>(desk().relations.size());
    }

    // Establish Relation on the entries `names` of `w` selected, with `keys` typed into it.
    int establish(DirWindow& w, std::initializer_list<const char*> names, const std::string& keys) {
        clearSelection(*shell, 0);
        select(w, names);
        scriptFromNow();
        type(keys);
        int result = establishRelation(*shell);
        EXPECT_TRUE(hb.scriptDone());
        return result;
    }

    // The state every dialog leaves behind.
    // The Boundary is held after a direct call, as the keyboard dispatch holds it.
    void expectSettled(const DirWindow& w, bool boundary = true) {
        EXPECT_EQ(kit.active(), w.handle);
        EXPECT_TRUE(m.pointerShown());
        EXPECT_TRUE(kit.escEnabled);
        EXPECT_FALSE(m.screen.cursorVisible);
        EXPECT_EQ(shell->core.boundaryHeld, boundary);
        EXPECT_EQ(kit.windowCount(), windowsBefore);
    }

    struct Cue {
        int row;
        std::string text;
        std::function<void()> action;
        bool done;
    };
    std::vector<Cue> cues;
    int windowsBefore = 0;
};

// --- Establish Relation --------------------------------------------------------------------

TEST_F(RelationTest, EstablishForTheSelectedProgram) {
    addRelation(".BAK", "", "OLD.EXE");
    DirWindow& w = openOn("C:\\*.*");
    windowsBefore = kit.windowCount();
    block->pauseAfterRun = 1;
    const Shot& box = shotWhen(9, "Enter extensions that go with");
    const Shot& typed = shotWhen(13, ".TXT  or  .DOC");
    EXPECT_EQ(establish(w, {"EDIT.COM"}, "txt\rdoc\r"), 1);

    ASSERT_TRUE(box.taken);
    const Screen& sc = box.screen;
    // Rows 7-17, columns 22-57, single line in dialogBorderColor, interior boxTextColor.
    EXPECT_EQ(sc.at(7, 22).ch, 0xDA);
    EXPECT_EQ(sc.at(17, 57).ch, 0xD9);
    EXPECT_EQ(sc.at(7, 22).attr, kDialogBorder);
    EXPECT_EQ(sc.at(8, 23).attr, kBoxText);
    // Interior row 1 centred in dialogBorderColor, the program's name on row 2 in titleColor.
    EXPECT_EQ(sc.rowText(9, 25, 29), "Enter extensions that go with");
    EXPECT_EQ(sc.at(9, 25).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(10, 36, 8), "EDIT.COM");
    EXPECT_EQ(sc.at(10, 36).attr, kTitle);
    // Row 5: the dot and the first field at 12-15, "or" at 18-19, the dot at 22.
    EXPECT_EQ(sc.rowText(13, 35, 11), ".     or  .");
    EXPECT_EQ(sc.at(13, 41).attr, kBoxText);
    EXPECT_TRUE(sc.cursorVisible);
    EXPECT_EQ(sc.cursorRow, 13);
    EXPECT_EQ(sc.cursorCol, 36);
    ASSERT_TRUE(typed.taken);  // upper case, both fields in their places
    EXPECT_EQ(typed.screen.rowText(13, 35, 14), ".TXT  or  .DOC");

    // Appended after the relation that was there.
    EXPECT_EQ(lines(), (std::vector<std::string>{".BAK||OLD.EXE|C:\\*.*|0", ".TXT|.DOC|EDIT.COM|C:\\*.*|1"}));
    EXPECT_TRUE(problems.empty());
    expectSettled(w);
}

// Both fields empty add nothing; only the second gives an empty extension1, which also
// matches a name without extension; Esc empties the field it is typed in.
TEST_F(RelationTest, EstablishFieldCases) {
    cdrive.write("SUB/VIEW.EXE", "MZ");
    DirWindow& w = openOn("C:\\SUB\\*.*");
    windowsBefore = kit.windowCount();
    struct { const char* name; const char* keys; std::vector<std::string> want; } cases[] = {
        {"both empty", "\r\r", {}},
        {"Esc in both", "ab\x1B" "cd\x1B", {}},
        {"only the second", "\rdoc\r", {"|.DOC|VIEW.EXE|C:\\SUB\\*.*|0"}},
        {"only the first, wildcards kept", "t?*\r\r", {".T?*||VIEW.EXE|C:\\SUB\\*.*|0"}},
        {"a fourth letter replaces the third", "abcd\rxy\r", {".ABD|.XY|VIEW.EXE|C:\\SUB\\*.*|0"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk().relations.clear();
        desk().relationCount = 0;
        EXPECT_EQ(establish(w, {"VIEW.EXE"}, c.keys), 1);
        EXPECT_EQ(lines(), c.want);
        if (c.want.empty()) {
            EXPECT_EQ(desk().relations.capacity(), 0u);  // the array is let go
        }
        expectSettled(w);
    }
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(findRelation(*shell, ".XY"), 0);
    desk().relations.clear();
    desk().relationCount = 0;
    establish(w, {"VIEW.EXE"}, "\rdoc\r");
    EXPECT_EQ(findRelation(*shell, ""), 0);  // a document without extension
}

TEST_F(RelationTest, EstablishRefusals) {
    cdrive.write("OTHER.EXE", "MZ");
    cdrive.mkdir("TOOLS.EXE");
    DirWindow& w = openOn("C:\\*.*");
    windowsBefore = kit.windowCount();
    struct { const char* name; std::initializer_list<const char*> selected; const char* message; } cases[] = {
        {"a document", {"README.TXT"}, "Feature only available on BAT, COM, or EXE's"},
        {"a directory", {"SUB"}, "Feature only available on BAT, COM, or EXE's"},
        {"a directory named like a program", {"TOOLS.EXE"}, "Feature only available on BAT, COM, or EXE's"},
        {"two programs", {"EDIT.COM", "OTHER.EXE"}, "Only one file may be selected for this feature"},
        {"nothing", {}, "Only one file may be selected for this feature"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        EXPECT_EQ(establish(w, c.selected, ""), 0);
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
        EXPECT_TRUE(lines().empty());
        expectSettled(w);
    }
}

// Out of memory for the record or the longer list changes nothing; a list that cannot
// shrink after two empty fields keeps its larger array but not the record.
TEST_F(RelationTest, EstablishOutOfMemory) {
    addRelation(".BAK", "", "OLD.EXE");
    DirWindow& w = openOn("C:\\*.*");
    windowsBefore = kit.windowCount();
    const std::vector<std::string> one{".BAK||OLD.EXE|C:\\*.*|0"};
    struct { const char* name; int failAt; const char* message; } cases[] = {
        {"the record", 1, "Could not allocate RAM for this relation... Cancelling"},
        {"the list", 2, "No RAM available for another relation"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        clearSelection(*shell, 0);
        select(w, {"EDIT.COM"});
        m.alloc.failNth(static_cast<uint64_t>(c.failAt));
        EXPECT_EQ(establishRelation(*shell), 0);
        m.alloc.reset();
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
        EXPECT_EQ(lines(), one);
        expectSettled(w);
    }

    // After the inputs the Boundary is taken again (request 1), then the list shrinks (2).
    problems.clear();
    onScreen(9, "Enter extensions that go with", [this] { m.alloc.failNth(2); });
    EXPECT_EQ(establish(w, {"EDIT.COM"}, "\r\r"), 1);
    m.alloc.reset();
    EXPECT_EQ(problems, std::vector<std::string>{"Error sizing down relation array!"});
    EXPECT_EQ(lines(), one);
    expectSettled(w);
}

// A program is a DOS program by its extension, or a host script or executable with an
// execute bit, whatever its name.
TEST_F(RelationTest, WhatCountsAsAProgram) {
    struct { const char* host; const char* dos; const char* content; mode_t mode; bool dir; int want; } cases[] = {
        {"GO.BAT", "GO.BAT", "echo", 0644, false, 1},
        {"X.EXE", "X.EXE", "", 0644, false, 1},
        {"tool", "TOOL", "#!/bin/sh\n", 0755, false, 1},
        {"run.sh", "RUN.SH", "#!/bin/sh\n", 0744, false, 1},
        {"elf", "ELF", "\x7f" "ELF\x02\x01", 0755, false, 1},
        {"noexec", "NOEXEC", "#!/bin/sh\n", 0644, false, 0},
        {"text", "TEXT", "hello", 0755, false, 0},
        {"short", "SHORT", "#", 0755, false, 0},
        {"elfish", "ELFISH", "\x7f" "EL", 0755, false, 0},
        {"NOTE.TXT", "NOTE.TXT", "#!/bin/sh\n", 0644, false, 0},
        {"bin", "BIN", "", 0755, true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.host);
        std::string path = c.dir ? cdrive.mkdir(c.host) : cdrive.write(c.host, c.content);
        ::chmod(path.c_str(), c.mode);
        EXPECT_EQ(isProgramFile(*shell, std::string("C:\\") + c.dos), c.want);
    }

    // An executable script selected in a window is established like a program.
    ::chmod(cdrive.write("tool", "#!/bin/sh\n").c_str(), 0755);
    DirWindow& w = openOn("C:\\*.*");
    windowsBefore = kit.windowCount();
    EXPECT_EQ(establish(w, {"TOOL"}, "txt\r\r"), 1);
    EXPECT_EQ(lines(), std::vector<std::string>{".TXT||TOOL|C:\\*.*|0"});
    EXPECT_TRUE(problems.empty());
}

// A relation for a file's extension comes before its execute bit: an executable text file
// opens through its relation. Only the DOS program extensions always run, and a file
// without a relation for its extension runs when the host can execute it.
TEST_F(RelationTest, ARelationComesBeforeTheExecuteBit) {
    const char* comspec = std::getenv("COMSPEC");
    const std::string savedComspec = comspec ? comspec : "";
    ::setenv("COMSPEC", "/stand-in/varcmd", 1);
    std::vector<std::string> tails;
    shell->startProgram = [&tails](bool, const std::string&, const std::vector<std::string>& argv) {
        tails.push_back(argv.size() == 3 ? " " + argv[1] + " " + argv[2] : "?");
        return 0;
    };
    shell->cfg.runMode = 1;
    addRelation(".TXT", "", "EDIT.COM");     // its empty field stands for no extension
    addRelation(".BAT", ".LOG", "VIEW.COM");
    struct { const char* host; const char* dos; const char* content; mode_t mode; const char* tail; } cases[] = {
        {"XNOTES.TXT", "XNOTES.TXT", "#!/bin/sh\necho run\n", 0755, " /c EDIT.COM C:\\XNOTES.TXT"},
        {"elf.txt", "ELF.TXT", "\x7f" "ELF\x02\x01", 0755, " /c EDIT.COM C:\\ELF.TXT"},
        {"RUN.BAT", "RUN.BAT", "echo", 0644, " /c RUN.BAT  "},
        {"tool.sh", "TOOL.SH", "#!/bin/sh\n", 0755, " /c TOOL.SH  "},
        {"tool", "TOOL", "#!/bin/sh\n", 0755, " /c TOOL  "},
        {"notes", "NOTES", "#!/bin/sh\n", 0644, " /c EDIT.COM C:\\NOTES"},
        {"plain.sh", "PLAIN.SH", "#!/bin/sh\n", 0644, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.host);
        ::chmod(cdrive.write(c.host, c.content).c_str(), c.mode);
        tails.clear();
        runProgram(*shell, "C:\\*.*", c.dos, " ");
        EXPECT_EQ(tails, c.tail ? std::vector<std::string>{c.tail} : std::vector<std::string>{});
    }
    EXPECT_TRUE(problems.empty());
    if (comspec) ::setenv("COMSPEC", savedComspec.c_str(), 1);
    else ::unsetenv("COMSPEC");
}

// --- Edit Relations ------------------------------------------------------------------------

class EditRelationTest : public RelationTest {
protected:
    void SetUp() override {
        RelationTest::SetUp();
        addRelation(".BAK", "", "VIEW.EXE", 0);
        addRelation(".TXT", ".DOC", "EDIT.COM", 1);
        addRelation(".C", ".H", "B.BAT", 0);
    }
    DirWindow& window() {
        DirWindow& w = openOn("C:\\*.*");
        windowsBefore = kit.windowCount();
        return w;
    }
    // Edit Relations with `keys` typed (and whatever clicks the test scheduled from t).
    int edit(const std::string& keys = "") {
        type(keys);
        int result = editRelations(*shell);
        EXPECT_TRUE(hb.scriptDone());
        return result;
    }
};

TEST_F(EditRelationTest, PickListSortedBelowTheOptionsMenu) {
    DirWindow& w = window();
    const Shot& list = shotWhen(0, "Pick A Relation");
    scriptFromNow();
    EXPECT_EQ(edit("\r"), 0);  // [cancel]

    ASSERT_TRUE(list.taken);
    const Screen& sc = list.screen;
    // Rows 0-6 for three relations, columns 27-54, double line.
    EXPECT_EQ(sc.at(0, 27).ch, 0xC9);
    EXPECT_EQ(sc.at(6, 27).ch, 0xC8);
    EXPECT_EQ(sc.at(6, 54).ch, 0xBC);
    EXPECT_EQ(sc.at(0, 27).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(0, 33, 15), "Pick A Relation");
    EXPECT_EQ(sc.at(0, 33).attr, kBoxText);
    EXPECT_EQ(sc.rowText(1, 28, 26), "  [cancel]                ");
    EXPECT_EQ(sc.at(1, 28).attr, kTitle);  // the bar on entry 0
    EXPECT_EQ(sc.rowText(2, 28, 8), "B.BAT   ");
    EXPECT_EQ(sc.rowText(3, 28, 8), "EDIT.COM");
    EXPECT_EQ(sc.rowText(4, 28, 8), "VIEW.EXE");
    EXPECT_EQ(sc.at(2, 28).attr, kBoxText);
    EXPECT_EQ(sc.rowText(5, 28, 26), std::string(26, ' '));

    // The sort happened before the pick and stays.
    EXPECT_EQ(lines(), (std::vector<std::string>{".C|.H|B.BAT|C:\\*.*|0", ".TXT|.DOC|EDIT.COM|C:\\*.*|1",
                                                 ".BAK||VIEW.EXE|C:\\*.*|0"}));
    expectSettled(w);
}

// The list ends on row count + 3, and at row 24 from 22 relations on, where it scrolls.
TEST_F(EditRelationTest, PickListHeightAndScrolling) {
    DirWindow& w = window();
    desk().relations.clear();
    struct { int count; int bottom; } cases[] = {{1, 4}, {3, 6}, {21, 24}, {22, 24}, {25, 24}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        desk().relations.clear();
        for (int i = 0; i < c.count; ++i) {
            std::string name = "P" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".COM";
            addRelation(".X", "", name.c_str());
        }
        const Shot& list = shotWhen(0, "Pick A Relation");
        const Shot& scrolled = shotWhen(23, c.count > 22 ? "P24.COM" : "never");
        scriptFromNow();
        key(kEnd);
        key(kEsc);   // Esc is off: nothing
        key(0x4700);  // Home: back to [cancel]
        EXPECT_EQ(edit("\r"), 0);
        ASSERT_TRUE(list.taken);
        EXPECT_EQ(list.screen.at(c.bottom, 27).ch, 0xC8);
        EXPECT_EQ(list.screen.at(c.bottom, 54).ch, 0xBC);
        if (c.count > 22) {
            ASSERT_TRUE(scrolled.taken);  // the last entry on the last row, the first gone
            EXPECT_EQ(scrolled.screen.at(23, 28).attr, kTitle);
            EXPECT_EQ(scrolled.screen.rowText(1, 28, 10).find("[cancel]"), std::string::npos);
        }
        EXPECT_EQ(desk().relationCount, c.count);
        expectSettled(w);
    }
}

TEST_F(EditRelationTest, DetailWindowAndCancel) {
    DirWindow& w = window();
    const Shot& detail = shotWhen(0, "EDIT.COM");
    scriptFromNow();
    key(kDown, 2);  // EDIT.COM, second after sorting
    key(kEnter);
    type("xq");     // other keys do nothing
    click(10, 10);  // nor does a click beside the buttons
    EXPECT_EQ(edit("c"), 1);

    ASSERT_TRUE(detail.taken);
    const Screen& sc = detail.screen;
    // Rows 0-6, columns 22-61: single top and bottom, double sides; the title centred.
    EXPECT_EQ(sc.at(0, 22).ch, 0xD6);
    EXPECT_EQ(sc.at(6, 61).ch, 0xBD);
    EXPECT_EQ(sc.at(0, 22).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(0, 38, 8), "EDIT.COM");
    EXPECT_EQ(sc.at(0, 38).attr, kTitle);
    EXPECT_EQ(sc.rowText(1, 34, 14), ".TXT  or  .DOC");
    EXPECT_EQ(sc.at(1, 34).attr, kBoxText);
    EXPECT_EQ(sc.rowText(2, 29, 27), "Pause after Running File: Y");
    // Three buttons on rows 3-5, double top and bottom, single sides.
    struct { int left; int textCol; const char* text; } buttons[] = {{27, 28, "Cancel"}, {38, 40, "Edit"}, {49, 50, "Delete"}};
    for (auto& b : buttons) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(sc.at(3, b.left).ch, 0xD5);
        EXPECT_EQ(sc.at(5, b.left + 7).ch, 0xBE);
        EXPECT_EQ(sc.at(4, b.left).ch, 0xB3);
        EXPECT_EQ(sc.at(3, b.left).attr, kDialogBorder);
        EXPECT_EQ(sc.rowText(4, b.textCol, static_cast<int>(std::string(b.text).size())), b.text);
        EXPECT_EQ(sc.at(4, b.textCol).attr, kBoxText);
    }
    EXPECT_EQ(lines()[1], ".TXT|.DOC|EDIT.COM|C:\\*.*|1");
    expectSettled(w);
}

TEST_F(EditRelationTest, CancelButtonAndMousePick) {
    DirWindow& w = window();
    scriptFromNow();
    click(4, 30);   // VIEW.EXE on row 4; the press does not reach the Cancel button under it
    click(10, 10);
    click(4, 30);   // Cancel
    EXPECT_EQ(edit(), 1);
    EXPECT_EQ(lines()[2], ".BAK||VIEW.EXE|C:\\*.*|0");
    expectSettled(w);
}

// Edit: the fields start with their values without the dot; an emptied field keeps a
// lone dot, which matches no file name; the pause answer sets the option.
TEST_F(EditRelationTest, EditFields) {
    DirWindow& w = window();
    const Shot& editing = shotWhen(1, ".TXT  or  .DOC");  // caught once the list is gone
    scriptFromNow();
    key(kDown, 2);
    key(kEnter);
    type("e");
    key(kBackspace, 3);
    key(kEnter);           // the first extension emptied
    type("rtf\r");         // typed past the end: each letter replaces DOC's last
    type("n\r");           // N over the stuffed Y
    EXPECT_EQ(edit(), 1);
    ASSERT_TRUE(editing.taken);
    const Relation& r = *desk().relations[1];
    EXPECT_EQ(r.extension1, ".");
    EXPECT_EQ(r.extension2, ".DOF");
    EXPECT_EQ(r.pause, 0);
    EXPECT_EQ(findRelation(*shell, ".TXT"), -1);
    expectSettled(w);

    // Clicking Edit, keeping every value (an empty extension stays a lone dot), Y.
    scriptFromNow();
    click(2, 30);  // B.BAT
    click(4, 41);  // Edit
    type("\r\r");
    type("y\r");
    EXPECT_EQ(edit(), 1);
    EXPECT_EQ(line(*desk().relations[0]), ".C|.H|B.BAT|C:\\*.*|1");
    scriptFromNow();
    click(4, 30);  // VIEW.EXE, whose second extension is empty
    type("e\r\r\r");
    EXPECT_EQ(edit(), 1);
    EXPECT_EQ(line(*desk().relations[2]), ".BAK|.|VIEW.EXE|C:\\*.*|0");
    expectSettled(w);
}

// Delete, with no question: the last relation takes the freed slot.
TEST_F(EditRelationTest, DeleteSlotZeroOfThree) {
    DirWindow& w = window();
    scriptFromNow();
    key(kDown);  // B.BAT, slot 0 after sorting
    key(kEnter);
    EXPECT_EQ(edit("d"), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{".BAK||VIEW.EXE|C:\\*.*|0", ".TXT|.DOC|EDIT.COM|C:\\*.*|1"}));
    expectSettled(w);
}

TEST_F(EditRelationTest, DeleteTheOnlyRelationDisablesTheMenuItem) {
    DirWindow& w = window();
    desk().relations.resize(1);
    desk().relationCount = 1;
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[4].items[2].enabled, 1);
    scriptFromNow();
    click(2, 30);
    click(4, 52);  // Delete
    EXPECT_EQ(edit(), 1);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(desk().relations.capacity(), 0u);
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[4].items[2].enabled, 0);
    expectSettled(w);

    // Alt-E does nothing now: no list opens (one would wait for a key).
    keyDispatch(*shell, kAltE);
    EXPECT_EQ(kit.windowCount(), windowsBefore);
}

TEST_F(EditRelationTest, OutOfMemory) {
    DirWindow& w = window();
    // The pick list's array: nothing shown, nothing sorted.
    m.alloc.failNth(1);
    EXPECT_EQ(editRelations(*shell), 0);
    m.alloc.reset();
    EXPECT_EQ(problems, std::vector<std::string>{"Error allocating RAM for pick list"});
    EXPECT_EQ(line(*desk().relations[0]), ".BAK||VIEW.EXE|C:\\*.*|0");
    expectSettled(w);

    // Delete with a list that cannot shrink: the relation is gone all the same. After the
    // windows close the Boundary is taken (request 1), then the list shrinks (2).
    problems.clear();
    onScreen(0, "EDIT.COM", [this] { m.alloc.failNth(2); });
    scriptFromNow();
    key(kDown, 2);
    key(kEnter);
    EXPECT_EQ(edit("D"), 0);
    m.alloc.reset();
    EXPECT_EQ(problems, std::vector<std::string>{"Was not able to size down relation array"});
    EXPECT_EQ(lines(), (std::vector<std::string>{".C|.H|B.BAT|C:\\*.*|0", ".BAK||VIEW.EXE|C:\\*.*|0"}));
    expectSettled(w);
}

// --- keys and menu items --------------------------------------------------------------------

TEST_F(RelationTest, KeysAndMenuItems) {
    DirWindow& w = openOn("C:\\*.*");
    windowsBefore = kit.windowCount();
    select(w, {"EDIT.COM"});
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[4].items[1].enabled, 1);  // Establish Relation...
    EXPECT_EQ(shell->menus.menus[4].items[2].enabled, 0);  // Edit Relations..., none yet

    scriptFromNow();
    type("txt\r\r");
    keyDispatch(*shell, kAltR);
    EXPECT_EQ(lines(), std::vector<std::string>{".TXT||EDIT.COM|C:\\*.*|0"});
    refreshMenus(*shell);
    EXPECT_EQ(shell->menus.menus[4].items[2].enabled, 1);

    // From the Options menu: Establish Relation... on row 3, Edit Relations... on row 4.
    scriptFromNow();
    hb.move(t, 0, 30);
    hb.move(t + 5, 3, 40);
    hb.click(t + 10, 3, 40);
    t += 15;
    type("bak\r\r");
    hb.move(t, 0, 30);
    hb.move(t + 5, 4, 40);
    hb.click(t + 10, 4, 40);
    t += 15;
    key(kDown, 2);  // the second EDIT.COM, .BAK
    key(kEnter);
    type("d");
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{".TXT||EDIT.COM|C:\\*.*|0"});
    EXPECT_TRUE(problems.empty());
    expectSettled(w, false);  // the main loop gives it back after each event

    // With a drive icon active Alt-R does nothing; Alt-E still works.
    activateDriveIcon();
    EXPECT_EQ(keyDispatch(*shell, kAltR), 1);
    EXPECT_EQ(lines().size(), 1u);
    scriptFromNow();
    key(kEnter);
    keyDispatch(*shell, kAltE);
    EXPECT_TRUE(hb.scriptDone());
}

// --- the desktop file ---------------------------------------------------------------------

// Relations made and edited in the dialogs come back from VARDECK.DSK in their order,
// the empty and the lone-dot extensions included.
TEST_F(RelationTest, SavedAndLoadedWithTheDesktop) {
    DirWindow& w = openOn("C:\\*.*");
    establish(w, {"EDIT.COM"}, "txt\rdoc\r");
    block->pauseAfterRun = 1;
    establish(w, {"EDIT.COM"}, "\rwri\r");
    scriptFromNow();
    key(kDown);
    key(kEnter);
    type("e");
    key(kBackspace, 3);
    type("\r\r\r");  // the first relation's .TXT becomes a lone dot
    EXPECT_EQ(editRelations(*shell), 1);
    const std::vector<std::string> made = lines();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], ".|.DOC|EDIT.COM|C:\\*.*|0");
    EXPECT_EQ(made[1], "|.WRI|EDIT.COM|C:\\*.*|1");
    ASSERT_EQ(saveDesktop(*shell, DesktopFile::saved), 1);

    HeadlessBackend hb2;
    Machine m2{hb2};
    Kit kit2{m2};
    Dos dos2({DriveMapEntry{'C', cdrive.path, false}});
    dos2.selectDrive(2);
    Shell next(m2, kit2, dos2, block);
    next.dataDir = data.path;
    block->restarted = 0;  // a new launcher: no pause prompt
    block->pauseAfterRun = 0;
    startShell(next);
    std::vector<std::string> loaded;
    for (const auto& r : next.desk.relations) loaded.push_back(line(*r));
    EXPECT_EQ(loaded, made);
    EXPECT_EQ(next.desk.relationCount, 2);
    refreshMenus(next);
    EXPECT_EQ(next.menus.menus[4].items[2].enabled, 1);
}

} // namespace
} // namespace vd::test
