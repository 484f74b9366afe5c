#include "varcmd/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "varcmd/cmd.h"
#include "varcmd/termmode.h"

namespace vd::varcmd {

constexpr char kCtrlZ = 0x1A;

std::string deviceOf(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    std::string base = upper(cut == std::string::npos ? name : name.substr(cut + 1));
    base = base.substr(0, base.find('.'));
    return base == "NUL" || base == "CON" ? base : std::string();
}

bool readConsole(int fd, const std::function<bool(std::string_view)>& take) {
    // Ctrl+Z ends the text: the suspend key is off meanwhile.
    TermMode suspendOff(fd, [](termios& t) { t.c_cc[VSUSP] = _POSIX_VDISABLE; });
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR && !interrupted()) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // Text typed ahead, before the line editor gave the terminal back, keeps the raw
        // Enter (CR): it ends a line as Enter does now.
        std::replace(buf, buf + n, '\r', '\n');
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
