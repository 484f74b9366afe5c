// The BIOS and mouse-driver stand-ins: clock ticks, the keyboard buffer and shift
// state, the text-mode mouse pointer, and the video memory, over a Backend.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/alloc.h"
#include "platform/backend.h"
#include "platform/screen.h"

namespace vd {

struct MouseState {
    uint8_t buttons = 0;
    int row = 0, col = 0;
};

class Machine {
public:
    explicit Machine(Backend& backend) : backend_(backend) {}

    Screen screen;

    // --- video size -----------------------------------------------------------------
    // The size the platform offers the screen now; it differs from the screen's own
    // size when the terminal was resized and nobody applied it yet.
    ScreenSize offeredSize() { return backend_.screenSize(); }
    // Gives the screen the offered size: true when it changed. Pointer limits that
    // spanned the old screen span the new one; any others are held inside it.
    bool applyScreenSize();
    Alloc alloc;

    // --- BIOS clock -------------------------------------------------------------
    uint32_t ticks() { return backend_.ticks(); }
    // Sleep until input arrives or the tick count has advanced by maxTicks (maxTicks >= 1
    // presents the frame; kWaitForever sleeps until input). Every wait of the system
    // goes through here.
    void pump(uint32_t maxTicks);
    // Wait until the tick count has advanced by n (input keeps being collected).
    void delayTicks(uint32_t n);
    // Show the frame now, without waiting for input: work that keeps the system busy
    // for a while is about to start, and what the screen says about it must be seen.
    void present() { backend_.present(screen, pointerImage()); }

    // --- BIOS keyboard ------------------------------------------------------------
    bool keyWaiting();              // collects pending input first
    uint16_t readKey();             // waits for a key (no idle routine at this level)
    void flushKeys();               // read and discard every waiting key
    bool takeKey(uint16_t code);    // remove the first waiting key of this code, if any
    bool ctrlHeld() const { return ctrl_; }
    bool shiftHeld() const { return shift_; }

    // --- mouse driver -------------------------------------------------------------
    bool mouseReset();              // reset and detect; false when no mouse can report
    // Show and hide count as the mouse driver's do: the pointer is shown at level 0,
    // hiding lowers the level, showing raises it but never above 0.
    void showPointer() { if (pointerLevel_ < 0) ++pointerLevel_; }
    void hidePointer() { --pointerLevel_; }
    bool pointerShown() const { return present_ && (pointerLevel_ == 0 || forced_ > 0); }
    // A dialog waiting for a click shows the pointer while it waits, even when the code
    // around it had hidden it; the driver's level is left as it was.
    void forcePointer(bool on) { forced_ += on ? 1 : -1; }
    MouseState mouse();             // collects pending input, then reports buttons and position
    // Wheel notches turned since they were last taken (up negative, down positive); the
    // wheel is no button and never shows in mouse().
    int wheel() const { return wheel_; }
    int takeWheel() {
        int n = wheel_;
        wheel_ = 0;
        return n;
    }
    void setPointer(int row, int col);
    void limitPointer(int top, int bottom, int left, int right);

    // --- hand-over to child programs ----------------------------------------------
    void suspendTerminal() { backend_.suspend(); }
    void resumeTerminal() { backend_.resume(); }
    void shutdownTerminal() { backend_.shutdown(); }
    // The programs' screen instead of the desktop (the pause after a program run), and
    // text printed straight onto it.
    void showProgramScreen(bool on) { backend_.showProgramScreen(on); }
    void printOnProgramScreen(const std::string& text) {
        teletyped += text;
        backend_.writeProgramText(text);
    }
    Backend& backend() { return backend_; }

    // Test hook: text teletyped so far (diagnostics printed straight to the screen).
    std::string teletyped;
    void print(const std::string& text) { teletyped += text; screen.teletype(text); }

private:
    void collect(uint32_t maxTicks);
    PointerImage pointerImage() const { return {pointerShown(), mouse_.row, mouse_.col}; }
    void apply(const InputEvent& ev);

    Backend& backend_;
    std::deque<InputEvent> pending_;   // collected, not yet applied
    std::deque<uint16_t> keys_;        // the BIOS key buffer
    MouseState mouse_;
    bool ctrl_ = false, shift_ = false;
    bool present_ = false;             // a reset found a mouse: only then is a pointer drawn
    bool buttonsUnseen_ = false;       // a button change no read of the mouse has seen yet
    int wheel_ = 0;                    // notches not yet taken
    int pointerLevel_ = -1;            // hidden after reset
    int forced_ = 0;                   // dialogs waiting with the pointer forced on
    int limTop_ = 0, limBottom_ = kMinRows - 1, limLeft_ = 0, limRight_ = kMinCols - 1;
};

} // namespace vd
