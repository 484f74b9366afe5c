// The viewer's state and what keys, the wheel and time do to it; drawing it into a frame.
// Free of the terminal, so that the tests drive it directly.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "varview/colors.h"
#include "varview/decode.h"
#include "varview/frame.h"
#include "varview/hexline.h"
#include "varview/lines.h"
#include "varview/search.h"
#include "varview/source.h"

namespace vd::varview {

// A row of the text view: the line starting at `line`, and which of its wrapped rows.
struct TextPos {
    uint64_t line = 0;
    uint32_t row = 0;
    auto operator<=>(const TextPos&) const = default;
};

enum class ViewMode : uint8_t { Text, Hex };

struct Prompt {
    enum Kind : uint8_t { None, FindForward, FindBackward, GoTo } kind = None;
    std::string typed;  // code page 437
};

class Viewer {
public:
    static constexpr int kWheelRows = 3;
    static constexpr int kHScrollStep = 8;
    // The smallest terminal the viewer draws on.
    static constexpr int kSmallestRows = 3, kSmallestCols = 8;

    Viewer(FileSource& src, std::string name, const Colors& colors, bool unicodeTerminal);

    // The terminal's size; the text takes all rows but the status row and the key row.
    void resize(int rows, int cols);
    // A key (BIOS code). False when the viewer is to end.
    bool key(uint16_t code);
    void wheel(int notches);
    // Looks whether the file changed size; true when it did.
    bool checkFile();
    // True while the number of the top line is not known and more can be counted.
    bool counting();
    // Counts lines one step further (work for the time between inputs).
    void countStep();
    void draw(Frame& f);

    // Asked now and then during long work (a search, a far line); false stops it.
    std::function<bool()> keepGoing;

    // State, for the tests and the status row.
    ViewMode mode() const { return mode_; }
    Encoding encoding() const { return enc_; }
    bool wrapping() const { return wrap_; }
    bool following() const { return follow_; }
    const TextPos& top() const { return top_; }
    uint64_t hexTop() const { return hexTop_; }
    const std::string& message() const { return message_; }
    // The file offset of the first byte on screen.
    uint64_t topOffset();

private:
    int textRows() const { return rows_ > 2 ? rows_ - 2 : 1; }
    // Wrapped rows of a line and where each begins (glyph index), for the current width.
    std::vector<Glyph> glyphsOf(uint64_t line, std::string* text = nullptr);
    uint32_t rowCount(uint64_t line);
    bool stepDown(TextPos& p);
    bool stepUp(TextPos& p);
    TextPos endTop();
    uint64_t hexEndTop() const;
    void move(int64_t rows);
    void home();
    void end();
    void clampTop();
    // Puts the row holding byte `offset` at the top.
    void showOffset(uint64_t offset);
    void search(bool forward);
    void goTo(const std::string& typed);
    void setMode(ViewMode m);
    void fileChanged();
    bool promptKey(uint16_t code);
    // The number of the top line, 0 while not counted that far.
    uint64_t topNumber();

    void drawStatus(Frame& f);
    void drawKeys(Frame& f);
    void drawText(Frame& f);
    void drawHex(Frame& f);
    void drawHelp(Frame& f);

    FileSource& src_;
    std::string name_;
    Colors colors_;
    bool unicode_;
    Encoding enc_ = Encoding::Utf8;
    ViewMode mode_ = ViewMode::Text;
    bool wrap_ = true;
    bool follow_ = false;
    bool help_ = false;
    int rows_ = 25, cols_ = 80;
    uint32_t hscroll_ = 0;
    TextPos top_;
    uint64_t hexTop_ = 0;     // the first row of sixteen bytes shown
    LineIndex index_;
    std::pair<uint64_t, uint64_t> numberKey_{UINT64_MAX, UINT64_MAX};  // top line, bytes counted
    uint64_t number_ = 0;
    Pattern pattern_;
    uint64_t hit_ = kNoMatch;  // the last match found
    TextPos hitTop_;           // where the screen stood when it was found
    uint64_t hitHexTop_ = 0;
    Prompt prompt_;
    std::string message_;
    int percent_ = 0;          // of the file up to the screen's end, as last drawn
};

}  // namespace vd::varview
