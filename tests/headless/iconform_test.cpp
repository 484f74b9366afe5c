// The properties form of a desktop icon: its box and texts, each field started with the
// current value, empty answers keeping old values, the path rebuilt and bounded, and the
// edited icons carried through the desktop file into the next shell.
#include <cstring>

#include "headless/icon_fixture.h"

#include "shell/persist/persist.h"

namespace vd::test {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08;

class IconFormTest : public IconTest {
protected:
    // The icon active and Edit chosen by its letter. ONE: C:\WP\*.*, ONE.BAT, no pause;
    // TWO: C:\*.*, TWO.EXE /X, pause; THREE: D:\DOCS\*.TXT, THREE.COM, no pause.
    void edit(int i) {
        activate(icon(i).handle);
        scriptFromNow();
        key(keyCodeForChar('e'));
    }
    // One answer per field: text typed after `erase` Backspaces, then Enter.
    struct Answer { int erase = 0; std::string typed; };
    void answer(std::initializer_list<Answer> fields) {
        for (const Answer& f : fields) {
            key(kBackspace, f.erase);
            type(f.typed);
            key(kEnter);
        }
    }
    static constexpr int kAll = 80;  // Backspaces enough to empty any field
};

TEST_F(IconFormTest, TheFormShowsTheIconsValues) {
    edit(0);
    const Shot& form = shotWhen(6, "Label:");
    answer({{}, {}, {}, {}, {}});
    altI();
    ASSERT_TRUE(form.taken);
    const Screen& sc = form.screen;
    const uint8_t* g = borderGlyphs(kBorderSingleHorzDoubleVert);
    EXPECT_EQ(sc.at(4, 0).ch, g[0]);
    EXPECT_EQ(sc.at(4, 79).ch, g[2]);
    EXPECT_EQ(sc.at(14, 0).ch, g[4]);
    EXPECT_EQ(sc.at(14, 79).ch, g[5]);
    EXPECT_EQ(sc.at(9, 0).ch, g[3]);
    EXPECT_EQ(sc.at(4, 0).attr, kDialogBorder);
    EXPECT_EQ(sc.at(14, 79).attr, kDialogBorder);
    struct Row { int row; const char* label; std::string value; } rows[] = {
        {6, "Label:", "ONE"}, {7, "Pause?", "N"}, {8, "Drive:", "C:"}, {9, "Path:", "\\WP\\"},
        {10, "Run File:", "ONE.BAT"}, {12, "Type", "FILE ICON"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(sc.rowText(r.row, 3, 11), std::string(r.label) + std::string(11 - std::strlen(r.label), ' '));
        EXPECT_EQ(sc.at(r.row, 3).attr, kTitle);
        EXPECT_EQ(sc.rowText(r.row, 14, static_cast<int>(r.value.size()) + 1), r.value + " ");
        EXPECT_EQ(sc.at(r.row, 14).attr, kBoxText);
    }
    EXPECT_EQ(sc.rowText(11, 1, 78), std::string(78, ' '));
    EXPECT_EQ(sc.at(13, 40).attr, kBoxText);
    // The label field has the text cursor after the stuffed label.
    EXPECT_TRUE(sc.cursorVisible);
    EXPECT_EQ(sc.cursorRow, 6);
    EXPECT_EQ(sc.cursorCol, 17);

    // Enter in every field changes nothing; the icon is active, reversed, its label
    // centred, and both windows are gone.
    const DesktopIcon& one = icon(0);
    EXPECT_EQ(one.label, "ONE");
    EXPECT_EQ(one.pause, 0);
    EXPECT_EQ(one.iconPath, "C:\\WP\\*.*");
    EXPECT_EQ(one.runFile, "ONE.BAT");
    EXPECT_EQ(kit.active(), one.handle);
    EXPECT_EQ(text(16, 40, 14), "     ONE      ");
    for (int col = 40; col < 54; ++col) EXPECT_EQ(attr(16, col), kIconReversed);
    EXPECT_EQ(text(6, 3, 6), std::string(6, ' '));
    EXPECT_NE(attr(6, 3), kTitle);
    EXPECT_TRUE(problems.empty());
}

TEST_F(IconFormTest, EmptyFieldsKeepTheOldValues) {
    edit(1);
    answer({{kAll, ""}, {kAll, ""}, {kAll, ""}, {kAll, ""}, {kAll, ""}});
    altI();
    const DesktopIcon& two = icon(1);
    EXPECT_EQ(two.label, "TWO");
    EXPECT_EQ(two.runFile, "TWO.EXE /X");
    EXPECT_EQ(two.iconPath, "C:\\*.*");
    EXPECT_EQ(two.pause, 0);  // an empty answer is not Y
    EXPECT_EQ(text(17, 40, 14), "     TWO      ");
}

TEST_F(IconFormTest, NewValuesEverywhere) {
    edit(0);
    answer({{kAll, "New Name"}, {1, "y"}, {1, "d"}, {kAll, "\\docs"}, {kAll, "prog.exe /p"}});
    altI();
    const DesktopIcon& one = icon(0);
    EXPECT_EQ(one.label, "New Name");  // any character, case kept
    EXPECT_EQ(one.pause, 1);
    EXPECT_EQ(one.iconPath, "D:\\DOCS\\*.*");  // upper case, the backslash added
    EXPECT_EQ(one.runFile, "PROG.EXE /P");
    EXPECT_EQ(text(16, 40, 14), "   New Name   ");
    EXPECT_EQ(attr(16, 40), kIconReversed);
}

// Esc is ignored in the fields; a label longer than the field ends in its last place;
// letters other than Y and N are refused by the pause field.
TEST_F(IconFormTest, WhatTheFieldsTake) {
    edit(0);
    key(kEsc);
    type("XYZ");  // ONEXYZ
    key(kEnter);
    answer({{1, "q"}, {}, {}, {}});
    altI();
    EXPECT_EQ(icon(0).label, "ONEXYZ");
    EXPECT_EQ(icon(0).pause, 0);  // Q refused: the N stays

    edit(0);
    answer({{kAll, "ABCDEFGHIJKLMNOP"}, {}, {}, {}, {}});
    altI();
    EXPECT_EQ(icon(0).label, "ABCDEFGHIJKLMP");
    EXPECT_EQ(text(16, 40, 14), "ABCDEFGHIJKLMP");
}

// With the mouse, a left click ends a field as Enter does, the right button (Esc) is
// ignored; the Edit button itself is clicked.
TEST_F(IconFormTest, TheMouseAnswersTheFields) {
    activate(icon(1).handle);
    scriptFromNow();
    click(6, 41);  // Edit
    const MouseState at{0, 6, 41};
    type("!");
    hb.click(t, at.row, at.col, kRightButton);
    t += 3;
    for (int field = 0; field < 5; ++field) {
        hb.click(t, at.row, at.col);
        t += 3;
    }
    altI();
    EXPECT_EQ(icon(1).label, "TWO!");
    EXPECT_EQ(icon(1).pause, 1);
    EXPECT_EQ(icon(1).iconPath, "C:\\*.*");
    EXPECT_EQ(icon(1).runFile, "TWO.EXE /X");
}

// A new drive alone, with the path field as it was: the old directory and template on
// the new drive.
TEST_F(IconFormTest, ANewDriveKeepsDirectoryAndTemplate) {
    edit(2);
    answer({{}, {}, {1, "c"}, {}, {}});
    altI();
    EXPECT_EQ(icon(2).iconPath, "C:\\DOCS\\*.TXT");
}

// The rebuilt path must stay within 79 characters, what the desktop file carries back.
TEST_F(IconFormTest, APathTooLongForAnIconIsRefused) {
    struct Case { std::string dir; bool fits; } cases[] = {
        {"\\" + std::string(72, 'A') + "\\", true},    // C: + 74 + *.* = 79
        {"\\" + std::string(73, 'A') + "\\", false},   // 80
        {"\\" + std::string(73, 'A'), false},          // 80 once its backslash is added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.size());
        problems.clear();
        edit(0);
        const std::string before = icon(0).iconPath;
        answer({{}, {}, {}, {kAll, c.dir}, {kAll, "AFTER.BAT"}});
        altI();
        if (c.fits) {
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(icon(0).iconPath, "C:" + c.dir + "*.*");
            EXPECT_EQ(icon(0).iconPath.size(), 79u);
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{"Path too long for an icon"});
            EXPECT_EQ(icon(0).iconPath, before);
        }
        EXPECT_EQ(icon(0).runFile, "AFTER.BAT");  // the form went on
        EXPECT_EQ(kit.active(), icon(0).handle);
    }
}

// Edited and installed icons are saved with the desktop and come back in the next shell.
TEST_F(IconFormTest, IconsCarriedThroughTheDesktopFile) {
    edit(0);
    const std::string longDir = "\\" + std::string(72, 'B') + "\\";
    answer({{kAll, "Edited"}, {1, "Y"}, {1, "D"}, {kAll, longDir}, {kAll, "RUN.BAT A B"}});
    altI();
    // A drive icon installed with the DEL icon active.
    activate(desk().delIcon.handle);
    scriptFromNow();
    key(keyCodeForChar('e'));
    type("c");
    key(kEnter);
    altI();
    ASSERT_EQ(desk().driveIconCount, 4);
    ASSERT_EQ(saveDesktop(*shell, DesktopFile::temporary), 1);  // VARDECK.TMP, as before a program run

    HeadlessBackend hb2;
    Machine m2{hb2};
    Kit kit2{m2};
    Dos dos2{dos->driveMap()};
    dos2.selectDrive(2);
    Shell next(m2, kit2, dos2, block);
    next.dataDir = data.path;
    block->restarted = 1;
    startShell(next);

    ASSERT_EQ(next.desk.driveIconCount, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DriveIcon& a = drive(i);
        const DriveIcon& b = *next.desk.driveIcons[i];
        EXPECT_EQ(b.letter, a.letter);
        EXPECT_EQ(b.left, a.left);
        EXPECT_EQ(b.top, a.top);
    }
    EXPECT_EQ(next.desk.driveIcons[3]->left, 3);
    EXPECT_EQ(m2.screen.rowText(23, 4, 4), " C: ");
    ASSERT_EQ(next.desk.desktopIconCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DesktopIcon& a = icon(i);
        const DesktopIcon& b = *next.desk.desktopIcons[i];
        EXPECT_EQ(b.label, a.label);
        EXPECT_EQ(b.runFile, a.runFile);
        EXPECT_EQ(b.iconPath, a.iconPath);
        EXPECT_EQ(b.pause, a.pause);
        EXPECT_EQ(b.left, a.left);
        EXPECT_EQ(b.top, a.top);
    }
    const DesktopIcon& edited = *next.desk.desktopIcons[0];
    EXPECT_EQ(edited.label, "Edited");
    EXPECT_EQ(edited.iconPath, "D:" + longDir + "*.*");
    EXPECT_EQ(edited.runFile, "RUN.BAT A B");
    EXPECT_EQ(edited.pause, 1);
    EXPECT_EQ(m2.screen.rowText(16, 40, 14), "    Edited    ");
    // The installed icon was the active window, and is again.
    EXPECT_EQ(kit2.active(), next.desk.driveIcons[3]->handle);
}

} // namespace
} // namespace vd::test
