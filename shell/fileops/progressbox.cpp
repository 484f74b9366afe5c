// The box a copy, move or delete keeps open while it runs: how many files and
// directories are still to go.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {

void printCounts(Shell& s, int files, int dirs) {
    const auto text = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.kit.printFormatted(0, 21, text, "%3d", files);
    s.kit.printFormatted(2, 21, text, "%3d", dirs);
}

} // namespace

void progressBox(Shell& s, const std::string& verb, int files, int dirs) {
    const auto text = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.m.hidePointer();
    s.kit.open(boxRect(s, 10, 27, 14, 53), kBorderDouble, static_cast<uint8_t>(s.cfg.boxBorderColor), text);
    s.kit.title(verb, kTitleCenter, static_cast<uint8_t>(s.cfg.titleColor));
    s.kit.print(0, 1, text, "Files to go:");
    s.kit.print(2, 1, text, "Directories to go:");
    printCounts(s, files, dirs);
    s.m.showPointer();
    s.m.present();
}

// Prints into the progress box (the active window) and presents the frame at once: the
// operation around it waits for no input that would present it.
void updateProgress(Shell& s, int files, int dirs) {
    s.m.hidePointer();
    printCounts(s, files, dirs);
    s.m.showPointer();
    s.m.present();
}

} // namespace vd
