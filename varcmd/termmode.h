// The terminal's settings changed for as long as a TermMode lives, and put back after.
// On a descriptor that is no terminal nothing changes.
#pragma once
#include <termios.h>

namespace vd::varcmd {

class TermMode {
public:
    template <class Change>
    TermMode(int fd, Change change) : fd_(fd) {
        if (tcgetattr(fd, &saved_) != 0) return;
        termios t = saved_;
        change(t);
        active_ = tcsetattr(fd, TCSANOW, &t) == 0;
    }
    ~TermMode() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    TermMode(const TermMode&) = delete;
    TermMode& operator=(const TermMode&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace vd::varcmd
