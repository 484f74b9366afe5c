// The backend on a real terminal: terminfo set-up, the alternate screen, mouse
// reporting (SGR 1006 with X10 fallback), key decoding to BIOS key codes, and output
// of only the cells that changed, flushed once per frame.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/backend.h"

namespace vd {

class TerminalBackend : public Backend {
public:
    TerminalBackend();
    ~TerminalBackend() override;

    // Take over the terminal on standard input/output. False when it is not a terminal
    // (nothing is touched then). The mouse is available only when TERM names a terminal
    // that can report it (not unset, not "dumb").
    bool start();
    // The desktop keeps this size whatever the terminal's (at least 80x25; a larger
    // terminal shows it in its top-left corner, a smaller one the enlarge notice).
    // Set before start(); without it the desktop takes the terminal's size.
    void fixSize(ScreenSize size);
    ScreenSize screenSize() override;

    // Ticks since local midnight from the real-time clock.
    uint32_t ticks() override;
    // Presents the frame (maxTicks > 0), then sleeps in poll() on the terminal until
    // input arrives, the size offered changes or maxTicks pass. While the terminal is
    // smaller than 80x25 (or the fixed size) it shows a notice instead and waits until
    // it is large enough (input meanwhile is dropped).
    void wait(uint32_t maxTicks, const Screen& screen, const PointerImage& ptr,
              std::vector<InputEvent>& out) override;
    // Presents the frame unless the terminal is handed over, too small or shows the
    // programs' screen.
    void present(const Screen& screen, const PointerImage& ptr) override;
    bool mouseAvailable() override;
    // Normal modes back for a child program (which then has Ctrl+C to itself) on a
    // cleared normal screen, and the terminal taken again with a full repaint at the
    // next frame, once the modes programs commonly leave changed are put back.
    void suspend() override;
    void resume() override;
    // Modes, alternate screen and termios back as they were. Also done at exit and on
    // ending and fatal signals.
    void shutdown() override;
    // Leaving the programs' screen empties the line of the prompt written on it.
    void showProgramScreen(bool on) override;
    void writeProgramText(const std::string& text) override;

    // Measurements for the benchmarks.
    uint64_t bytesWritten() const;
    uint64_t framesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vd
