// A shell on a temporary C: drive for the Show Info, rename and make-directory dialogs:
// typed text and clicks on a script, the screen caught when a text first shows on a row,
// problem boxes recorded and acknowledged, critical-error boxes cancelled.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd::test {

// Default colours of the settings file.
constexpr uint8_t kBoxText = 0x71, kDialogBorder = 0x7E, kTitle = 0x17, kValue = 0x78;

class InfoTest : public ShellTest {
protected:
    struct Shot {
        int row = -1;         // -1: the first wait at or after tick `at`
        std::string text;
        uint32_t at = 0;
        bool taken = false;
        Screen screen;
    };

    void SetUp() override {
        ShellTest::SetUp();
        boxAnswers.errorAnswer = kCancelKey;
        hb.onWait = [this](uint32_t now, const Screen& sc) {
            for (Shot& s : shots)
                if (!s.taken && (s.row < 0 ? now >= s.at : sc.rowText(s.row).find(s.text) != std::string::npos)) {
                    s.taken = true;
                    s.screen = sc;
                }
            boxAnswers.watch(hb, kit, now, sc);
        };
    }

    // The screen the first time `text` shows on screen row `row`.
    const Shot& shotWhen(int row, const std::string& text) {
        Shot& s = shots.emplace_back();
        s.row = row;
        s.text = text;
        return s;
    }

    const Shot& shotAt(uint32_t tick) {
        Shot& s = shots.emplace_back();
        s.row = -1;
        s.at = tick;
        return s;
    }

    // Script: keys and clicks from tick `t` on, one tick apart.
    void type(const std::string& text) {
        for (unsigned char ch : text) hb.key(t++, keyCodeForChar(ch));
    }
    void key(uint16_t code, int times = 1) {
        while (times-- > 0) hb.key(t++, code);
    }
    void click(int row, int col) {
        hb.click(t, row, col);
        t += 3;
    }
    void scriptFromNow(uint32_t delay = 5) { t = hb.ticks() + delay; }

    // The window on `path`, active and read, as the user would have reached it.
    DirWindow& openOn(const std::string& path) {
        EXPECT_EQ(openDirWindow(*shell, 'C'), 1);
        DirWindow& w = *shell->desk.dirWindows.back();
        w.path = path;
        m.hidePointer();
        EXPECT_EQ(readDirectory(*shell, w, 0), 1);
        return w;
    }
    int find(const DirWindow& w, const std::string& name) const {
        for (int i = 0; i < w.entryCount; ++i)
            if (name == w.entries[static_cast<size_t>(i)].name) return i;
        ADD_FAILURE() << "no entry " << name;
        return 0;
    }
    void select(DirWindow& w, std::initializer_list<const char*> names) {
        for (const char* n : names) addEntry(*shell, 0, find(w, n));
    }
    std::vector<std::string> names(const DirWindow& w) const {
        std::vector<std::string> out;
        for (int i = 0; i < w.entryCount; ++i) out.emplace_back(w.entries[static_cast<size_t>(i)].name);
        return out;
    }
    void activateDriveIcon(int i = 0) {
        setActiveHighlight(*shell, 0);
        kit.activate(shell->desk.driveIcons[static_cast<size_t>(i)]->handle);
        setActiveHighlight(*shell, 1);
    }
    // Disk figures as the file system would give them.
    void diskFigures(uint64_t blockSize, uint64_t blocks, uint64_t available) {
        dos->setFsFiguresHook([=](const std::string&, FsFigures& f) { f = FsFigures{blockSize, blocks, available}; });
    }
    bool exists(const std::string& rel) const {
        struct stat st {};
        return ::stat((cdrive.path + "/" + rel).c_str(), &st) == 0;
    }

    std::deque<Shot> shots;
    std::vector<std::string>& errors = boxAnswers.errors;
    uint32_t t = 0;
};

}  // namespace vd::test
