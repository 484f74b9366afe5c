// The icon dialog: its two modes and their boxes, the buttons chosen by letter or click,
// a drive icon installed or given a new letter, icons deleted, and the menu item.
#include "headless/icon_fixture.h"

namespace vd::test {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08;

class IconDialogTest : public IconTest {
protected:
    // The glyphs of a border type at a screen rectangle, in `attr`.
    void expectFrame(const Screen& sc, int top, int left, int bottom, int right, int border, uint8_t attr) {
        const uint8_t* g = borderGlyphs(border);
        SCOPED_TRACE(testing::Message() << "frame " << top << "," << left);
        EXPECT_EQ(sc.at(top, left).ch, g[0]);
        EXPECT_EQ(sc.at(top, left + 1).ch, g[1]);
        EXPECT_EQ(sc.at(top, right).ch, g[2]);
        EXPECT_EQ(sc.at(top + 1, left).ch, g[3]);
        EXPECT_EQ(sc.at(top + 1, right).ch, g[3]);
        EXPECT_EQ(sc.at(bottom, left).ch, g[4]);
        EXPECT_EQ(sc.at(bottom, right).ch, g[5]);
        for (auto [r, c] : {std::pair{top, left}, {bottom, right}, {top + 1, left}}) EXPECT_EQ(sc.at(r, c).attr, attr);
    }
    // The dialog's box and texts as the shot shows them.
    void expectDialog(const Screen& sc, const std::string& title, const std::string& label, const std::string& type) {
        expectFrame(sc, 0, 22, 8, 61, kBorderSingleHorzDoubleVert, kDialogBorder);
        size_t at = sc.rowText(0, 22, 40).find(title);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(static_cast<int>(at), (40 - static_cast<int>(title.size())) / 2);
        EXPECT_EQ(sc.at(0, 22 + static_cast<int>(at)).attr, kBoxText);
        EXPECT_EQ(sc.rowText(2, 31, 6), "Label:");
        EXPECT_EQ(sc.at(2, 31).attr, kTitle);
        EXPECT_EQ(sc.rowText(2, 39, static_cast<int>(label.size()) + 1), label + " ");
        EXPECT_EQ(sc.at(2, 39).attr, kBoxText);
        EXPECT_EQ(sc.rowText(3, 31, 5), "Type:");
        EXPECT_EQ(sc.at(3, 31).attr, kTitle);
        EXPECT_EQ(sc.rowText(3, 39, static_cast<int>(type.size()) + 1), type + " ");
        EXPECT_EQ(sc.at(3, 39).attr, kBoxText);
        // Cancel at columns 27-34 and Edit at 38-45, both on rows 5-7.
        expectFrame(sc, 5, 27, 7, 34, kBorderDoubleHorzSingleVert, kDialogBorder);
        EXPECT_EQ(sc.rowText(6, 28, 6), "Cancel");
        EXPECT_EQ(sc.at(6, 28).attr, kBoxText);
        expectFrame(sc, 5, 38, 7, 45, kBorderDoubleHorzSingleVert, kDialogBorder);
        EXPECT_EQ(sc.rowText(6, 39, 6), " Edit ");
        EXPECT_EQ(sc.at(6, 40).attr, kBoxText);
    }
    void expectSameScreen(const Screen& before) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < (r == 0 ? 72 : kCols); ++c) {
                ASSERT_EQ(m.screen.at(r, c).ch, before.at(r, c).ch) << r << "," << c;
                ASSERT_EQ(m.screen.at(r, c).attr, before.at(r, c).attr) << r << "," << c;
            }
    }
    DirWindow& openC() {
        EXPECT_EQ(openDirWindow(*shell, 'C'), 1);
        scriptFromNow();
        return *desk().dirWindows.back();
    }
    // Alt-I, then Edit and a typed letter.
    void installLetter(const std::string& typed) {
        key(keyCodeForChar('e'));
        type(typed);
        key(kEnter);
        altI();
    }
};

