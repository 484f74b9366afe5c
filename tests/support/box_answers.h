// Problem boxes and critical-error boxes answered as they come up, so that a test runs
// through them: each box is recorded once, by its message, and answered once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/screen.h"

namespace vd::test {

// The key that answers a critical-error box with Cancel: the failing call fails.
constexpr uint16_t kCancelKey = 0x2E43;

// The message of a box on screen row 11, its frame and blanks trimmed off.
inline std::string boxMessage(const Screen& sc) {
    std::string t = sc.rowText(11);
    const std::string frame = " \xBA\xB3";
    const size_t first = t.find_first_not_of(frame);
    if (first == std::string::npos) return "";
    return t.substr(first, t.find_last_not_of(frame) + 1 - first);
}

class BoxAnswers {
public:
    std::vector<std::string> problems;  // messages of the problem boxes, in order
    std::vector<std::string> errors;    // messages of the critical-error boxes
    std::vector<std::string> all;       // both, in the order they came up
    // The key for a critical-error box; 0 leaves those boxes to the test.
    uint16_t errorAnswer = 0;
    // Whether boxes wait until the scripted input has played out (a test that scripts
    // its own answers first).
    bool afterScript = false;

    // Called on every wait: a box is told by its window, so each is answered once.
    void watch(HeadlessBackend& hb, const Kit& kit, uint32_t now, const Screen& sc) {
        if (afterScript && !hb.scriptDone()) return;
        const std::string title = sc.rowText(10);
        const bool problem = title.find("P R O B L E M") != std::string::npos;
        const bool error = errorAnswer != 0 && title.find("E R R O R") != std::string::npos;
        const WinHandle box = kit.active();
        if (!(problem || error) || box == answered_) return;
        answered_ = box;
        const std::string message = boxMessage(sc);
        (problem ? problems : errors).push_back(message);
        all.push_back(message);
        hb.key(now, problem ? keys::Enter : errorAnswer);
    }

private:
    WinHandle answered_ = 0;
};

}  // namespace vd::test
