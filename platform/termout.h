// Presentation of the video memory on an xterm-compatible terminal: the bytes that
// take the terminal from the frame it shows to the next one, touching only the cells
// that changed. Pure: no I/O, the caller writes the bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen.h"

namespace vd {

// How attributes reach the terminal: 16 colours (bright foregrounds as SGR 90-97), 8
// colours (intensity as bold), or none (reverse video and bold only).
enum class ColorMode : uint8_t { kColors16, kColors8, kMono };

struct TermOutOptions {
    ColorMode colors = ColorMode::kColors16;
    std::string hideCursor = "\x1b[?25l";  // terminfo civis
    std::string showCursor = "\x1b[?25h";  // terminfo cnorm
    // terminfo rep in xterm's form: CSI n b repeats the character just written n times,
    // so a run of one character (blanks, a frame's lines) is written once.
    bool repeat = false;
};

// SGR for an attribute byte. With `prev` >= 0 (the attribute the terminal is in) only
// the parts that differ are set, and nothing is appended when there are none; with
// prev < 0 everything is set from a reset. Without colours an attribute shows in
// reverse video when its background is brighter than its foreground, and bold for
// the foreground's intensity; blinking is not shown.
void appendSgr(std::string& out, uint8_t attr, int prev, ColorMode mode);

// How the pointer shows a cell: its colours inverted; without colours, its reverse
// video turned around.
constexpr uint8_t kPointerXor = 0x77;
uint8_t pointerAttr(uint8_t attr, ColorMode mode);

class TermRenderer {
public:
    explicit TermRenderer(TermOutOptions opts = {}) : opts_(std::move(opts)) {}

    // Appends the bytes that bring the terminal to this frame: the screen with the
    // pointer drawn over it, the hardware cursor shown or hidden at its place.
    void render(const Screen& screen, const PointerImage& ptr, std::string& out);

    // The terminal's size: a screen larger than it is shown up to its edges.
    void setTerminalSize(ScreenSize size);

    // The terminal's contents are unknown (start, resize, return from a child
    // program): the next frame clears it and writes every cell.
    void invalidate() { valid_ = false; }

    const TermOutOptions& options() const { return opts_; }

private:
    void moveTo(int row, int col, std::string& out);
    void putCell(const Cell& t, std::string& out);  // one cell at the terminal cursor
    void renderWideRow(int row, int cols, std::string& out);
    void setAttr(uint8_t attr, std::string& out);
    // Writes the run of cells like target_[row, c] from column `c` as the character and a
    // repeat, where that is shorter; returns the column after the run, `c` when it is not.
    int repeatRun(int row, int c, int cols, std::string& out);

    TermOutOptions opts_;
    // The part of the screen the terminal shows: the smaller of the two in each axis.
    ScreenSize extent_;
    ScreenSize terminal_{1 << 15, 1 << 15};
    std::vector<Cell> shown_;   // what the terminal shows (extent_), valid_ when known
    std::vector<Cell> target_;  // the frame being rendered
    std::vector<uint8_t> need_; // a row with wide glyphs: which of its cells are written
    bool valid_ = false;
    int row_ = 0, col_ = 0;     // terminal cursor; col_ == the width: just past the row's end
    bool posKnown_ = false;
    int attr_ = -1;             // terminal's current attribute, -1 unknown
    int cursorShown_ = -1;      // hardware cursor state on the terminal, -1 unknown
};

}  // namespace vd
