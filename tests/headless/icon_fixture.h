// A shell for the icon dialog: drive icons A: (a floppy drive without a diskette), C:
// and D: at their usual places, three desktop icons from the desktop file, typed keys
// and clicks on a script, problem boxes recorded and acknowledged.
#pragma once
#include <string>

#include "headless/info_fixture.h"

#include "shell/programs/desktopicons.h"

namespace vd::test {

constexpr uint8_t kDriveIconAttr = 0x4F, kIconAttr = 0x74, kIconReversed = 0x47;
constexpr uint16_t kAltI = 0x1700;

// DEL icon, drive icons A:, C:, D:, desktop icons ONE, TWO, THREE on rows 16-18, no
// relations, no windows, nothing active, pause off.
inline const std::string kIconDesktop =
    "61 22 3 5 22 65 14 22 67 23 22 68 "
    "3 40 16 ONE\nONE.BAT\nC:\\WP\\*.*\n0 40 17 TWO\nTWO.EXE /X\nC:\\*.*\n1 "
    "40 18 THREE\nTHREE.COM\nD:\\DOCS\\*.TXT\n0 "
    "0 0 -1 -1 0 ";

class IconTest : public InfoTest {
protected:
    TempDir ddrive;

    void SetUp() override {
        InfoTest::SetUp();
        cdrive.mkdir("WP");
        data.write("VARDECK.DSK", kIconDesktop);
        start({DriveMapEntry{'A', "", true}, DriveMapEntry{'C', cdrive.path, false},
               DriveMapEntry{'D', ddrive.path, false}});
        ASSERT_EQ(shell->desk.driveIconCount, 3);
        ASSERT_EQ(shell->desk.desktopIconCount, 3);
        scriptFromNow();
    }
    Desktop& desk() { return shell->desk; }
    DriveIcon& drive(int i) { return *desk().driveIcons[static_cast<size_t>(i)]; }
    DesktopIcon& icon(int i) { return *desk().desktopIcons[static_cast<size_t>(i)]; }
    int entryOf(WinHandle h) { return findWindow(*shell, h, 11); }
    void activate(WinHandle h) {
        setActiveHighlight(*shell, 0);
        kit.activate(h);
        setActiveHighlight(*shell, 1);
    }
    // Alt-I as the keyboard dispatch gets it, the script played out meanwhile.
    void altI() {
        keyDispatch(*shell, kAltI);
        EXPECT_TRUE(kit.escEnabled);
        EXPECT_TRUE(m.pointerShown());
        EXPECT_FALSE(m.screen.cursorVisible);
    }
    // The n-th allocation request after the scripted key at `tick` is refused: the
    // request count starts on the wait that delivers the key.
    void failAfterKeyAt(uint32_t tick, uint64_t n) {
        hb.onWait = [this, tick, n, boxes = hb.onWait](uint32_t now, const Screen& sc) {
            if (now + 1 == tick && m.alloc.failAt == 0) m.alloc.failNth(n);
            boxes(now, sc);
        };
    }
    // Every registered object has its window and the lists agree with the registry.
    void expectRegistry() {
        const Desktop& d = desk();
        EXPECT_EQ(d.driveIconCount, static_cast<int>(d.driveIcons.size()));
        EXPECT_EQ(d.desktopIconCount, static_cast<int>(d.desktopIcons.size()));
        int drives = 0, icons = 0;
        for (const auto& e : d.windowList) {
            EXPECT_TRUE(kit.isOpen(e->handle)) << "kind " << e->kind;
            if (e->kind == kindDriveIcon) {
                ++drives;
                ASSERT_LT(e->index, d.driveIconCount);
                EXPECT_EQ(d.driveIcons[e->index]->handle, e->handle);
            }
            if (e->kind == kindDesktopIcon) {
                ++icons;
                ASSERT_LT(e->index, d.desktopIconCount);
                EXPECT_EQ(d.desktopIcons[e->index]->handle, e->handle);
            }
        }
        EXPECT_EQ(drives, d.driveIconCount);
        EXPECT_EQ(icons, d.desktopIconCount);
    }
};

}  // namespace vd::test