// Install mode for any window but an icon, Edit mode (with Delete) for icons; Cancel
// by its letter or a click leaves the screen as it was.
TEST_F(IconDialogTest, TheModesAndTheirBoxes) {
    DirWindow& w = openC();
    struct Case { const char* name; WinHandle active; const char* title; const char* label; const char* type; bool byClick; } cases[] = {
        {"directory window", w.handle, "Install Icon", " ", "DRIVE", false},
        {"DEL icon", desk().delIcon.handle, "Install Icon", " ", "DRIVE", true},
        {"drive icon", drive(1).handle, "Edit Icon", "C", "DRIVE", true},
        {"desktop icon", icon(1).handle, "Edit Icon", "TWO", "FILE ICON", false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        shots.clear();
        activate(c.active);
        Screen before = m.screen;
        const Shot& shot = shotWhen(0, c.title);
        scriptFromNow();
        if (c.byClick) click(6, 30);
        else key(keyCodeForChar('c'));
        altI();
        ASSERT_TRUE(shot.taken);
        expectDialog(shot.screen, c.title, c.label, c.type);
        if (std::string(c.title) == "Edit Icon") {
            expectFrame(shot.screen, 5, 49, 7, 56, kBorderDoubleHorzSingleVert, kDialogBorder);
            EXPECT_EQ(shot.screen.rowText(6, 50, 6), "Delete");
            EXPECT_EQ(shot.screen.at(6, 50).attr, kBoxText);
        } else {
            // No Delete button: columns 49-56 are the box's interior.
            EXPECT_EQ(shot.screen.rowText(5, 49, 8), std::string(8, ' '));
            EXPECT_EQ(shot.screen.at(6, 52).attr, kBoxText);
        }
        EXPECT_EQ(kit.active(), c.active);
        expectSameScreen(before);
    }
    EXPECT_EQ(desk().driveIconCount, 3);
    EXPECT_EQ(desk().desktopIconCount, 3);
    EXPECT_TRUE(problems.empty());
}

// Only a button's letter or a left press on a button ends the wait: Esc, other keys,
// the right button and presses elsewhere in the box do nothing.
TEST_F(IconDialogTest, OnlyButtonsAndTheirLettersAnswer) {
    activate(drive(0).handle);
    key(kEsc);
    type("xq1");
    key(0x2E00);  // Alt-C
    hb.click(t, 6, 52, kRightButton);  // Delete with the right button
    t += 3;
    click(2, 40);   // the label
    click(4, 36);   // between the buttons
    const Shot& waiting = shotAt(t + 2);
    t += 5;
    click(7, 34);   // Cancel's bottom-right corner
    altI();
    ASSERT_TRUE(waiting.taken);
    EXPECT_NE(waiting.screen.rowText(0, 22, 40).find("Edit Icon"), std::string::npos);
    EXPECT_EQ(desk().driveIconCount, 3);
    EXPECT_EQ(drive(0).letter, 'A');
    EXPECT_EQ(kit.active(), drive(0).handle);
}

TEST_F(IconDialogTest, InstallPutsTheIconAfterTheOthers) {
    DirWindow& w = openC();
    const Shot& field = shotWhen(0, "Install Icon");
    installLetter("d");
    ASSERT_TRUE(field.taken);
    ASSERT_EQ(desk().driveIconCount, 4);
    DriveIcon& d = drive(3);
    EXPECT_EQ(d.letter, 'D');
    EXPECT_EQ(d.left, 3);
    EXPECT_EQ(d.right, 8);
    EXPECT_EQ(d.top, 22);
    EXPECT_EQ(d.bottom, 24);
    Kit::Rect r;
    ASSERT_EQ(kit.rectOf(d.handle, r), 1);
    EXPECT_EQ(r.top, 22);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.bottom, 24);
    EXPECT_EQ(r.right, 8);
    int e = entryOf(d.handle);
    ASSERT_GE(e, 0);
    EXPECT_EQ(desk().windowList[e]->kind, kindDriveIcon);
    EXPECT_EQ(desk().windowList[e]->index, 3);
    // The new icon is active, with its double border; the window lost its highlight.
    EXPECT_EQ(kit.active(), d.handle);
    EXPECT_EQ(d.active, 1);
    EXPECT_EQ(kit.borderOf(d.handle), kBorderDouble);
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(text(23, 4, 4), " D: ");
    EXPECT_EQ(attr(23, 4), kDriveIconAttr);
    EXPECT_EQ(attr(22, 3), kDriveIconAttr);
    EXPECT_EQ(cell(22, 3).ch, borderGlyphs(kBorderDouble)[0]);
    EXPECT_TRUE(shell->core.boundaryHeld == false);
    EXPECT_TRUE(problems.empty());
    expectRegistry();

    // Edit chosen by a click, the window active again (a drive icon would give Edit
    // mode).
    activate(w.handle);
    scriptFromNow();
    click(6, 41);
    type("c");
    key(kEnter);
    altI();
    ASSERT_EQ(desk().driveIconCount, 5);
    EXPECT_EQ(drive(4).letter, 'C');
    EXPECT_EQ(drive(4).left, 4);
    EXPECT_EQ(text(23, 6, 2), "C:");
    expectRegistry();
}

