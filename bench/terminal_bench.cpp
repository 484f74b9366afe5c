// Terminal output and idle cost:
//  - bytes the renderer writes for one pointer move and for a full repaint of a
//    desktop-like screen (goals: under 40 bytes, under 16 KiB);
//  - CPU time of a program on the real terminal backend, in a pseudo-terminal, that
//    waits 10 seconds for input the way the kit's key reader does (goal: under 1% of
//    one core).
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/machine.h"
#include "platform/terminal.h"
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

double monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The program under measurement: the real backend, a screen with a clock that changes
// once a second, and the polling loop every wait of the kit uses.
[[noreturn]] void waitingProgram(double seconds, int reportFd) {
    TerminalBackend tb;
    if (!tb.start()) _exit(2);
    Machine m(tb);
    m.screen = desktop();
    m.mouseReset();
    m.showPointer();
    double end = monotonic() + seconds;
    int lastSecond = -1;
    while (monotonic() < end) {
        if (m.keyWaiting()) m.readKey();
        (void)m.mouse();
        int sec = static_cast<int>(monotonic()) % 60;
        if (sec != lastSecond) {  // the idle routine's clock
            char clock[8];
            std::snprintf(clock, sizeof clock, "%02d:%02d", 12, sec);
            text(m.screen, 0, 73, 0x70, clock);
            lastSecond = sec;
        }
        m.pump(1);
    }
    tb.shutdown();
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%llu %llu\n", static_cast<unsigned long long>(tb.bytesWritten()),
                          static_cast<unsigned long long>(tb.framesWritten()));
    if (write(reportFd, buf, static_cast<size_t>(n)) < 0) _exit(3);
    _exit(0);
}

int idleFigures(double seconds) {
    int report[2];
    if (pipe(report) != 0) return 1;
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    int master = -1;
    double t0 = monotonic();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        close(report[0]);
        setenv("TERM", "xterm-256color", 1);
        waitingProgram(seconds, report[1]);
    }
    close(report[1]);
    // Play the terminal: take whatever the program writes.
    char buf[65536];
    int status = 0;
    rusage ru{};
    for (;;) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 200) > 0 && read(master, buf, sizeof buf) <= 0) {
            // the program closed the terminal
        }
        pid_t w = wait4(pid, &status, WNOHANG, &ru);
        if (w == pid) break;
    }
    double wall = monotonic() - t0;
    close(master);
    char rep[64] = {};
    ssize_t n = read(report[0], rep, sizeof rep - 1);
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0) {
        std::printf("idle program failed (status %d)\n", status);
        return 1;
    }
    unsigned long long bytes = 0, frames = 0;
    std::sscanf(rep, "%llu %llu", &bytes, &frames);
    double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    double share = 100.0 * cpu / wall;
    std::printf("program waiting %.1f s for input: %.1f ms CPU in %.2f s = %.3f%% of one core "
                "(goal < 1%%) %s\n",
                seconds, cpu * 1000.0, wall, share, share < 1.0 ? "ok" : "MISSED");
    std::printf("  while waiting it wrote %llu bytes in %llu frames (start-up and the clock)\n", bytes,
                frames);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) seconds = 10.0;
    rendererFigures();
    return idleFigures(seconds);
}
