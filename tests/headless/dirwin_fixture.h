// A shell with directory windows on a temporary C: drive; every problem box and
// critical-error box that appears is recorded and answered.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/shell_fixture.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd::test {

// Names of a window's selected entries, in the window's order.
inline std::vector<std::string> selectedNames(const DirWindow& w) {
    std::vector<std::string> names;
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[static_cast<size_t>(i)].selected) names.push_back(w.entries[static_cast<size_t>(i)].name);
    return names;
}

class DirWinTest : public ShellTest {
protected:
    // Texts of the boxes seen (screen row 11), in order.
    std::vector<std::string>& boxes = boxAnswers.all;
    uint16_t& criticalAnswer = boxAnswers.errorAnswer;

    void SetUp() override {
        ShellTest::SetUp();
        criticalAnswer = kCancelKey;
        hb.onWait = [this](uint32_t now, const Screen& screen) { boxAnswers.watch(hb, kit, now, screen); };
    }

    bool sawBox(const std::string& text) const {
        for (const auto& b : boxes)
            if (b.find(text) != std::string::npos) return true;
        return false;
    }

    DirWindow& win(int i = 0) { return *shell->desk.dirWindows[static_cast<size_t>(i)]; }
    int count() const { return shell->desk.dirWindowCount; }

    std::vector<std::string> names(int i = 0) {
        std::vector<std::string> out;
        for (int k = 0; k < win(i).entryCount; ++k) out.push_back(win(i).entries[static_cast<size_t>(k)].name);
        return out;
    }
    // Screen text of interior row r of window i, `len` cells from interior column c.
    std::string inside(int i, int r, int c, int len) {
        return text(win(i).top + 1 + r, win(i).left + 1 + c, len);
    }
    void file(const std::string& rel, size_t size = 0) {
        cdrive.write(rel, std::string(size, 'x'));
    }
};

}  // namespace vd::test