// A blank, nothing, or the letter of a drive that does not exist adds nothing; a drive
// that exists without its medium is accepted.
TEST_F(IconDialogTest, LettersRefusedAndAccepted) {
    struct Case { const char* name; std::string typed; std::vector<std::string> messages; int added; } cases[] = {
        {"nothing", "", {}, 0},
        {"a blank", " ", {}, 0},
        {"a digit, which the field refuses", "7", {}, 0},
        {"no such drive", "q", {"No such drive could be found... CANCELLING"}, 0},
        {"a floppy drive without a diskette", "a", {}, 1},
    };
    openC();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        const int before = desk().driveIconCount;
        const int windows = kit.windowCount();
        scriptFromNow();
        installLetter(c.typed);
        EXPECT_EQ(problems, c.messages);
        EXPECT_EQ(desk().driveIconCount, before + c.added);
        EXPECT_EQ(kit.windowCount(), windows + c.added);
        expectRegistry();
        if (c.added) {
            EXPECT_EQ(drive(before).letter, 'A');
        }
        activate(desk().dirWindows[0]->handle);
    }
}

TEST_F(IconDialogTest, InstallFailuresAddNothing) {
    DirWindow& w = openC();
    // Requests after the letter: the WindowList entry and its slot, the reserve, the
    // record, the icon's window, the list slot.
    struct Case { int failAt; const char* msg; } cases[] = {
        {1, "Maximum number of windows exceeded!"},
        {2, "Maximum number of windows exceeded!"},
        {4, "Not enough free RAM available for drive icon slot"},
        {5, "Could not open a drive icon - Not enough RAM"},
        {6, "Not enough free RAM available for the drive icon"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.failAt);
        problems.clear();
        const int entries = desk().windowCount();
        const int windows = kit.windowCount();
        scriptFromNow();
        key(keyCodeForChar('e'));
        type("d");
        auto boxes = hb.onWait;
        failAfterKeyAt(t, static_cast<uint64_t>(c.failAt));
        key(kEnter);
        altI();
        hb.onWait = boxes;
        m.alloc.reset();
        EXPECT_EQ(problems, std::vector<std::string>{c.msg});
        EXPECT_EQ(desk().driveIconCount, 3);
        EXPECT_EQ(desk().windowCount(), entries);
        EXPECT_EQ(kit.windowCount(), windows);
        expectRegistry();
        // The window keeps or gets back its highlight.
        EXPECT_EQ(kit.active(), w.handle);
        EXPECT_EQ(w.active, 1);
    }
}

// A window past the screen's right edge cannot be opened: with 75 icons the next one
// would span columns 75-80.
TEST_F(IconDialogTest, NoIconPastTheRightEdge) {
    DirWindow& w = openC();
    desk().driveIconCount = 75;  // as far as the new icon's place is concerned
    for (int i = 3; i < 75; ++i) desk().driveIcons.push_back(std::make_unique<DriveIcon>());
    const int entries = desk().windowCount();
    installLetter("c");
    EXPECT_EQ(problems, std::vector<std::string>{"Could not open a drive icon - Not enough RAM"});
    EXPECT_EQ(desk().driveIconCount, 75);
    EXPECT_EQ(desk().windowCount(), entries);
    EXPECT_EQ(kit.active(), w.handle);
}

