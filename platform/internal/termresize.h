// Resizes of the terminal (SIGWINCH) as input: the signal writes a byte into a pipe that
// the backend polls beside the terminal, so that a wait ends when the size changes.
#pragma once

namespace vd::terminternal {

class ResizeSignal {
public:
    ResizeSignal() = default;
    ResizeSignal(const ResizeSignal&) = delete;
    ResizeSignal& operator=(const ResizeSignal&) = delete;
    ~ResizeSignal() { close(); }

    // Makes the pipe and installs the handler (one ResizeSignal at a time). Without a
    // pipe, fd() is -1, which poll passes over.
    void open();
    // The handler as it was before, and the pipe closed.
    void close();
    // The end to poll for input.
    int fd() const { return read_; }
    // True when a resize was signalled since the last call; empties the pipe.
    bool drain();

private:
    int read_ = -1, write_ = -1;
    bool installed_ = false;
};

} // namespace vd::terminternal
