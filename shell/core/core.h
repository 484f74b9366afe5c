// The services every part of the shell uses: the memory reserve, clock ticks, the idle
// routine, the pause prompt, the shutdown and the problem boxes. Nothing here knows the
// desktop's objects; what dispatches to them is shell/dispatch.
#pragma once
#include <cstdint>
#include <string>

#include "shell/core/shell.h"

namespace vd {

// --- the Boundary reserve -------------------------------------------------------------
void takeBoundary(Shell& s);
void releaseBoundary(Shell& s);

// --- clock ticks ----------------------------------------------------------------------------
// Ticks from `then` to `now`. The BIOS count starts again at midnight, so a `now` below
// `then` lies on the next day.
uint32_t ticksSince(uint32_t now, uint32_t then);
// A delay setting (double click, drag, scroll) in ticks; a negative one is no delay.
uint32_t delayTicksOf(int16_t setting);

// --- idle routine, blanker, clock -----------------------------------------------------------
void idleRoutine(Shell& s);
void blankScreen(Shell& s);
// The clock text for a tick count: "12:05 AM", "1:30 PM".
std::string clockTextFor(uint32_t ticks);
// The clock takes the menu bar's last columns.
constexpr int kClockCols = 8;
void resetIdleTimer(Shell& s);
// Ticks from now until the idle routine next has something to do: the clock's minute
// changes (while it is shown) or the blank delay runs out; kWaitForever when neither.
uint32_t ticksUntilIdleWork(Shell& s);
// Ticks from `now` until the clock text next changes (at least 1).
uint32_t ticksUntilClockChange(uint32_t now);
// The blank delay in ticks for a number of minutes, 0 (never) when blanking is off or
// the delay is a day or more, which the tick count, reset at midnight, never spans.
uint64_t blankDelayFor(uint32_t blankMinutes);

// --- pause prompt and shutdown ----------------------------------------------------------------
void pausePrompt(Shell& s);
[[noreturn]] void shutdownShell(Shell& s);

// --- dialogs ------------------------------------------------------------------------------------
// Boxes are laid out for an 80x25 screen. On a larger one each stands moved by half
// the extra rows and columns, so that it stays centred; at 80x25 it is where it is.
struct BoxOffset {
    int rows = 0, cols = 0;
};
BoxOffset boxOffset(const Shell& s);
// A box's (or its button's) rectangle laid out for 80x25, at its place on this screen.
Kit::Rect boxRect(const Shell& s, int top, int left, int bottom, int right);
void messageBox(Shell& s, const std::string& text);
// The critical-error box: true = retry the failing call, false = fail it.
bool criticalErrorHandler(Shell& s);
void waitRelease(Shell& s);
// Is `key` the key of letter `upper` (A-Z) typed with or without Shift.
bool isLetterKey(uint16_t key, char upper);
// 1 when the kit reported an error (and clears it), else 0.
int kitErrorTest(Shell& s);
// Text printed straight to the screen at the hardware cursor.
void printStraight(Shell& s, const std::string& text);

} // namespace vd
