// A shell on temporary drives for copying and moving: files made and read back byte for
// byte, faults injected through the DOS layer, and every box that comes up recorded and
// answered from a script.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/shell_fixture.h"
#include "support/file_text.h"

#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"

namespace vd::test {

// A line of a box without the blanks and frame lines around it.
inline std::string trimmed(const std::string& t) {
    const std::string frame = " \xBA\xB3\xCD\xC4";
    size_t a = t.find_first_not_of(frame);
    if (a == std::string::npos) return "";
    size_t b = t.find_last_not_of(frame);
    return t.substr(a, b - a + 1);
}

class CopyTest : public ShellTest {
protected:
    // A box as it was seen: its kind and its two text lines.
    struct Box {
        std::string kind;     // "choice", "problem", "error", "confirm", "overwrite"
        std::string message;  // the first text line (a problem box: its text)
        std::string detail;   // the second text line of a choice box
    };
    std::vector<Box> boxes;
    // Keys for the choice boxes by message, given in turn; the last one stays. A choice
    // box without an entry is answered "A" (Abort).
    std::map<std::string, std::deque<char>> answers;
    uint16_t criticalAnswer = 0x2E63;  // "c": the failing call fails
    uint16_t confirmAnswer = 0x1C0D;   // Enter: OK
    // Clicks for the overwrite question, in turn: "mark", "skip" or "overwrite".
    std::deque<std::string> overwriteClicks;

    void SetUp() override {
        ShellTest::SetUp();
        hb.onWait = [this](uint32_t now, const Screen& screen) { watch(now, screen); };
    }

    // --- files ------------------------------------------------------------------------
    std::string path(const std::string& rel) const { return cdrive.path + "/" + rel; }
    void put(const std::string& rel, const std::string& content) const { writeText(path(rel), content); }
    std::string slurp(const std::string& rel) const { return readText(path(rel)); }
    bool exists(const std::string& rel) const {
        struct stat st {};
        return lstat(path(rel).c_str(), &st) == 0;
    }
    // Host names in a directory, hidden ones included, sorted.
    std::vector<std::string> hostNames(const std::string& rel) const { return namesIn(path(rel)); }
    // Bytes that differ from one position to the next.
    static std::string pattern(size_t n, unsigned seed = 1) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 977 + seed) & 0xFF);
        return s;
    }
    void readOnly(const std::string& rel) const { chmod(path(rel).c_str(), 0444); }

    // --- faults -----------------------------------------------------------------------
    // The calls of a DOS operation on host paths with that ending, counted from 1, go to
    // `act`, whose result is the errno the call meets (0: none).
    void onCall(const std::string& op, const std::string& ending, std::function<int(int call)> act) {
        auto calls = std::make_shared<int>(0);
        dos->setFaultHook([=](const char* o, const std::string& p) {
            if (op != o || p.size() < ending.size() || p.compare(p.size() - ending.size(), ending.size(), ending) != 0)
                return 0;
            return act(++*calls);
        });
    }
    // The nth such call fails with err, and the (times - 1) after it.
    void failNth(const std::string& op, const std::string& ending, int nth, int err, int times = 1) {
        onCall(op, ending, [=](int call) { return call >= nth && call < nth + times ? err : 0; });
    }

    // --- boxes --------------------------------------------------------------------------
    std::vector<std::string> messages(const std::string& kind) const {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            if (b.kind == kind) out.push_back(b.message);
        return out;
    }
    bool saw(const std::string& message) const {
        for (const Box& b : boxes)
            if (b.message.find(message) != std::string::npos) return true;
        return false;
    }

