// Decoding of what a terminal sends: bytes in, BIOS key codes and mouse reports out.
// Pure: the caller passes each chunk with the time it arrived, so that an ESC can be
// told apart from the start of an Alt combination or an escape sequence.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace vd {

class InputDecoder {
public:
    // How long an ESC waits for the byte that would make it Alt+key or a sequence.
    static constexpr uint64_t kEscDelayMs = 20;

    // A key sequence of the terminal (from terminfo) and its key code. These take
    // precedence over the built-in xterm decoding. An empty sequence is ignored.
    void addKey(std::string seq, uint16_t code);

    // Decode a chunk of bytes that arrived at nowMs (a monotonic clock), appending the
    // events found. A sequence left incomplete at the end waits for the next chunk.
    void feed(std::string_view bytes, uint64_t nowMs, std::vector<InputEvent>& out);
    // Resolve what is left waiting once its delay has passed: a lone ESC becomes Esc.
    void flush(uint64_t nowMs, std::vector<InputEvent>& out);
    // Milliseconds until flush() would resolve something, -1 when nothing waits.
    int64_t msUntilFlush(uint64_t nowMs) const;

    // Forget held buttons and anything half received (the terminal was handed away).
    void reset();

    uint8_t buttons() const { return buttons_; }
    // The screen mouse reports are held to (80x25 until told otherwise).
    void setScreenSize(ScreenSize size) { screen_ = size; }

private:
    size_t decodeOne(std::string_view b, bool timedOut, std::vector<InputEvent>& out);
    size_t decodeCsi(std::string_view b, bool timedOut, std::vector<InputEvent>& out);
    size_t decodeSs3(std::string_view b, bool timedOut, std::vector<InputEvent>& out);
    void decodeAll(bool timedOut, std::vector<InputEvent>& out);
    bool lookup(std::string_view seq, std::vector<InputEvent>& out) const;
    void mouse(int cb, int x, int y, bool release, bool sgr, std::vector<InputEvent>& out);

    std::vector<std::pair<std::string, uint16_t>> table_;
    std::string buf_;          // bytes not yet decoded
    uint64_t bufTime_ = 0;     // when the oldest of them arrived
    uint8_t buttons_ = 0;
    uint8_t ignored_ = 0;      // buttons pressed beyond the screen, until their release
    int row_ = 0, col_ = 0;
    ScreenSize screen_;
};

// The key code of a printable ASCII character or control byte as the BIOS reports it
// on a US keyboard (0 when the byte has none), and of Alt with that key.
uint16_t asciiKey(uint8_t ch);
uint16_t altKey(uint8_t ch);

}  // namespace vd
