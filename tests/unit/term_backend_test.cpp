// The terminal backend on a pseudo-terminal: the bytes it sends under a given TERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace vd {
namespace {

// What one run of the backend left behind: its output as read from the master side, and its answer
// about the mouse, which comes back through the child's exit code.
struct Sent {
    std::string bytes;  // everything the backend wrote, from start to shutdown
    bool mouse = false;
};

// Starts the backend on a fresh 80x25 pseudo-terminal with TERM set to `term`,
// presents one frame of `screen` and shuts down.
Sent runUnder(const char* term, const Screen& screen) {
    // The child runs the backend on the pseudo-terminal while the parent collects the output. TERM
    // is set after the fork, so the test process keeps its own. The child can hand back only an
    // exit code: 10 with a mouse, 11 without, 3 if start failed.
    Sent run;
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty failed";
        return run;
    }
    if (pid == 0) {
        ::setenv("TERM", term, 1);
        TerminalBackend b;
        if (!b.start()) ::_exit(3);
        std::vector<InputEvent> ev;
        b.wait(1, screen, PointerImage{}, ev);
        bool mouse = b.mouseAvailable();
        b.shutdown();
        ::_exit(mouse ? 10 : 11);
    }
    char buf[4096];
    // Read to the end before waiting for the child: a pseudo-terminal buffers only a limited
    // amount, and a child blocked on a full one would never exit. Ten seconds of silence also end
    // the loop.
    for (;;) {
        pollfd pfd{master, POLLIN, 0};
        if (::poll(&pfd, 1, 10000) <= 0) break;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the child's side is closed
        run.bytes.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status)) << term;
    // A child ended by a signal has no exit code; -1 makes the next check fail for it as well.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 10 || code == 11) << term << ": exit " << code;
    run.mouse = code == 10;
    return run;
}

// Every parameter of every SGR sequence in `bytes`.
std::set<int> sgrParams(const std::string& bytes) {
    std::set<int> out;
    for (size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        size_t j = i + 2;
        while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
        // Only sequences ending in 'm' set attributes. In "\x1b[?1000h" the scan stops at '?', so
        // the sequence is skipped.
        if (j >= bytes.size() || bytes[j] != 'm') continue;
        std::string p = bytes.substr(i + 2, j - i - 2);
        size_t k = 0;
        // The bound is <= so that an empty list still gives one turn: "\x1b[m" yields 0, as a
        // terminal reads it, and "0;97;44" yields 0, 97 and 44.
        while (k <= p.size()) {
            size_t e = p.find(';', k);
            if (e == std::string::npos) e = p.size();
            out.insert(e > k ? std::atoi(p.substr(k, e - k).c_str()) : 0);
            k = e + 1;
        }
    }
    return out;
}

// White on blue, bright yellow on cyan, black on grey: bright foregrounds, reverse.
Screen colourScreen() {
    // The high digit of an attribute is the background and the low one the foreground, where 8 and
    // up are bright: 0x1F is bright white (15) on blue (1).
    Screen s;
    s.clear(0x07);
    s.at(0, 0) = Cell{'A', 0x1F};
    s.at(0, 1) = Cell{'B', 0x3E};
    s.at(0, 2) = Cell{'C', 0x70};
    s.cursorVisible = false;
    return s;
}

// Switches on the terminal's reports of button presses and releases.
const char* kMouseOn = "\x1b[?1000h";

// Bright foregrounds go out as 90 to 97, so 1 (bold) must not appear at all. B follows A directly
// and names only its two new colours, without another reset.
TEST(TermBackend, XtermTakesTheBrightCodes) {
    Sent r = runUnder("xterm", colourScreen());
    EXPECT_NE(r.bytes.find("\x1b[0;97;44mA\x1b[93;46mB"), std::string::npos);
    EXPECT_EQ(sgrParams(r.bytes).count(1), 0u) << "bold sent for a bright colour";
    EXPECT_TRUE(r.mouse);
}

// Here bright white is 1 with 37. Bold is still on when B comes, so its bright yellow needs only
// 33.
TEST(TermBackend, EightColourConsoleShowsIntensityAsBold) {
    Sent r = runUnder("linux", colourScreen());
    EXPECT_NE(r.bytes.find("\x1b[0;1;37;44mA\x1b[33;46mB"), std::string::npos);
    EXPECT_EQ(sgrParams(r.bytes).count(97), 0u);
}

TEST(TermBackend, MonochromeSendsNoColour) {
    Sent r = runUnder("xterm-mono", colourScreen());
    for (int p : sgrParams(r.bytes))
        EXPECT_TRUE(p == 0 || p == 1 || p == 22 || p == 7 || p == 27) << "SGR " << p;
    // Without colours, A (0x1F) is just bold. B (0x3E) keeps the bold and adds reverse (7), and C
    // (0x70) drops the bold with 22 while reverse stays on.
    EXPECT_NE(r.bytes.find("\x1b[0;1mA\x1b[7mB\x1b[22mC"), std::string::npos);
    EXPECT_TRUE(r.mouse);
}

// A TERM name unknown to the system still gets the bright colour codes and the mouse request, as
// xterm does.
TEST(TermBackend, TerminalWithoutAnEntryGetsTheMouse) {
    Sent r = runUnder("no-such-terminal", colourScreen());
    EXPECT_TRUE(r.mouse);
    EXPECT_NE(r.bytes.find(kMouseOn), std::string::npos);
    EXPECT_NE(r.bytes.find("\x1b[0;97;44mA"), std::string::npos);
}

// The request must be missing from the output too, since a terminal that doesn't know it might
// show its bytes as text.
TEST(TermBackend, DumbTerminalHasNoMouse) {
    Sent r = runUnder("dumb", colourScreen());
    EXPECT_FALSE(r.mouse);
    EXPECT_EQ(r.bytes.find(kMouseOn), std::string::npos);
}

}  // namespace
}  // namespace vd
