/*
 * Plays scripted input against a virtual clock. The scheduling calls all end in add, which keeps
 * one queue ordered by tick; wait takes from its front, moving the clock instead of sleeping. Held
 * buttons are tracked while the script is written, not while it is played, so mouse calls should
 * be made in the order of their ticks.
 */
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>

namespace vd {

void HeadlessBackend::add(uint32_t at, const InputEvent& ev, const ScreenSize* resize) {
    // Keep the script ordered by tick; equal ticks keep their call order.
    auto it = script_.end();
    while (it != script_.begin() && std::prev(it)->at > at) --it;
    // A resize carries an empty event that wait never delivers; the flag tells the two apart.
    script_.insert(it, Scheduled{at, ev, resize != nullptr, resize ? *resize : ScreenSize{}});
    if (at > last_) last_ = at;
}

void HeadlessBackend::key(uint32_t at, uint16_t code) {
    InputEvent ev;
    ev.type = InputEvent::Key;
    ev.key = code;
    add(at, ev);
}

void HeadlessBackend::mouseReport(uint32_t at, int row, int col, uint8_t buttons, bool ctrl,
                                  bool shift) {
    InputEvent ev;
    ev.type = InputEvent::Mouse;
    ev.row = row;
    ev.col = col;
    ev.buttons = buttons;
    ev.ctrl = ctrl;
    ev.shift = shift;
    buttons_ = buttons;
    row_ = row;
    col_ = col;
    add(at, ev);
}

void HeadlessBackend::move(uint32_t at, int row, int col) {
    // Repeats the buttons left by the latest mouse call, so a move between press and release is a
    // drag.
    mouseReport(at, row, col, buttons_);
}

void HeadlessBackend::press(uint32_t at, int row, int col, uint8_t button, bool ctrl, bool shift) {
    // Adds to the buttons already held: a second press with another button reports both.
    mouseReport(at, row, col, static_cast<uint8_t>(buttons_ | button), ctrl, shift);
}

void HeadlessBackend::release(uint32_t at, int row, int col, bool ctrl, bool shift) {
    // Lets go of all buttons at once; to keep one held, use mouseReport.
    mouseReport(at, row, col, 0, ctrl, shift);
}

void HeadlessBackend::wheel(uint32_t at, int row, int col, int notches) {
    InputEvent ev;
    ev.type = InputEvent::Mouse;
    ev.row = row_ = row;
    ev.col = col_ = col;
    ev.buttons = buttons_;
    ev.wheel = static_cast<int8_t>(notches);
    add(at, ev);
}

void HeadlessBackend::resize(uint32_t at, int rows, int cols) {
    const ScreenSize next{rows, cols};
    add(at, InputEvent{}, &next);
}

void HeadlessBackend::click(uint32_t at, int row, int col, uint8_t button, bool ctrl, bool shift) {
    press(at, row, col, button, ctrl, shift);
    release(at + 1, row, col, ctrl, shift);
}

void HeadlessBackend::wait(uint32_t maxTicks, const Screen& screen, const PointerImage&,
                           std::vector<InputEvent>& out) {
    // A wait of 0 is a poll: it counts as neither frame nor sleep, and can't starve.
    if (maxTicks > 0) {
        ++frames;
        ++sleeps;
        lastSleepAsked = maxTicks;
    }
    if (onWait) onWait(now_, screen);
    // Deliver one due event per call, so that polls see each report in turn.
    if (!script_.empty() && (maxTicks == kWaitForever ||
                             static_cast<uint64_t>(script_.front().at) <= static_cast<uint64_t>(now_) + maxTicks)) {
        // An overdue event leaves the clock alone. At tick 10 with an event due at 15, a wait of 3
        // ends at 13 with nothing; the next one delivers at 15.
        if (script_.front().at > now_) now_ = script_.front().at;
        if (script_.front().resize)
            size = script_.front().size;
        else
            out.push_back(script_.front().ev);
        script_.pop_front();
        starvedFor_ = 0;
        return;
    }
    if (script_.empty() && maxTicks > longestWaitWithoutScript) maxTicks = longestWaitWithoutScript;
    // A wait for input with nothing scripted never ends: starved at once.
    const bool endless = maxTicks == kWaitForever;
    if (!endless) now_ += maxTicks;
    if (script_.empty() && maxTicks > 0) {
        // Adds up over successive waits until an event is delivered, and stops at the maximum
        // rather than wrapping back below the limit. With the defaults each wait adds one tick, so
        // the 20001st aborts.
        starvedFor_ = endless || starvedFor_ > UINT32_MAX - maxTicks ? UINT32_MAX : starvedFor_ + maxTicks;
        if (starvedFor_ > starvationLimit) {
            std::fprintf(stderr,
                         "\n*** headless script ran out: the code under test is still waiting "
                         "for input after %u virtual ticks. %s\n",
                         starvedFor_, starvationNote.c_str());
            std::abort();
        }
    }
}

} // namespace vd
