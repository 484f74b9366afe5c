// The Show Info box of a directory window and of a drive icon: its frame, figures,
// labels and colours, 64-bit figures, the failures, and what closes it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "headless/info_fixture.h"

namespace vd::test {
namespace {

// The box's interior starts at screen row 5, column 17.
constexpr int kRow = 5, kCol = 17;

class ShowInfoTest : public InfoTest {
protected:
    // Interior text of the box on a shot.
    static std::string at(const Shot& s, int row, int col, int len) {
        return s.screen.rowText(kRow + row, kCol + col, len);
    }
    static uint8_t attrAt(const Shot& s, int row, int col) { return s.screen.at(kRow + row, kCol + col).attr; }
    // A 1.44 MB floppy: 2847 clusters of one 512-byte sector, 1423 of them free.
    void floppy() { diskFigures(512, 2847, 1423); }
    // Show Info by its key, closed with Enter once the box is up.
    const Shot& showInfoBox() {
        const Shot& box = shotWhen(16, "Continue");
        scriptFromNow();
        key(0x1C0D);
        keyDispatch(*shell, 0x3100);
        return box;
    }
};

// Three files selected (100, 200, 300 bytes), two not (50 each), "." and "..".
TEST_F(ShowInfoTest, DirectoryWindowOnAFloppy) {
    cdrive.mkdir("WORK");
    for (auto [name, size] : {std::pair{"A.TXT", 100}, {"B.TXT", 200}, {"C.TXT", 300}, {"D.TXT", 50}, {"E.TXT", 50}})
        cdrive.write(std::string("WORK/") + name, std::string(static_cast<size_t>(size), 'x'));
    start();
    floppy();
    DirWindow& w = openOn("C:\\WORK\\*.*");
    select(w, {"A.TXT", "B.TXT", "C.TXT"});
    const int windows = kit.windowCount();

    const Shot& box = showInfoBox();
    ASSERT_TRUE(box.taken);
    const Screen& sc = box.screen;
    // Rows 4-18, columns 16-62, single horizontal and double vertical lines.
    EXPECT_EQ(sc.at(4, 16).ch, 0xD6);
    EXPECT_EQ(sc.at(18, 62).ch, 0xBD);
    EXPECT_EQ(sc.at(4, 16).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(4, 35, 9), "Show Info");
    EXPECT_EQ(sc.at(4, 35).attr, kBoxText);

    struct { int row, col; const char* text; uint8_t attr; } cells[] = {
        {1, 2, "Total Disk Size", kTitle},   {1, 34, "  1457664", kBoxText},
        {2, 2, "Total Available", kTitle},   {2, 34, "   728576", kBoxText},
        {5, 2, "Number of Directories", kTitle}, {5, 40, "  2", kBoxText},
        {6, 2, "  3", kBoxText},             {6, 6, "Items Selected", kTitle}, {6, 34, "      600", kBoxText},
        {7, 2, "  4", kBoxText},             {7, 6, "Unselected Items", kTitle}, {7, 34, "      100", kBoxText},
        {9, 2, "Total Size of This Directory", kTitle}, {9, 34, "      700", kBoxText},
    };
    for (auto& c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(at(box, c.row, c.col, static_cast<int>(strlen(c.text))), c.text);
        EXPECT_EQ(attrAt(box, c.row, c.col + static_cast<int>(strlen(c.text)) - 1), c.attr);
    }
    EXPECT_EQ(at(box, 3, 0, 45), std::string(45, '='));
    EXPECT_EQ(attrAt(box, 3, 0), kValue);
    // The calculating line is gone, and nothing else stands on the empty rows.
    for (int row : {0, 4, 8, 10, 11, 12})
        EXPECT_EQ(at(box, row, 0, 17), std::string(17, ' ')) << row;
    EXPECT_EQ(attrAt(box, 0, 0), kBoxText);

    // The button: rows 15-17, columns 34-45, double horizontal and single vertical lines.
    EXPECT_EQ(sc.at(15, 34).ch, 0xD5);
    EXPECT_EQ(sc.at(17, 45).ch, 0xBE);
    EXPECT_EQ(sc.at(15, 34).attr, kDialogBorder);
    EXPECT_EQ(sc.rowText(16, 36, 8), "Continue");
    EXPECT_EQ(sc.at(16, 36).attr, kBoxText);

    EXPECT_EQ(kit.windowCount(), windows);
    EXPECT_EQ(kit.active(), w.handle);
    EXPECT_TRUE(m.pointerShown());
    EXPECT_EQ(w.selectedCount, 3);  // the selection stays
    EXPECT_TRUE(problems.empty());
}

// The root as a search with the directory attribute sees it: a hidden file is not counted.
TEST_F(ShowInfoTest, DriveIconCountsTheRoot) {
    for (int k = 1; k <= 5; ++k) cdrive.write("F" + std::to_string(k) + ".DAT", std::string(static_cast<size_t>(k * 10), 'x'));
    cdrive.mkdir("ONE");
    cdrive.mkdir("TWO");
    cdrive.write("ONE/DEEP.TXT", std::string(1000, 'x'));
    cdrive.write(".hidden", std::string(7, 'x'));
    start();
    floppy();
    activateDriveIcon();

    const Shot& box = showInfoBox();
    ASSERT_TRUE(box.taken);
    struct { int row, col; const char* text; uint8_t attr; } cells[] = {
        {1, 34, "  1457664", kBoxText},
        {4, 9, "Root Directory Information", kBoxText},
        {6, 2, "Number of Directories", kTitle}, {6, 40, "  2", kBoxText},
        {7, 2, "Number of Files", kTitle},       {7, 40, "  5", kBoxText},
        {9, 2, "Total Size of Root Directory", kTitle}, {9, 34, "      150", kBoxText},
    };
    for (auto& c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(at(box, c.row, c.col, static_cast<int>(strlen(c.text))), c.text);
        EXPECT_EQ(attrAt(box, c.row, c.col), c.attr);
    }
    // No window counts in mode 2.
    EXPECT_EQ(at(box, 5, 0, 45), std::string(45, ' '));
    EXPECT_EQ(at(box, 6, 30, 10), std::string(10, ' '));
    EXPECT_EQ(kit.active(), shell->desk.driveIcons[0]->handle);
}

// The calculating line, seen while the disk is asked: blinking for a window only.
TEST_F(ShowInfoTest, CalculatingLine) {
    start();
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Screen seen;
        dos->setFsFiguresHook([&](const std::string&, FsFigures&) { seen = m.screen; });
        if (mode == 1) openOn("C:\\*.*");
        else activateDriveIcon();
        showInfoBox();
        EXPECT_EQ(seen.rowText(10, 26, 27), "C A L C U L A T I N G . . .");
        EXPECT_EQ(seen.at(10, 26).attr, mode == 1 ? (kTitle | 0x80) : kTitle);
        EXPECT_EQ(seen.at(10, 52).attr, mode == 1 ? (kTitle | 0x80) : kTitle);
    }
}

// 64-bit figures: wider than nine places they end where the field ends.
TEST_F(ShowInfoTest, FiguresBeyondFourGigabytes) {
    cdrive.mkdir("BIG");
    int fd = ::open((cdrive.path + "/BIG/HUGE.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5000000000), 0);  // sparse: takes no room
    ::close(fd);
    cdrive.write("BIG/SMALL.TXT", std::string(100, 'x'));
    start();
    diskFigures(4096, uint64_t(1) << 30, 1220703);  // 4 TiB, 4999999488 bytes free
    DirWindow& w = openOn("C:\\BIG\\*.*");
    // Two files, so Show Info gives the window's figures, not the file box.
    select(w, {"HUGE.DAT", "SMALL.TXT"});
    const Shot& box = showInfoBox();
    ASSERT_TRUE(box.taken);
    struct { int row; const char* text; } figures[] = {
        {1, "4398046511104"}, {2, "4999999488"}, {6, "5000000100"}, {7, "        0"}, {9, "5000000100"}};
    for (auto& f : figures) {
        SCOPED_TRACE(f.text);
        const int len = static_cast<int>(strlen(f.text));
        const int start = 34 + 9 - std::max(len, 9);
        EXPECT_EQ(at(box, f.row, start, len), f.text);
        EXPECT_EQ(at(box, f.row, start - 1, 1), " ");
        EXPECT_EQ(at(box, f.row, 43, 1), " ");
    }
}

TEST_F(ShowInfoTest, DiskInformationFailures) {
    start({{'C', cdrive.path, false}, {'A', "", true}});  // A: has no medium
    const int windows = kit.windowCount();
    // The file system refuses: the message at once.
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "statvfs" ? EACCES : 0; });
    openOn("C:\\*.*");
    EXPECT_EQ(showInfo(*shell, InfoMode::window, 0), 0);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not get disk information"});
    EXPECT_EQ(kit.windowCount(), windows + 1);
    EXPECT_TRUE(m.pointerShown());
    EXPECT_TRUE(shell->core.boundaryHeld);  // the message box took it again

    // A drive not ready: the critical-error box first, Cancel, then the message.
    problems.clear();
    int icon = 0;
    while (shell->desk.driveIcons[static_cast<size_t>(icon)]->letter != 'A') ++icon;
    activateDriveIcon(icon);
    EXPECT_EQ(showInfo(*shell, InfoMode::drive, icon), 0);
    EXPECT_EQ(errors, std::vector<std::string>{"Check the drive or diskette"});
    EXPECT_EQ(problems, std::vector<std::string>{"Could not get disk information"});
    EXPECT_EQ(kit.windowCount(), windows + 1);
    EXPECT_TRUE(m.pointerShown());
}

// C, c and Enter close the box, and a left press on the button; nothing else does.
TEST_F(ShowInfoTest, WhatClosesTheBox) {
    start();
    floppy();
    activateDriveIcon();
    struct { const char* name; uint16_t key; int row, col; bool closes; } cases[] = {
        {"C", 0x2E43, -1, 0, true},      {"c", 0x2E63, -1, 0, true},     {"Enter", 0x1C0D, -1, 0, true},
        {"Esc", 0x011B, -1, 0, false},   {"x", 0x2D78, -1, 0, false},    {"Alt-C", 0x2E00, -1, 0, false},
        {"button", 0, 16, 38, true},     {"button frame", 0, 15, 34, true},
        {"box", 0, 8, 30, false},        {"desktop", 0, 20, 5, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptFromNow();
        if (c.row < 0) key(c.key);
        else click(c.row, c.col);
        const uint32_t fallback = t + 40;
        hb.key(fallback, 0x1C0D);
        EXPECT_EQ(showInfo(*shell, InfoMode::drive, 0), 1);
        if (c.closes) EXPECT_LT(hb.ticks(), fallback);
        else EXPECT_GE(hb.ticks(), fallback);
        EXPECT_EQ(m.mouse().buttons, 0);
        while (!hb.scriptDone()) m.pump(1);  // the fallback of a case that closed
        m.flushKeys();
    }
}

// Show Info from the File menu is Alt-N.
TEST_F(ShowInfoTest, FromTheFileMenu) {
    start();
    floppy();
    activateDriveIcon();
    const Shot& box = shotWhen(9, "Root Directory Information");
    scriptFromNow();
    hb.move(t, 0, 10);
    hb.move(t + 5, 3, 12);  // "  Show Info        [Alt] N  "
    hb.click(t + 10, 3, 12);
    t += 20;
    key(0x1C0D);
    run();
    ASSERT_TRUE(box.taken);
    EXPECT_EQ(at(box, 1, 34, 9), "  1457664");
    EXPECT_EQ(kit.active(), shell->desk.driveIcons[0]->handle);
}

} // namespace
} // namespace vd::test