private:
    // Each box is told by the window at its top-left corner: a box whose windows come
    // and go to the front is still the one box.
    void watch(uint32_t now, const Screen& screen) {
        std::string row10 = screen.rowText(10);
        // A red box on rows 8-16: its text lies between its side lines.
        int left = -1, right = -1;
        for (int c = 0; c < 80; ++c) {
            if (screen.at(8, c).attr != 0x4F) continue;
            if (screen.at(8, c).ch == 0xD6 && left < 0) left = c;
            if (screen.at(8, c).ch == 0xB7 && left >= 0) {
                right = c;
                break;
            }
        }
        bool redBox = right > left + 1;
        auto inside = [&](int row) { return trimmed(screen.rowText(row, left + 1, right - left - 1)); };
        Box box;
        uint16_t key = 0;
        WinHandle at = 0;
        if (redBox && row10.find("P R O B L E M") != std::string::npos) {
            box = {"problem", inside(11), ""};
            key = 0x1C0D;
            at = kit.windowAt(8, left);
        } else if (redBox && row10.find("E R R O R") != std::string::npos) {
            box = {"error", inside(11), ""};
            key = criticalAnswer;
            at = kit.windowAt(8, left);
        } else if (redBox) {
            box = {"choice", inside(10), inside(11)};
            at = kit.windowAt(8, left);
        } else if (screen.rowText(8, 27, 24).find("About to ") != std::string::npos) {
            box = {"confirm", trimmed(screen.rowText(8, 28, 22)), ""};
            key = confirmAnswer;
            at = kit.windowAt(8, 27);
        } else if (screen.rowText(7, 14, 51).find("File already exists") != std::string::npos) {
            box = {"overwrite", trimmed(screen.rowText(9, 15, 49)), ""};
            at = kit.windowAt(7, 14);
        } else {
            return;
        }
        if (at == 0 || at == answered_) return;
        answered_ = at;
        boxes.push_back(box);
        if (box.kind == "overwrite") return clickOverwrite(now);
        if (box.kind == "choice") {
            char answer = 'A';
            auto it = answers.find(box.message);
            if (it != answers.end() && !it->second.empty()) {
                answer = it->second.front();
                if (it->second.size() > 1) it->second.pop_front();
            }
            key = keyCodeForChar(static_cast<uint8_t>(answer));
        }
        hb.key(now, key);
    }
    // The overwrite question reads the mouse only: the mark cell at 11,24, "Skip" at
    // 13-15 x 29-34, "Overwrite" at 13-15 x 39-49.
    void clickOverwrite(uint32_t now) {
        uint32_t at = now + 1;
        for (;;) {
            std::string c = overwriteClicks.empty() ? "skip" : overwriteClicks.front();
            if (!overwriteClicks.empty()) overwriteClicks.pop_front();
            if (c == "mark") {
                hb.click(at, 11, 24);
                at += 3;
                continue;
            }
            if (c == "skip") hb.click(at, 14, 31);
            else hb.click(at, 14, 44);
            return;
        }
    }
    WinHandle answered_ = 0;
};

// Copy and move between directory windows on two temporary drives, C: and D:.
class TwoDriveCopyTest : public CopyTest {
protected:
    TempDir ddrive;

    void SetUp() override {
        CopyTest::SetUp();
        start({DriveMapEntry{'C', cdrive.path, false}, DriveMapEntry{'D', ddrive.path, false}});
        m.alloc.reset();
    }
    std::string dpath(const std::string& rel) const { return ddrive.path + "/" + rel; }
    std::string dslurp(const std::string& rel) const { return readText(dpath(rel)); }
    // A directory window on a DOS directory ("C:\SRC"; "C:\" for the root).
    int openWin(const std::string& dir) {
        EXPECT_EQ(openDirWindow(*shell, dir[0]), 1);
        int i = static_cast<int>(shell->desk.dirWindows.size()) - 1;
        DirWindow& w = win(i);
        w.path = dir.back() == '\\' ? dir + "*.*" : dir + "\\*.*";
        kit.activate(w.handle);
        readDirectory(*shell, w, i);
        return i;
    }
    DirWindow& win(int i) { return *shell->desk.dirWindows[static_cast<size_t>(i)]; }
    void closeAll() {
        while (!shell->desk.dirWindows.empty()) closeDirWindow(*shell, win(0));
    }
    // Windows on C:\SRC and C:\DST side by side, DST on the right, SRC active.
    std::pair<int, int> sideBySide() {
        int src = openWin("C:\\SRC"), dst = openWin("C:\\DST");
        EXPECT_EQ(reopenDirWindow(*shell, win(dst), {5, 45, 18, 73}), 1);
        kit.activate(win(src).handle);
        return {src, dst};
    }
    int entry(int i, const std::string& name) {
        for (int k = 0; k < win(i).entryCount; ++k)
            if (name == win(i).entries[k].name) return k;
        ADD_FAILURE() << name << " not in " << win(i).path;
        return -1;
    }
    void select(int i, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            int k = entry(i, n);
            if (k < 0) continue;
            win(i).entries[k].selected = 1;
            ++win(i).selectedCount;
        }
    }
    int copyMove(int source, int target, int targetEntry = -1, bool move = false) {
        shell->core.moveFlag = move ? 1 : 0;
        kit.activate(win(source).handle);
        return vd::copyMove(*shell, source, target, targetEntry);
    }
    std::vector<std::string> dnames(const std::string& rel) const { return namesIn(dpath(rel)); }
};

} // namespace vd::test
