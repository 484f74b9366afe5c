// A backend for tests: a virtual clock and a script of input events, each due at a
// tick. Waiting advances the clock to the next due event (or by the timeout), so
// tests run instantly and deterministically.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/backend.h"

namespace vd {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(uint32_t startTick = 0) : now_(startTick) {}

    // --- script -------------------------------------------------------------------
    // Each call schedules at tick `at`; events at the same tick arrive in call order.
    void key(uint32_t at, uint16_t code);
    void move(uint32_t at, int row, int col);
    void press(uint32_t at, int row, int col, uint8_t button = kLeftButton,
               bool ctrl = false, bool shift = false);
    void release(uint32_t at, int row, int col, bool ctrl = false, bool shift = false);
    // Buttons and modifiers as given, at a position (for both-button and similar cases).
    void mouseReport(uint32_t at, int row, int col, uint8_t buttons, bool ctrl = false,
                     bool shift = false);
    // Wheel notches at a position (down positive), the buttons held as they are.
    void wheel(uint32_t at, int row, int col, int notches);
    // The terminal takes a new size at `at` (rows x cols); the wait that reaches it
    // returns, with no input.
    void resize(uint32_t at, int rows, int cols);
    // A single click: press at `at`, release one tick later.
    void click(uint32_t at, int row, int col, uint8_t button = kLeftButton, bool ctrl = false,
               bool shift = false);

    // The tick of the last scheduled event (0 if none) and whether any are left.
    uint32_t lastEventTick() const { return last_; }
    bool scriptDone() const { return script_.empty(); }
    size_t eventsLeft() const { return script_.size(); }

    // Move the virtual clock (never backwards).
    void setTicks(uint32_t t) { if (t > now_) now_ = t; }
    void advance(uint32_t n) { now_ += n; }

    // How long a wait may sit with nothing left in the script before the test is
    // failed: a modal wait that ran out of script would otherwise never end.
    uint32_t starvationLimit = 20000;  // about 18 virtual minutes
    std::string starvationNote;        // printed with the failure
    // With the script used up, a wait lasts at most this many ticks, however long it was
    // asked to sleep: a test that runs the main loop until a tick lands on that tick,
    // and a wait for input that never comes runs into the starvation limit. A test of
    // the sleep itself raises it (or scripts input for later).
    uint32_t longestWaitWithoutScript = 1;

    bool hasMouse = true;
    // The size the screen is offered (a test sets it before the shell starts).
    ScreenSize size;
    ScreenSize screenSize() override { return size; }
    // Called on every wait with the virtual time and the video memory, before anything
    // is delivered: a test looks at the screen mid-dialog or changes the world on cue.
    std::function<void(uint32_t now, const Screen& screen)> onWait;
    // Frames the code asked to present (a wait with a timeout).
    uint64_t frames = 0;
    // Waits with a timeout (each a sleep, however short), and how long the last one
    // was asked to last.
    uint64_t sleeps = 0;
    uint32_t lastSleepAsked = 0;

    // Frames presented without a wait, and a look at each as it is presented.
    uint64_t framesPresented = 0;
    std::function<void(uint32_t now, const Screen& screen)> onPresent;

    uint32_t ticks() override { return now_; }
    // A presented frame also counts in `frames`.
    void present(const Screen& screen, const PointerImage&) override {
        ++frames;
        ++framesPresented;
        if (onPresent) onPresent(now_, screen);
    }
    void wait(uint32_t maxTicks, const Screen&, const PointerImage&,
              std::vector<InputEvent>& out) override;
    bool mouseAvailable() override { return hasMouse; }
    void showProgramScreen(bool on) override { programScreen = on; }
    void writeProgramText(const std::string& text) override { programText += text; }
    bool programScreen = false;  // the programs' screen shows instead of the desktop
    std::string programText;     // what was written onto it

private:
    struct Scheduled {
        uint32_t at;
        InputEvent ev;
        bool resize = false;   // a new size, not an event
        ScreenSize size;
    };
    void add(uint32_t at, const InputEvent& ev, const ScreenSize* resize = nullptr);

    uint32_t now_;
    uint32_t last_ = 0;
    uint32_t starvedFor_ = 0;
    uint8_t buttons_ = 0;
    int row_ = 0, col_ = 0;
    std::deque<Scheduled> script_;
};

} // namespace vd
