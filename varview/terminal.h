// The terminal the viewer runs on: taken in raw mode on its alternate screen with the
// wheel reported, its real size, keys and wheel turns as events, and everything put back
// at the end (also on the ending and fatal signals). Built from the platform's terminal
// pieces: terminfo, the input decoder, the restore handlers and the resize signal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/internal/termresize.h"
#include "platform/termin.h"
#include "platform/termout.h"

namespace vd::varview {

class ViewTerminal {
public:
    ViewTerminal() = default;
    ViewTerminal(const ViewTerminal&) = delete;
    ViewTerminal& operator=(const ViewTerminal&) = delete;
    ~ViewTerminal() { stop(); }

    // False when standard input and output are not a terminal (nothing is touched then).
    bool start();
    void stop();

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    ColorMode colors() const { return colors_; }
    // The terminal shows UTF-8 (the locale's character set says so).
    bool unicode() const { return unicode_; }

    void write(const std::string& bytes);
    // Waits up to `timeoutMs` (-1: until something happens) for input or a resize;
    // appends what arrived. True when the size changed.
    bool wait(int timeoutMs, std::vector<InputEvent>& out);
    // Input that arrived meanwhile, without waiting (for long work that Esc may stop).
    void poll(std::vector<InputEvent>& out) { wait(0, out); }

private:
    void querySize();
    bool started_ = false;
    bool mouse_ = false;
    int rows_ = 25, cols_ = 80;
    ColorMode colors_ = ColorMode::kColors16;
    bool unicode_ = true;
    std::string leaveSeq_;
    InputDecoder decoder_;
    terminternal::ResizeSignal resize_;
};

// Whether the locale settings in the environment name UTF-8 (LC_ALL, then LC_CTYPE,
// then LANG; unset means the C locale, which does not).
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace vd::varview
