// The properties form of a desktop icon: label, pause, drive, directory and run file,
// each field started with its current value; an empty answer keeps the old value.
#include <string>

#include "shell/core/dialog.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {

// What an icon path may hold: the desktop file reads at most this many characters back.
constexpr size_t kIconPathMax = 79;
constexpr int kValueCol = 13;
constexpr size_t kRunFileTyped = 40;

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

} // namespace

int editIcon(Shell& s, int index, const std::string& typeText) {
    DesktopIcon& icon = *s.desk.desktopIcons[index];
    s.m.hidePointer();
    const uint8_t title = color(s.cfg.titleColor), text = color(s.cfg.boxTextColor);
    s.kit.open(boxRect(s, 4, 0, 14, 79), kBorderSingleHorzDoubleVert, color(s.cfg.dialogBorderColor), text);
    PathParts p = splitPath(icon.iconPath);
    std::string drive = p.drive;

    s.kit.print(1, 2, title, "Label:");
    s.kit.print(2, 2, title, "Pause?");
    s.kit.print(3, 2, title, "Drive:");
    s.kit.print(4, 2, title, "Path:");
    s.kit.print(5, 2, title, "Run File:");
    s.kit.print(7, 2, title, "Type");
    s.kit.printFormatted(2, kValueCol, text, "%c", icon.pause ? 'Y' : 'N');
    s.kit.print(3, kValueCol, text, drive);
    s.kit.print(4, kValueCol, text, p.dir);
    s.kit.print(5, kValueCol, text, icon.runFile);
    s.kit.print(7, kValueCol, text, typeText);

    s.kit.showCursor(true);
    // The field holds 14 characters, as many as the icon shows.
    std::string typed = readField(s, 1, kValueCol, icon.label.substr(0, kIconWidth), std::string(kIconWidth, '*'));
    if (!typed.empty()) icon.label = typed;

    typed = readField(s, 2, kValueCol, icon.pause ? "Y" : "N", "!U!<YN>");
    icon.pause = typed == "Y" ? 1 : 0;

    typed = readField(s, 3, kValueCol, drive.substr(0, 1), "U");
    if (!typed.empty() && typed != " ") drive = typed + ":";

    typed = readField(s, 4, kValueCol, p.dir, "!U!" + std::string(kIconPathMax, 'W'));
    if (!typed.empty()) {
        if (typed.back() != '\\') typed += '\\';
        std::string path = drive + typed + p.base + p.ext;
        if (path.size() <= kIconPathMax) {
            icon.iconPath = path;
        } else {
            // Longer than the desktop file can carry back: the old path stays.
            s.kit.showCursor(false);
            messageBox(s, "Path too long for an icon");
            s.kit.showCursor(true);
        }
    }

    typed = readField(s, 5, kValueCol, icon.runFile.substr(0, kRunFileTyped), "!U!" + std::string(kRunFileTyped, '*'));
    if (!typed.empty()) icon.runFile = typed;
    s.kit.showCursor(false);

    closeWindows(s, 2);  // the form and the icon dialog: the icon is active again
    s.kit.clear(iconAttr(s, true));
    drawIconLabel(s, icon, true);
    s.m.showPointer();
    return 1;
}

} // namespace vd
