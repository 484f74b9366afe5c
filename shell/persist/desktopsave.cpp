// Saving the desktop: the DEL icon, drive icons, desktop icons, relations, directory
// windows, the active window's position and the pause option, as numbers each followed
// by one blank and texts each followed by a line end.
#include <sys/stat.h>

#include <string>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"
#include "shell/persist/desktopfile.h"
#include "shell/persist/persist.h"
#include "shell/settings/trust.h"

namespace vd {

int savedColumns(const DirWindow& w) {
    const int multi = w.multiColumn != 0 ? 1 : 0;
    return w.longNames ? kLongNamesSingle + multi : w.multiColumn;
}

namespace {

struct DesktopWriter {
    std::string out;
    void number(int value) {
        out += std::to_string(value);
        out += ' ';
    }
    // A text is kept within what the reader takes back whole, and to one line, so that
    // it can never shift the items after it.
    void text(const std::string& value, size_t bufferSize) {
        std::string line = value.substr(0, value.find_first_of("\r\n"));
        if (line.size() > bufferSize - 2) line.resize(bufferSize - 2);
        out += line;
        out += '\n';
    }
};

// The text of the desktop, noting the active object's position on the way: the last of
// DEL icon, drive icons, desktop icons and directory windows that is active wins.
std::string desktopText(Shell& s) {
    Desktop& d = s.desk;
    DesktopWriter w;
    auto noteActive = [&d](int left, int top) {
        d.activeLeft = static_cast<int16_t>(left);
        d.activeTop = static_cast<int16_t>(top);
    };

    w.number(d.delIcon.col);
    w.number(d.delIcon.row);
    if (d.delIcon.handle != 0 && s.kit.active() == d.delIcon.handle) noteActive(d.delIcon.col, d.delIcon.row);

    w.number(static_cast<int>(d.driveIcons.size()));
    for (const auto& icon : d.driveIcons) {
        w.number(icon->left);
        w.number(icon->top);
        w.number(icon->letter);
        if (icon->active) noteActive(icon->left, icon->top);
    }

    w.number(static_cast<int>(d.desktopIcons.size()));
    for (const auto& icon : d.desktopIcons) {
        w.number(icon->left);
        w.number(icon->top);
        w.text(icon->label, kLabelBuffer);
        w.text(icon->runFile, kRunFileBuffer);
        w.text(icon->iconPath, kPathBuffer);
        w.number(icon->pause);
        if (icon->active) noteActive(icon->left, icon->top);
    }

    w.number(static_cast<int>(d.relations.size()));
    for (const auto& r : d.relations) {
        w.text(r->extension1, kExtensionBuffer);
        w.text(r->extension2, kExtensionBuffer);
        w.text(r->programName, kProgramNameBuffer);
        w.text(r->programPath, kPathBuffer);
        w.number(r->pause);
    }

    w.number(static_cast<int>(d.dirWindows.size()));
    for (const auto& win : d.dirWindows) {
        for (int v : {int{win->left}, int{win->top}, int{win->height}, int{win->width}, savedColumns(*win),
                      int{win->sortOrder}, int{win->viewType}})
            w.number(v);
        w.text(win->path, kPathBuffer);
        if (win->active) noteActive(win->left, win->top);
    }

    if ((d.activeLeft == -1 || d.activeTop == -1) && !d.driveIcons.empty())
        noteActive(d.driveIcons.back()->left, d.driveIcons.back()->top);
    w.number(d.activeLeft);
    w.number(d.activeTop);
    w.number(s.block->pauseAfterRun);
    const ScreenSize size = s.m.screen.size();
    if (size != ScreenSize{kMinRows, kMinCols})
        w.out += kScreenNote + std::to_string(size.cols) + "x" + std::to_string(size.rows) + "\n";
    return w.out;
}

} // namespace

int saveDesktop(Shell& s, DesktopFile target) {
    if (!restoreStartDrive(s)) return 0;
    const std::string path = desktopFilePath(s, target);
    auto cannotWrite = [&s] {
        messageBox(s, "Could not create or overwrite desktop save file - Cancelling");
        return 0;
    };
    if (!makeDataDir(s.dataDir)) return cannotWrite();
    // A file the next start would refuse to read is not written.
    if (directoryTrust(s.dataDir) != Trust::Trusted) {
        messageBox(s, distrustMessage(target == DesktopFile::saved ? "VARDECK.DSK" : "VARDECK.TMP", Trust::OpenDirectory,
                                      "Cancelling"));
        return 0;
    }

    struct stat st;
    if (target == DesktopFile::temporary) {
        // A temporary desktop of an earlier run must never stand in for this one.
        ::unlink(path.c_str());
    } else if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (choiceBox(s, "File exists, overwrite?", " ", "Yes", "No") != 0) return 0;
    }

    if (!replaceFile(path, desktopText(s))) return cannotWrite();
    return 1;
}

} // namespace vd
