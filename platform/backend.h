// What the machine runs on: a source of time and input and a place the screen goes.
// TerminalBackend presents on a real terminal; HeadlessBackend (tests) runs a script
// on a virtual clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace vd {

constexpr double kTicksPerSecond = 18.2065;
constexpr uint32_t kTicksPerDay = 1573040;  // BIOS count at midnight rollover

enum MouseButton : uint8_t { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

struct InputEvent {
    enum Type : uint8_t { Key, Mouse } type = Key;
    uint16_t key = 0;          // Key: BIOS key code (scan code high byte, character low byte)
    int row = 0, col = 0;      // Mouse: pointer cell, clamped to the screen the backend offers
    uint8_t buttons = 0;       // Mouse: buttons held after this report (MouseButton bits)
    bool ctrl = false;         // Mouse: modifiers carried by the report
    bool shift = false;        //        (Alt held with a press also counts as Shift)
    int8_t wheel = 0;          // Mouse: wheel notches turned, up negative, down positive
};

// A wait with no timeout: it ends only when input arrives.
constexpr uint32_t kWaitForever = UINT32_MAX;

struct PointerImage {
    bool shown = false;
    int row = 0, col = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // BIOS tick count since local midnight.
    virtual uint32_t ticks() = 0;
    // Present the frame when maxTicks > 0, then sleep until input arrives or the tick
    // count has advanced by maxTicks (kWaitForever: until input), and append what
    // arrived. maxTicks 0 only collects what is there.
    virtual void wait(uint32_t maxTicks, const Screen& screen, const PointerImage& ptr,
                      std::vector<InputEvent>& out) = 0;
    // Present the frame now, without waiting: a long piece of work is about to start
    // and what the screen says about it must be seen first.
    virtual void present(const Screen&, const PointerImage&) {}
    // The size the screen should have now: the terminal's (never below 80x25), or the
    // size fixed for the desktop. A wait returns early when it changes.
    virtual ScreenSize screenSize() { return {}; }
    // Can this backend report the mouse at all.
    virtual bool mouseAvailable() = 0;
    // Hand the terminal over in its normal modes (a child program runs), and take it back.
    virtual void suspend() {}
    virtual void resume() {}
    // Restore the terminal for good (process end).
    virtual void shutdown() {}
    // The screen programs write to (a terminal's normal screen) in place of the desktop,
    // for the pause after a program run; input keeps coming. Text written while it shows
    // goes there directly, as CP437.
    virtual void showProgramScreen(bool) {}
    virtual void writeProgramText(const std::string&) {}
};

} // namespace vd
