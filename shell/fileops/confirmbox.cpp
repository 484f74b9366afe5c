// The question before a copy, move or delete: "About to " and the operation, with the
// numbers of files and directories, answered by OK or Cancel.
#include "shell/core/dialog.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

WinHandle openButton(Shell& s, int left, int right, const char* label) {
    WinHandle h = s.kit.open(boxRect(s, 13, left, 15, right), kBorderDoubleHorzSingleVert,
                             static_cast<uint8_t>(s.cfg.dialogBorderColor),
                             static_cast<uint8_t>(s.cfg.boxTextColor));
    s.kit.printCentered(0, static_cast<uint8_t>(s.cfg.boxTextColor), label);
    return h;
}

} // namespace

int confirmBox(Shell& s, const std::string& verb, int files, int dirs) {
    const auto text = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.m.hidePointer();
    s.kit.open(boxRect(s, 8, 27, 16, 50), kBorderSingleHorzDoubleVert,
               static_cast<uint8_t>(s.cfg.boxBorderColor), text);
    s.kit.title("About to " + verb, kTitleCenter, static_cast<uint8_t>(s.cfg.titleColor));
    s.kit.printFormatted(1, 2, text, "%3d Files", files);
    s.kit.printFormatted(2, 2, text, "%3d Directories", dirs);
    WinHandle ok = openButton(s, 29, 37, "OK");
    WinHandle cancel = openButton(s, 39, 48, "Cancel");
    s.m.showPointer();

    // A key decides before the pointer: "C" with the pointer resting on OK cancels.
    int answer = waitForAnswer(s, [&](uint16_t key) {
        if (isLetterKey(key, 'O') || key == keys::Enter) return 1;
        if (isLetterKey(key, 'C')) return 0;
        if (leftOn(s, ok)) return 1;
        if (leftOn(s, cancel)) return 0;
        return -1;
    });
    closeDialog(s, 3);
    return answer;
}

} // namespace vd
