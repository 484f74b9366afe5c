#include "varcmd/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "varcmd/cmd.h"

namespace vd::varcmd {

namespace {

constexpr char kCtrlZ = 0x1A;

// The terminal's suspend key off while the console is read, put back after.
class SuspendOff {
public:
    explicit SuspendOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &saved_) != 0) return;
        termios t = saved_;
        t.c_cc[VSUSP] = _POSIX_VDISABLE;
        active_ = tcsetattr(fd, TCSANOW, &t) == 0;
    }
    ~SuspendOff() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    SuspendOff(const SuspendOff&) = delete;
    SuspendOff& operator=(const SuspendOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::string deviceOf(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    std::string base = upper(cut == std::string::npos ? name : name.substr(cut + 1));
    base = base.substr(0, base.find('.'));
    return base == "NUL" || base == "CON" ? base : std::string();
}

bool readConsole(int fd, const std::function<bool(std::string_view)>& take) {
    SuspendOff suspend(fd);
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR && !interrupted()) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        std::string_view piece(buf, static_cast<size_t>(n));
        size_t end = piece.find(kCtrlZ);
        if (!take(piece.substr(0, end))) return true;
        if (end != std::string_view::npos) return true;
    }
}

bool readDevice(const std::string& device, int in, const std::function<bool(std::string_view)>& take) {
    if (device != "CON") return true;
    int tty = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
    bool ok = readConsole(tty >= 0 ? tty : in, take);
    if (tty >= 0) ::close(tty);
    return ok;
}

} // namespace vd::varcmd
