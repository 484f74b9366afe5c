// Borders: the CP437 glyph sets of the five framed border types, the title kept on the
// top border, and text written onto a border line.
#include <algorithm>

#include "kit/kit.h"
#include "kit/glyphcells.h"

namespace vd {

namespace {
// top-left, horizontal, top-right, vertical, bottom-left, bottom-right
constexpr uint8_t kGlyphs[5][6] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // single
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},  // double
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},  // single horizontal, double vertical
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},  // double horizontal, single vertical
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // block
};
}  // namespace

// Returns the glyphs in table order, or nullptr for kBorderNone and numbers outside the table;
// drawBorder() takes that as nothing to draw.
const uint8_t* borderGlyphs(int border) {
    if (border < kBorderSingle || border >= kBorderNone) return nullptr;
    return kGlyphs[border];
}

// Changes only the window's cells; the caller repaints the screen. The whole frame is written
// anew, so text put there by printBorder() is lost, and the title has to come last, over the fresh
// top line.
void Kit::drawBorder(Window& w) {
    const uint8_t* g = borderGlyphs(w.border);
    if (!g) return;
    int last = w.rows() - 1, right = w.cols() - 1;
    for (int c = 1; c < right; ++c) {
        w.at(0, c) = Cell{g[1], w.battr};
        w.at(last, c) = Cell{g[1], w.battr};
    }
    for (int r = 1; r < last; ++r) {
        w.at(r, 0) = Cell{g[3], w.battr};
        w.at(r, right) = Cell{g[3], w.battr};
    }
    w.at(0, 0) = Cell{g[0], w.battr};
    w.at(0, right) = Cell{g[2], w.battr};
    w.at(last, 0) = Cell{g[4], w.battr};
    w.at(last, right) = Cell{g[5], w.battr};
    drawTitle(w);
}

void Kit::drawTitle(Window& w) {
    if (w.border == kBorderNone || (w.titleText.empty() && w.titleGlyphs.empty())) return;
    std::vector<Cell> cells;
    if (!w.titleGlyphs.empty()) {
        cells = glyphCells(w.titleGlyphs, w.titleAttr);
    } else {
        cells.reserve(w.titleText.size());
        for (char ch : w.titleText) cells.push_back(Cell{static_cast<uint8_t>(ch), w.titleAttr});
    }
    int width = w.cols();
    int room = width - 2;  // between the corners
    int len = static_cast<int>(cells.size());
    bool fits = len <= room;
    // A negative room cast to size_t would become a huge count and cut nothing, hence the max.
    cutGlyphCells(cells, static_cast<size_t>(std::max(room, 0)));
    len = static_cast<int>(cells.size());
    // In a 20-column window an 8-cell title starts at (20 - 8) / 2 = 6 when centred and at 20 - 1
    // - 8 = 11 when right-aligned, ending just before the corner in column 19. A title that had to
    // be cut starts at column 1.
    int start = 1;
    if (fits) {
        if (w.titlePos == kTitleCenter) start = std::max(1, (width - len) / 2);
        else if (w.titlePos == kTitleRight) start = width - 1 - len;
    }
    for (int i = 0; i < len; ++i) w.at(0, start + i) = cells[static_cast<size_t>(i)];
}

// A title that is too long is still stored and drawn cut, but the call returns 0 with kKitNoFit.
// On a borderless window nothing is stored.
int Kit::setTitle(std::string text, std::u32string glyphs, int pos, uint8_t attr) {
    Window* w = activeOrError();
    if (!w) return 0;
    if (w->border == kBorderNone) {
        error = kKitNoBorder;
        return 0;
    }
    w->titleText = std::move(text);
    w->titleGlyphs = std::move(glyphs);
    w->titlePos = pos;
    w->titleAttr = attr;
    drawBorder(*w);  // clears an earlier, longer title and draws this one
    repaintCells(*w, 0, 0, w->cols() - 1);
    // The fit is counted in cells, not code points: ten double-width characters that CP437 lacks
    // need 20 cells and do not fit the 18 between the corners of a 20-column window.
    const size_t cells = w->titleGlyphs.empty() ? w->titleText.size() : glyphCells(w->titleGlyphs, attr).size();
    if (static_cast<int>(cells) > w->cols() - 2) {
        error = kKitNoFit;
        return 0;
    }
    error = kKitOk;
    return 1;
}

int Kit::title(const std::string& text, int pos, uint8_t attr) { return setTitle(text, {}, pos, attr); }

int Kit::titleGlyphs(const std::u32string& text, int pos, uint8_t attr) { return setTitle({}, text, pos, attr); }

int Kit::setBorder(int border) {
    Window* w = activeOrError();
    if (!w) return 0;
    if (border < kBorderSingle || border > kBorderNone) {
        error = kKitBadBorder;
        return 0;
    }
    if (border == kBorderNone && w->border != kBorderNone) {
        // The frame cells become interior: blank them.
        int last = w->rows() - 1, right = w->cols() - 1;
        for (int c = 0; c <= right; ++c) w->at(0, c) = w->at(last, c) = Cell{' ', w->tattr};
        for (int r = 0; r <= last; ++r) w->at(r, 0) = w->at(r, right) = Cell{' ', w->tattr};
    } else if (border != kBorderNone && (w->rows() < 3 || w->cols() < 3)) {
        // A frame needs at least 3 by 3 cells to leave one interior cell. The window is still
        // unchanged at this point.
        error = kKitBadCoords;
        return 0;
    }
    w->border = border;
    // Draws nothing for kBorderNone. The stored title is kept meanwhile and shows again once the
    // window gets a frame.
    drawBorder(*w);
    return changed(*w);
}

int Kit::setAttrs(uint8_t borderAttr, uint8_t textAttr) {
    Window* w = activeOrError();
    if (!w) return 0;
    w->battr = borderAttr;
    w->tattr = textAttr;
    // Zero without a border, so that every cell then takes the text attribute.
    int in = w->inset();
    for (int r = 0; r < w->rows(); ++r) {
        for (int c = 0; c < w->cols(); ++c) {
            bool frame = in && (r == 0 || c == 0 || r == w->rows() - 1 || c == w->cols() - 1);
            w->at(r, c).attr = frame ? borderAttr : textAttr;
        }
    }
    // The loop has just given the title cells the border's colour; this restores their own.
    drawTitle(*w);
    repaintWindow(*w);
    return 1;
}

int Kit::printBorder(bool bottom, int offset, uint8_t attr, const std::string& text) {
    Window* w = activeOrError();
    if (!w) return 0;
    if (w->border == kBorderNone) {
        error = kKitNoBorder;
        return 0;
    }
    if (offset < 0 || offset >= w->cols()) {
        error = kKitBadCoords;
        return 0;
    }
    int row = bottom ? w->rows() - 1 : 0;
    // Text past the right edge is dropped: at offset 15 in a 20-column window, ten characters give
    // end = min(20, 25) = 20, so five are written. Empty text leaves end equal to offset, and
    // nothing is repainted.
    int end = std::min(w->cols(), offset + static_cast<int>(text.size()));
    for (int c = offset; c < end; ++c)
        w->at(row, c) = Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - offset)]), attr};
    if (end > offset) repaintCells(*w, row, offset, end - 1);
    return 1;
}

} // namespace vd