TEST_F(IconDialogTest, ChangeTheLetterOfADriveIcon) {
    DirWindow& w = openC();  // opened from C:, and not changed by the new letter
    struct Case { const char* name; std::vector<uint16_t> keys; int16_t letter; std::vector<std::string> messages; } cases[] = {
        {"Enter keeps the letter", {kEnter}, 'C', {}},
        {"a new letter, upper case", {keyCodeForChar('d'), kEnter}, 'D', {}},
        {"emptied", {kBackspace, kEnter}, 'D', {}},
        {"a blank", {keyCodeForChar(' '), kEnter}, 'D', {}},
        {"no such drive", {keyCodeForChar('z'), kEnter}, 'D', {"No such drive could be found... CANCELLING"}},
        {"a drive without its medium", {keyCodeForChar('a'), kEnter}, 'A', {}},
    };
    drive(1).letter = 'C';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        shots.clear();
        activate(drive(1).handle);
        const Shot& field = shotWhen(2, "Label:");
        scriptFromNow();
        key(keyCodeForChar('E'));
        for (uint16_t k : c.keys) key(k);
        altI();
        EXPECT_EQ(problems, c.messages);
        EXPECT_EQ(drive(1).letter, c.letter);
        EXPECT_EQ(text(23, 15, 4), " " + std::string(1, static_cast<char>(c.letter)) + ": ");
        for (int col = 15; col <= 18; ++col) EXPECT_EQ(attr(23, col), kDriveIconAttr);
        EXPECT_EQ(kit.active(), drive(1).handle);
        EXPECT_EQ(kit.borderOf(drive(1).handle), kBorderDouble);
        EXPECT_EQ(desk().driveIconCount, 3);
        ASSERT_TRUE(field.taken);
    }
    EXPECT_EQ(w.path, "C:\\*.*");
}

// The letter is typed over the label: the field at row 2, column 39, started with the
// icon's letter and the text cursor on it.
TEST_F(IconDialogTest, TheLetterFieldIsTheLabel) {
    activate(drive(2).handle);
    const Shot& field = shotAt(t + 3);
    key(keyCodeForChar('e'));
    t += 5;
    key(kEnter);
    altI();
    ASSERT_TRUE(field.taken);
    EXPECT_EQ(field.screen.rowText(2, 31, 10), "Label:  D ");
    EXPECT_TRUE(field.screen.cursorVisible);
    EXPECT_EQ(field.screen.cursorRow, 2);
    EXPECT_EQ(field.screen.cursorCol, 39);  // on the stuffed letter, the field's only place
    // The buttons are gone; the dialog's box stays for the field.
    EXPECT_EQ(field.screen.rowText(6, 28, 6), "      ");
    EXPECT_NE(field.screen.rowText(0, 22, 40).find("Edit Icon"), std::string::npos);
}

TEST_F(IconDialogTest, DeleteDriveIconsDownToNone) {
    // The first of three: the last moves into its slot, and the entry that named the
    // first now names it.
    activate(drive(0).handle);
    const int entryA = entryOf(drive(0).handle);
    const WinHandle handleA = drive(0).handle, handleD = drive(2).handle;
    key(keyCodeForChar('d'));
    altI();
    ASSERT_EQ(desk().driveIconCount, 2);
    EXPECT_EQ(drive(0).letter, 'D');
    EXPECT_EQ(drive(1).letter, 'C');
    EXPECT_FALSE(kit.isOpen(handleA));
    EXPECT_EQ(desk().windowList[entryA]->handle, handleD);
    EXPECT_EQ(desk().windowList[entryA]->index, 0);
    EXPECT_EQ(text(23, 6, 2), "  ");
    EXPECT_EQ(text(23, 25, 2), "D:");  // the moved icon stays where it was
    expectRegistry();
    // The window now active has its highlight.
    int e = findWindow(*shell, kit.active(), 11);
    ASSERT_GE(e, 0);
    EXPECT_EQ(desk().windowList[e]->kind, kindDelIcon);
    EXPECT_EQ(desk().delIcon.highlight, 1);

    // The last of two by its letter, then the only one by a click: the list is let go.
    for (bool byClick : {false, true}) {
        activate(drive(desk().driveIconCount - 1).handle);
        scriptFromNow();
        if (byClick) click(6, 53);
        else key(keyCodeForChar('D'));
        altI();
        expectRegistry();
    }
    EXPECT_EQ(desk().driveIconCount, 0);
    EXPECT_TRUE(desk().driveIcons.empty());
    EXPECT_EQ(desk().driveIcons.capacity(), 0u);
    EXPECT_EQ(text(23, 5, 24), std::string(24, ' '));
    EXPECT_TRUE(problems.empty());
}

