// The terminal backend's state, shared by the files that make it up: taking the terminal
// and the frame loop (terminal.cpp), the notice while it is too small (termsmall.cpp) and
// the programs' screen (termprogram.cpp).
#pragma once
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/termresize.h"
#include "platform/termin.h"
#include "platform/terminal.h"
#include "platform/termout.h"

namespace vd {

namespace terminternal {
// How long a wait backs off when poll itself fails, so that it does not spin.
constexpr int64_t kBrokenPollMs = 100;
}

struct TerminalBackend::Impl {
    bool started = false;
    bool suspended = false;
    bool mouse = false;
    bool inputDead = false;   // standard input hung up: poll only the wake-up pipe
    bool tooSmall = false;
    bool programScreen = false;  // the normal screen shows; no frames are presented
    bool programText = false;    // text was written on the programs' screen since it showed
    std::string smcup, rmcup;
    int rows = kMinRows, cols = kMinCols;   // the terminal's size
    ScreenSize fixed{0, 0};                 // the desktop's size when fixed, else 0x0
    ScreenSize offered;                     // the size the screen is offered
    termios raw{};
    terminternal::ResizeSignal resize;
    std::string enterSeq, leaveSeq;
    TermRenderer renderer;
    InputDecoder decoder;
    uint64_t bytes = 0, frames = 0;

    void out(const std::string& s);
    void enter();
    void leave();
    // Reads the terminal's size and works out the size offered and whether it is too
    // small for it.
    void querySize();
    // The smallest terminal the desktop fits: 80x25, or the fixed size.
    ScreenSize leastSize() const { return fixed.rows > 0 ? fixed : ScreenSize{kMinRows, kMinCols}; }
    // True when a resize was signalled (the size is then read again).
    bool drainWinch();
    // Reads what standard input holds into the decoder.
    void readInput(std::vector<InputEvent>& events);
    void present(const Screen& screen, const PointerImage& ptr);

    // termsmall.cpp
    void showNotice();
    // A terminal smaller than the screen: say so and wait for it to grow. Input that
    // arrives meanwhile is decoded (to keep the button state) and dropped, except that a
    // button held before and released meanwhile is reported released (a drag that began
    // before ends), by one mouse event in `out`.
    void waitUntilLargeEnough(std::vector<InputEvent>& out);
};

} // namespace vd
