// Terminal output: bytes the renderer writes for one pointer move and for a full repaint
// of a desktop-like screen (goals: under 40 bytes, under 16 KiB). The cost of the idle
// desktop is measured on the real varshell, by startup_bench and idle_wakeups_bench.
#include <cstdio>
#include <string>

#include "platform/termout.h"

using namespace vd;

namespace {

void text(Screen& s, int row, int col, uint8_t attr, const char* t) {
    for (int i = 0; t[i] && col + i < kCols; ++i) s.at(row, col + i) = Cell{static_cast<uint8_t>(t[i]), attr};
}

void frame(Screen& s, int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            uint8_t ch = ' ';
            if (r == top || r == bottom) ch = 0xCD;
            if (c == left || c == right) ch = 0xBA;
            if (r == top && c == left) ch = 0xC9;
            if (r == top && c == right) ch = 0xBB;
            if (r == bottom && c == left) ch = 0xC8;
            if (r == bottom && c == right) ch = 0xBC;
            s.at(r, c) = Cell{ch, attr};
        }
    // shadow
    for (int c = left + 2; c <= right + 2 && c < kCols; ++c)
        if (bottom + 1 < kRows) s.at(bottom + 1, c).attr = 0x08;
    for (int r = top + 1; r <= bottom + 1 && r < kRows; ++r)
        for (int c = right + 1; c <= right + 2 && c < kCols; ++c) s.at(r, c).attr = 0x08;
}

// A desktop as the shell shows it: menu bar, patterned background, two directory
// windows with listings, drive icons at the bottom.
Screen desktop() {
    Screen s;
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) s.at(r, c) = Cell{0xB0, 0x13};
    for (int c = 0; c < kCols; ++c) s.at(0, c) = Cell{' ', 0x70};
    text(s, 0, 1, 0x70, " Info  File  View  Sort  Options");
    text(s, 0, 73, 0x70, "12:34");
    frame(s, 2, 2, 18, 40, 0x1F);
    frame(s, 4, 30, 20, 76, 0x3F);
    const char* names[] = {"AUTOEXEC.BAT", "COMMAND.COM", "CONFIG.SYS", "DOS", "GAMES", "README.TXT",
                           "TOOLS", "VARDECK.CFG", "WINDOWS", "WORK", "MYDOCU~1.DOC", "PHOTOS"};
    for (int i = 0; i < 12; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%-12s %9d  12-05-94", names[i], 1000 * (i + 3) + 17 * i);
        text(s, 5 + i, 32, i == 3 ? 0x70 : 0x3F, line);
    }
    for (int i = 0; i < 4; ++i) {
        char drive[8];
        std::snprintf(drive, sizeof drive, " %c: ", 'A' + i);
        text(s, 22, 2 + i * 8, 0x4F, "\xDA\xC4\xC4\xBF");
        text(s, 23, 2 + i * 8, 0x4F, drive);
        text(s, 24, 2 + i * 8, 0x4F, "\xC0\xC4\xC4\xD9");
    }
    text(s, 23, 70, 0x4E, " DEL ");
    s.cursorVisible = false;
    return s;
}

void rendererFigures() {
    Screen s = desktop();
    TermRenderer r;
    PointerImage p{true, 12, 39};
    std::string out;
    r.render(s, p, out);
    size_t full = out.size();

    out.clear();
    p.col = 40;  // one cell to the right
    r.render(s, p, out);
    size_t step = out.size();

    out.clear();
    p.row = 17;
    p.col = 5;   // a jump to another window
    r.render(s, p, out);
    size_t jump = out.size();

    std::printf("full repaint of a desktop screen: %zu bytes (goal < 16384) %s\n", full,
                full < 16384 ? "ok" : "MISSED");
    std::printf("pointer move by one cell: %zu bytes, to a distant cell: %zu bytes (goal < 40) %s\n",
                step, jump, step < 40 && jump < 40 ? "ok" : "MISSED");
}

}  // namespace

int main() {
    rendererFigures();
    std::printf("idle desktop: see startup_bench and idle_wakeups_bench (the real varshell in a pseudo-terminal)\n");
    return 0;
}
