// The two-button problem box of the file operations: a message, a detail line (a path,
// or a blank) and two buttons chosen by a click or by their initials.
#include <algorithm>

#include "shell/core/dialog.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

// The widest detail that keeps the box on the screen.
constexpr size_t kMaxDetail = 73;

// A key chooses a button by its first character, or that character plus 32 (the
// lower-case letter of an upper-case initial); only the key's character byte counts.
bool hotKey(uint16_t key, const std::string& button) {
    auto ch = static_cast<uint8_t>(key & 0xFF);
    auto first = static_cast<uint8_t>(button.empty() ? 0 : button[0]);
    return key != 0 && first != 0 && (ch == first || ch == first + 32);
}

} // namespace

CopyResult skipOrAbort(Shell& s, const std::string& message, const std::string& detail, const std::string& goOn) {
    return choiceBox(s, message, detail, goOn, "Abort") == 0 ? CopyResult::skipped : CopyResult::stop;
}

int choiceBox(Shell& s, const std::string& message, const std::string& detail,
              const std::string& firstButton, const std::string& secondButton) {
    releaseBoundary(s);
    s.m.hidePointer();
    std::string shown = fitPath(detail, kMaxDetail);
    int l1 = static_cast<int>(firstButton.size()), l2 = static_cast<int>(secondButton.size());
    int w = std::max({static_cast<int>(message.size()), l1 + l2 + 11, static_cast<int>(shown.size())});
    int left = (79 - w) / 2 - 3;
    s.kit.open(boxRect(s, 8, left, 16, left + w + 5), kBorderSingleHorzDoubleVert, 0x4F, 0x4E);
    s.kit.printCentered(1, 0x4F, message);
    s.kit.printCentered(2, 0x4F, shown);
    int b = (68 - l1 - l2) / 2;
    WinHandle one = openRedButton(s, b, b + l1 + 3, firstButton.c_str());
    WinHandle two = openRedButton(s, b + l1 + 7, b + l1 + l2 + 10, secondButton.c_str());
    s.m.showPointer();

    // Neither Enter nor Esc closes the box; when both initials are alike the first wins.
    int choice = waitForAnswer(s, [&](uint16_t key) {
        if (hotKey(key, firstButton)) return 0;
        if (hotKey(key, secondButton)) return 1;
        if (leftOn(s, one)) return 0;
        if (leftOn(s, two)) return 1;
        return -1;
    });
    closeDialog(s, 3);
    takeBoundary(s);
    return choice;
}

} // namespace vd