TEST_F(IconDialogTest, DeleteTheFirstOfThreeDesktopIcons) {
    activate(icon(0).handle);
    const WinHandle handleOne = icon(0).handle;
    click(6, 53);
    altI();
    ASSERT_EQ(desk().desktopIconCount, 2);
    EXPECT_EQ(icon(0).label, "THREE");
    EXPECT_EQ(icon(1).label, "TWO");
    EXPECT_FALSE(kit.isOpen(handleOne));
    EXPECT_EQ(desk().windowList[entryOf(icon(0).handle)]->index, 0);
    EXPECT_EQ(desk().windowList[entryOf(icon(1).handle)]->index, 1);
    EXPECT_EQ(text(16, 40, 14), std::string(14, ' '));
    EXPECT_EQ(text(18, 40, 14), "    THREE     ");
    EXPECT_EQ(attr(18, 40), kIconAttr);
    expectRegistry();
    EXPECT_EQ(desk().driveIconCount, 3);
}

// D in Install mode, where there is no Delete button, closes the dialog like Cancel.
TEST_F(IconDialogTest, DeleteLetterInInstallModeCancels) {
    DirWindow& w = openC();
    Screen before = m.screen;
    const int windows = kit.windowCount();
    key(keyCodeForChar('d'));
    altI();
    EXPECT_EQ(kit.windowCount(), windows);
    EXPECT_EQ(kit.active(), w.handle);
    EXPECT_EQ(desk().driveIconCount, 3);
    EXPECT_EQ(desk().dirWindowCount, 1);
    expectSameScreen(before);
}

// A drive list that cannot shrink says so straight on the screen and keeps a spare slot;
// the icon is gone all the same.
TEST_F(IconDialogTest, DriveListThatCannotShrink) {
    activate(drive(2).handle);
    // After the key: the WindowList's slot, the reserve, then the drive list's slot.
    failAfterKeyAt(t, 3);
    key(keyCodeForChar('d'));
    altI();
    m.alloc.reset();
    EXPECT_NE(m.teletyped.find("\nAHHHHHHHHH   Help meeeeeee"), std::string::npos);
    EXPECT_EQ(desk().driveIconCount, 2);
    expectRegistry();
}

// The Options menu's "Install Desktop Icon..." is enabled whatever is active and opens
// the dialog in the mode of the active window.
TEST_F(IconDialogTest, FromTheOptionsMenu) {
    DirWindow& w = openC();
    struct Case { const char* name; WinHandle active; const char* title; } cases[] = {
        {"directory window", w.handle, "Install Icon"},
        {"drive icon", drive(0).handle, "Edit Icon"},
        {"desktop icon", icon(2).handle, "Edit Icon"},
        {"DEL icon", desk().delIcon.handle, "Install Icon"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        shots.clear();
        activate(c.active);
        scriptFromNow();
        for (auto [row, col] : {std::pair{0, 30}, {2, 30}}) {
            hb.move(t, row, col);
            t += 6;
        }
        const Shot& menu = shotAt(t);
        t += 3;
        click(2, 40);
        const Shot& dialog = shotWhen(0, c.title);
        t += 6;
        key(keyCodeForChar('c'));
        hb.move(t + 5, 15, 70);
        run();
        ASSERT_TRUE(menu.taken);
        EXPECT_EQ(menu.screen.rowText(2, 28, 36), "  Install Desktop Icon...  [Alt] I  ");
        EXPECT_EQ(menu.screen.at(2, 29).attr, kTitle);  // under the pointer: enabled
        EXPECT_TRUE(dialog.taken);
        EXPECT_EQ(kit.active(), c.active);
        EXPECT_EQ(shell->menus.menus[4].items[0].enabled, 1);
    }
}

} // namespace
} // namespace vd::test
