// A program run on a pseudo-terminal of 80x25 with TERM=xterm-256color, for the
// benchmarks that time what a user sees: everything it writes is taken, its screen text
// (escape sequences left out) kept, and a frame counts as complete once given texts have
// appeared and the output then pauses.
#pragma once
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vdbench {

class PtySession {
public:
    using Clock = std::chrono::steady_clock;
    // Output that stops for this long after a frame's texts counts as a finished frame.
    static constexpr int kQuietMs = 100;

    pid_t pid = -1;
    int fd = -1;
    Clock::time_point started;
    std::string text;  // the screen text written so far
    size_t bytes = 0;  // all bytes written so far
    rusage usage{};    // once it has ended: the CPU of the program and the children it waited for

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts argv[0] (a path) in `dir` with the variables `env` set.
    bool start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& dir) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        started = Clock::now();
        pid = forkpty(&fd, nullptr, nullptr, &ws);
        if (pid < 0) return false;
        if (pid == 0) {
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    double msSinceStart() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }

    // Reads what arrives within `ms` milliseconds; false once the terminal is closed.
    bool read(int ms) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, ms);
        if (r <= 0) return r == 0 || errno == EINTR;
        char buf[16384];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        bytes += static_cast<size_t>(n);
        appendText(buf, static_cast<size_t>(n));
        return true;
    }

    // Keeps reading for `ms` milliseconds.
    bool drain(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (!read(std::max(static_cast<int>(left), 1))) return false;
        }
        return true;
    }

    bool seen(const std::vector<std::string>& texts) const {
        for (const std::string& t : texts)
            if (text.find(t) == std::string::npos) return false;
        return true;
    }

    // Waits until every one of `texts` has been written and the output then pauses for
    // kQuietMs; returns the time of the frame's last byte in ms after the start (the
    // pause not counted), or -1 after `timeoutMs`.
    double frameWith(const std::vector<std::string>& texts, double timeoutMs) {
        double last = -1;
        while (msSinceStart() < timeoutMs) {
            size_t before = bytes;
            if (!read(kQuietMs)) return -1;
            if (bytes != before) last = msSinceStart();
            else if (last >= 0 && seen(texts)) return last;
        }
        return -1;
    }

    bool send(const std::string& keys) {
        return write(fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // The exit status once the program has ended within `ms` (-1 if it did not); the
    // output is taken meanwhile.
    int waitExit(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            int status = 0;
            if (wait4(pid, &status, WNOHANG, &usage) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (!read(20)) usleep(20000);
        }
        return -1;
    }

    ~PtySession() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
    }

private:
    // A repeat (CSI n b) writes the last character n more times.
    void appendText(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            char c = data[i];
            if (esc_ == 0) {
                if (c == '\x1b') {
                    esc_ = 1;
                    param_ = 0;
                } else {
                    text += c;
                    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) last_.clear();
                    last_ += c;
                }
            } else if (esc_ == 1) {
                esc_ = (c == '[') ? 2 : (c == ']') ? 3 : 0;
            } else if (esc_ == 2) {
                if (c >= '0' && c <= '9') param_ = param_ * 10 + (c - '0');
                if (c >= 0x40 && c <= 0x7E) {
                    esc_ = 0;
                    if (c == 'b')
                        for (int k = 0; k < std::max(param_, 1); ++k) text += last_;
                }
            } else if (c == '\x07' || c == '\\') {  // the end of an OSC string
                esc_ = 0;
            }
        }
    }
    int esc_ = 0, param_ = 0;
    std::string last_;  // the last character written
};

} // namespace vdbench
