#include "platform/machine.h"

#include <algorithm>

namespace vd {

void Machine::collect(uint32_t maxTicks) {
    std::vector<InputEvent> got;
    PointerImage img = pointerImage();
    // Input already collected and ready is handled before anything new is waited for;
    // events held back for an unseen button change wait like everything else.
    bool ready = !pending_.empty() && !buttonsUnseen_;
    backend_.wait(ready ? 0 : maxTicks, screen, img, got);
    pending_.insert(pending_.end(), got.begin(), got.end());
    // Keys and motion apply at once; motion reports in a burst merge, only the latest
    // position counts. A change of the button state is held back until a read of the
    // mouse has seen the one before it, so a press and its release arriving together are
    // both seen by the program's polls (keys behind them still arrive).
    std::deque<InputEvent> held;
    while (!pending_.empty()) {
        InputEvent ev = pending_.front();
        pending_.pop_front();
        if (ev.type == InputEvent::Mouse && (!held.empty() || (buttonsUnseen_ && ev.buttons != mouse_.buttons))) {
            held.push_back(ev);
            continue;
        }
        uint8_t before = mouse_.buttons;
        apply(ev);
        if (ev.type == InputEvent::Mouse && mouse_.buttons != before) buttonsUnseen_ = true;
    }
    pending_.swap(held);
}

void Machine::apply(const InputEvent& ev) {
    if (ev.type == InputEvent::Key) {
        if (keys_.size() < 64) keys_.push_back(ev.key);
        return;
    }
    // However fast the wheel turns, the count stays far from overflowing.
    wheel_ = std::clamp(wheel_ + ev.wheel, -10000, 10000);
    mouse_.buttons = ev.buttons;
    mouse_.row = std::clamp(ev.row, limTop_, limBottom_);
    mouse_.col = std::clamp(ev.col, limLeft_, limRight_);
    ctrl_ = ev.ctrl;
    shift_ = ev.shift;
}

void Machine::pump(uint32_t maxTicks) { collect(maxTicks); }

void Machine::delayTicks(uint32_t n) {
    uint32_t start = ticks();
    while (static_cast<uint32_t>(ticks() - start) < n) collect(1);
}

bool Machine::keyWaiting() {
    if (keys_.empty()) collect(0);
    return !keys_.empty();
}

uint16_t Machine::readKey() {
    while (!keyWaiting()) collect(1);
    uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

void Machine::flushKeys() {
    collect(0);
    keys_.clear();
}

bool Machine::takeKey(uint16_t code) {
    collect(0);
    for (auto it = keys_.begin(); it != keys_.end(); ++it)
        if (*it == code) {
            keys_.erase(it);
            return true;
        }
    return false;
}

bool Machine::mouseReset() {
    present_ = backend_.mouseAvailable();
    if (!present_) return false;
    pointerLevel_ = -1;
    limTop_ = 0; limBottom_ = screen.rows() - 1; limLeft_ = 0; limRight_ = screen.cols() - 1;
    return true;
}

bool Machine::applyScreenSize() {
    const ScreenSize want = backend_.screenSize();
    if (want == screen.size() || want.rows < 1 || want.cols < 1) return false;
    const bool fullRows = limTop_ == 0 && limBottom_ == screen.rows() - 1;
    const bool fullCols = limLeft_ == 0 && limRight_ == screen.cols() - 1;
    screen.resize(want);
    if (fullRows) limBottom_ = want.rows - 1;
    if (fullCols) limRight_ = want.cols - 1;
    limBottom_ = std::min(limBottom_, want.rows - 1);
    limRight_ = std::min(limRight_, want.cols - 1);
    limTop_ = std::min(limTop_, limBottom_);
    limLeft_ = std::min(limLeft_, limRight_);
    mouse_.row = std::clamp(mouse_.row, limTop_, limBottom_);
    mouse_.col = std::clamp(mouse_.col, limLeft_, limRight_);
    return true;
}

MouseState Machine::mouse() {
    collect(0);
    buttonsUnseen_ = false;
    return mouse_;
}

void Machine::setPointer(int row, int col) {
    mouse_.row = std::clamp(row, limTop_, limBottom_);
    mouse_.col = std::clamp(col, limLeft_, limRight_);
}

void Machine::limitPointer(int top, int bottom, int left, int right) {
    limTop_ = top; limBottom_ = bottom; limLeft_ = left; limRight_ = right;
    mouse_.row = std::clamp(mouse_.row, limTop_, limBottom_);
    mouse_.col = std::clamp(mouse_.col, limLeft_, limRight_);
}

} // namespace vd
