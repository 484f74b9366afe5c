// The window stack and compositing: each window keeps its own cells; the video memory
// is the base layer with every shown window (and its shadow) drawn over it, bottom
// first. Every operation recomposites only the rectangles it changed.
#include <algorithm>

#include "kit/kit.h"

namespace vd {

namespace {
// Keeps the windows in stack_, bottom first, and rebuilds screen cells from base_ and the shown
// windows whenever something changes. An operation finds its window, checks the request, changes
// the window's cells, rectangle or place in the stack, and then repaints the affected area, so the
// old extent has to be noted before it changes. The last window in the stack that is not hidden is
// the active one; no separate field records it. Since repaint reads the state as it is at the
// call, changes must come first.
constexpr int kCellBytes = 2;  // character and attribute, as the video memory holds them

// Smallest size a window of this border type may have.
bool bigEnough(int border, int rows, int cols) {
    // A border takes a row or column on each side, so 3 leaves one interior cell; without a border
    // a single cell will do.
    int min = border == kBorderNone ? 1 : 3;
    return rows >= min && cols >= min;
}
}  // namespace

// A window at rows 2 to 6 and columns 4 to 20 shades columns 21 and 22 on rows 3 to 7, and row 7
// from column 6 to 22. The offset start leaves the top right and bottom left corners unshaded.
bool Kit::Window::inShadow(int row, int col) const {
    if (!shadowed) return false;
    if (row >= top + 1 && row <= bottom + 1 && col >= right + 1 && col <= right + 2) return true;
    return row == bottom + 1 && col >= left + 2 && col <= right + 2;
}

// For the same window this is rows 2 to 7, columns 4 to 22. Repainting less would leave shadow
// cells behind when the window goes.
Kit::Rect Kit::Window::extent() const {
    return shadowed ? Rect{top, left, bottom + 1, right + 2} : Rect{top, left, bottom, right};
}

// The corners are inclusive, so on 25 rows a bottom of 24 passes and 25 fails. Inverted rectangles
// fail too. The shadow is not counted: it may hang over the edge, where repaint clips it.
bool Kit::onScreen(int top, int left, int bottom, int right) const {
    return top >= 0 && left >= 0 && bottom < m_.screen.rows() && right < m_.screen.cols() &&
           top <= bottom && left <= right;
}

// What the screen shows now becomes the base layer.
Kit::Kit(Machine& m) : m_(m), base_(m.screen.cells) {}

void Kit::adoptScreenSize() {
    // The base must have the new size before the repaint, which runs over the screen's dimensions
    // and indexes base_ with them.
    base_.resize(m_.screen.rows(), m_.screen.cols(), Cell{});
    repaintAll();
}

Kit::~Kit() = default;

// --- lookup --------------------------------------------------------------------------------

Kit::Window* Kit::find(WinHandle h) {
    for (auto& w : stack_)
        if (w->handle == h) return w.get();
    return nullptr;
}

const Kit::Window* Kit::find(WinHandle h) const {
    for (const auto& w : stack_)
        if (w->handle == h) return w.get();
    return nullptr;
}

Kit::Window* Kit::top() {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (!(*it)->hidden) return it->get();
    return nullptr;
}

const Kit::Window* Kit::top() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (!(*it)->hidden) return it->get();
    return nullptr;
}

// Sets error on success as well, which is why callers such as shadow and gotoxy can return 1
// without touching it.
Kit::Window* Kit::activeOrError() {
    Window* w = top();
    error = w ? kKitOk : kKitNoWindow;
    return w;
}

Kit::Window* Kit::outputOrError() {
    if (drawInto_ == 0) return activeOrError();
    // A target closed in the meantime gives an error instead of falling back to the active window,
    // until drawInto is called again. A hidden target is accepted: its cells change and show once
    // it does.
    Window* w = find(drawInto_);
    error = w ? kKitOk : kKitNoSuchWindow;
    return w;
}

int Kit::drawInto(WinHandle h) {
    if (h != 0 && !find(h)) {
        error = kKitNoSuchWindow;
        return 0;
    }
    drawInto_ = h;
    error = kKitOk;
    return 1;
}

WinHandle Kit::stackedAt(int position) const {
    if (position < 0 || position >= static_cast<int>(stack_.size())) return 0;
    return stack_[static_cast<size_t>(position)]->handle;
}

WinHandle Kit::active() const {
    const Window* w = top();
    return w ? w->handle : 0;
}

WinHandle Kit::windowAt(int row, int col) const {
    // A shadow does not count as part of its window, so a shaded cell belongs to whatever lies
    // beneath.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (!(*it)->hidden && (*it)->contains(row, col)) return (*it)->handle;
    return 0;
}

bool Kit::isHidden(WinHandle h) const {
    const Window* w = find(h);
    return w && w->hidden;
}

bool Kit::isOpen(WinHandle h) const { return find(h) != nullptr; }

int Kit::rectOf(WinHandle h, Rect& r) const {
    const Window* w = find(h);
    if (!w) return 0;
    r = Rect{w->top, w->left, w->bottom, w->right};
    return 1;
}

int Kit::borderOf(WinHandle h) const {
    const Window* w = find(h);
    return w ? w->border : -1;
}

uint8_t Kit::textAttr() const {
    const Window* w = top();
    return w ? w->tattr : 0;
}

// --- compositing ------------------------------------------------------------------------

void Kit::repaint(int top, int left, int bottom, int right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_.screen.rows() - 1);
    right = std::min(right, m_.screen.cols() - 1);
    if (top > bottom || left > right) return;
    // Only the windows that reach into the rectangle take part.
    const Window* layers[64];
    std::vector<const Window*> many;
    size_t n = 0;
    for (const auto& w : stack_) {
        if (w->hidden) continue;
        Rect e = w->extent();
        if (e.bottom < top || e.top > bottom || e.right < left || e.left > right) continue;
        // The fixed array spares an allocation for up to 64 layers. The 65th copies them into
        // many, which then holds the full list in the same bottom-first order.
        if (n < 64) layers[n++] = w.get();
        else {
            if (many.empty()) many.assign(layers, layers + n);
            many.push_back(w.get());
        }
    }
    const Window* const* list = many.empty() ? layers : many.data();
    size_t count = many.empty() ? n : many.size();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            // Later layers win: a window replaces the cell, while a shadow changes just the
            // attribute and lets the character beneath show through. A window above a shadow
            // therefore covers it, and one below is shaded by it.
            Cell cell = base_[r][c];
            for (size_t i = 0; i < count; ++i) {
                const Window* w = list[i];
                if (w->contains(r, c))
                    cell = w->at(r - w->top, c - w->left);
                else if (w->inShadow(r, c))
                    cell.attr = w->shadowAttr;
            }
            m_.screen.cells[r][c] = cell;
        }
    }
}

void Kit::repaintAll() { repaint(0, 0, m_.screen.rows() - 1, m_.screen.cols() - 1); }

int Kit::changed(const Window& w) {
    repaintWindow(w);
    error = kKitOk;
    return 1;
}

void Kit::repaintWindow(const Window& w) {
    if (!w.hidden) repaint(w.extent());
}

void Kit::repaintCells(const Window& w, int row, int col0, int col1) {
    if (w.hidden) return;
    repaint(w.top + row, w.left + col0, w.top + row, w.left + col1);
}

// --- the stack ------------------------------------------------------------------------------

WinHandle Kit::open(int top, int left, int bottom, int right, int border, uint8_t borderAttr,
                    uint8_t textAttr) {
    if (border < kBorderSingle || border > kBorderNone) {
        error = kKitBadBorder;
        return 0;
    }
    // onScreen comes first and rules out inverted rectangles, so the cell count below is positive
    // when it is cast to size_t.
    if (!onScreen(top, left, bottom, right) ||
        !bigEnough(border, bottom - top + 1, right - left + 1)) {
        error = kKitBadCoords;
        return 0;
    }
    size_t cells = static_cast<size_t>((bottom - top + 1) * (right - left + 1));
    // Two bytes for each cell: 25 rows of 80 ask for 4000. Nothing has been changed yet, so a
    // refusal leaves the stack and screen as they were.
    if (!m_.alloc.take(cells * kCellBytes)) {
        error = kKitNoMemory;
        return 0;
    }
    auto w = std::make_unique<Window>();
    w->handle = nextHandle_++;
    w->top = top;
    w->left = left;
    w->bottom = bottom;
    w->right = right;
    w->border = border;
    w->battr = borderAttr;
    w->tattr = textAttr;
    w->cells.assign(cells, Cell{' ', textAttr});
    drawBorder(*w);
    // w is empty after the move into the stack, so the window is reached through this reference.
    Window& ref = *w;
    stack_.push_back(std::move(w));
    repaintWindow(ref);
    error = kKitOk;
    return ref.handle;
}

void Kit::removeWindow(WinHandle h) {
    auto it = std::find_if(stack_.begin(), stack_.end(),
                           [h](const auto& w) { return w->handle == h; });
    if (it == stack_.end()) return;
    // The extent is copied because erasing destroys the window, and the repaint follows the erase
    // so that the window no longer takes part. error is left to the caller.
    Rect e = (*it)->extent();
    bool shown = !(*it)->hidden;
    stack_.erase(it);
    if (shown) repaint(e);
}

int Kit::close() {
    Window* w = activeOrError();
    if (!w) return 0;
    removeWindow(w->handle);
    error = kKitOk;
    return 1;
}

int Kit::closeAll() {
    // Unlike close, this succeeds with no window open; the repaint of an empty stack shows the
    // plain base layer.
    stack_.clear();
    repaintAll();
    error = kKitOk;
    return 1;
}

void Kit::toFront(Window& w) {
    auto it = std::find_if(stack_.begin(), stack_.end(),
                           [&w](const auto& p) { return p.get() == &w; });
    if (it == stack_.end()) return;
    // Moves one window to the end and keeps the others in order: raising B in A, B, C, D gives A,
    // C, D, B.
    std::rotate(it, it + 1, stack_.end());
}

int Kit::activate(WinHandle h) {
    Window* w = find(h);
    if (!w) {
        error = kKitNoSuchWindow;
        return 0;
    }
    // A window already last and shown needs no repaint. Its position does not change in either
    // case, so its own extent is all that can look different.
    if (w != stack_.back().get() || w->hidden) {
        toFront(*w);
        w->hidden = false;
        repaintWindow(*w);
    }
    error = kKitOk;
    return 1;
}

int Kit::hide() {
    Window* w = activeOrError();
    if (!w) return 0;
    w->hidden = true;
    // Repaints directly because repaintWindow does nothing for a window that is already marked
    // hidden.
    repaint(w->extent());
    error = kKitOk;
    return 1;
}

int Kit::unhide(WinHandle h) {
    // This check comes before the handle is looked up, so with nothing hidden even an unknown
    // handle gives kKitNothingHidden.
    bool anyHidden = std::any_of(stack_.begin(), stack_.end(),
                                 [](const auto& w) { return w->hidden; });
    if (!anyHidden) {
        error = kKitNothingHidden;
        return 0;
    }
    Window* w = find(h);
    if (!w) {
        error = kKitNoSuchWindow;
        return 0;
    }
    if (!w->hidden) {
        error = kKitNotHidden;
        return 0;
    }
    toFront(*w);
    w->hidden = false;
    return changed(*w);
}

int Kit::move(int top, int left) {
    Window* w = activeOrError();
    if (!w) return 0;
    // The size is carried over: a window of 4 rows moved to top 5 ends at row 8. Cells are stored
    // relative to the window, so they need no change.
    int bottom = top + w->rows() - 1, right = left + w->cols() - 1;
    if (!onScreen(top, left, bottom, right)) {
        error = kKitBadCoords;
        return 0;
    }
    Rect before = w->extent();
    w->top = top;
    w->left = left;
    w->bottom = bottom;
    w->right = right;
    // Uncovers what lay under the old place; changed then draws the new one.
    repaint(before);
    return changed(*w);
}

int Kit::resize(int bottom, int right) {
    Window* w = activeOrError();
    if (!w) return 0;
    int rows = bottom - w->top + 1, cols = right - w->left + 1;
    if (!onScreen(w->top, w->left, bottom, right) || !bigEnough(w->border, rows, cols)) {
        error = kKitBadCoords;
        return 0;
    }
    if (!m_.alloc.take(static_cast<size_t>(rows * cols) * kCellBytes)) {
        error = kKitNoMemory;
        return 0;
    }
    // Must run before the corner changes, since it reads the old cells by the old width.
    std::vector<Cell> cells = resizedCells(*w, rows, cols);
    Rect before = w->extent();
    w->bottom = bottom;
    w->right = right;
    w->cells = std::move(cells);
    // A smaller interior could leave the stored cursor outside it, so it is pulled back to the
    // last row and column.
    w->curRow = std::min(w->curRow, w->innerRows() - 1);
    w->curCol = std::min(w->curCol, w->innerCols() - 1);
    drawBorder(*w);
    Rect after = w->extent();
    // The top left corner is fixed, so the larger bottom and right of the two extents cover both
    // the old and the new window.
    repaint(before.top, before.left, std::max(before.bottom, after.bottom),
            std::max(before.right, after.right));
    error = kKitOk;
    return 1;
}

std::vector<Cell> Kit::resizedCells(const Window& w, int rows, int cols) const {
    // The interior keeps its content, top-left aligned; new cells are blank.
    std::vector<Cell> cells(static_cast<size_t>(rows * cols), Cell{' ', w.tattr});
    int in = w.inset();
    // A bordered 5 by 10 window made 4 by 12 keeps 2 rows and 8 columns of interior. Old border
    // cells are not copied, so they cannot end up inside a larger window; the callers draw the
    // border anew.
    int keepRows = std::min(rows, w.rows()) - 2 * in;
    int keepCols = std::min(cols, w.cols()) - 2 * in;
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            cells[static_cast<size_t>((r + in) * cols + c + in)] = w.at(r + in, c + in);
    return cells;
}

int Kit::place(WinHandle h, const Rect& r) {
    Window* w = find(h);
    if (!w) {
        error = kKitNoSuchWindow;
        return 0;
    }
    int rows = r.bottom - r.top + 1, cols = r.right - r.left + 1;
    if (!onScreen(r.top, r.left, r.bottom, r.right) || !bigEnough(w->border, rows, cols)) {
        error = kKitBadCoords;
        return 0;
    }
    const bool sized = rows != w->rows() || cols != w->cols();
    // Only a change of size asks for memory; a pure move keeps the cells and cannot fail here.
    if (sized && !m_.alloc.take(static_cast<size_t>(rows * cols) * kCellBytes)) {
        error = kKitNoMemory;
        return 0;
    }
    Rect before = w->extent();
    if (sized) {
        std::vector<Cell> cells = resizedCells(*w, rows, cols);
        // The rectangle must be set before the cursor is clamped and the border drawn, as the
        // interior size is derived from it.
        w->setRect(r);
        w->cells = std::move(cells);
        w->curRow = std::min(w->curRow, w->innerRows() - 1);
        w->curCol = std::min(w->curCol, w->innerCols() - 1);
        drawBorder(*w);
    } else {
        w->setRect(r);
    }
    // A hidden window is updated without drawing: this test skips the old place, and repaintWindow
    // inside changed skips the new one.
    if (!w->hidden) repaint(before);
    return changed(*w);
}

int Kit::shadow(uint8_t attr) {
    Window* w = activeOrError();
    if (!w) return 0;
    w->shadowed = true;
    w->shadowAttr = attr;
    // Runs after the flag is set, so that the extent takes in the new shadow.
    repaintWindow(*w);
    return 1;
}

int Kit::unshadow() {
    Window* w = activeOrError();
    if (!w) return 0;
    // Taken while the shadow still counts; after the flag is cleared the extent would miss the
    // shaded cells and they would stay on the screen.
    Rect e = w->extent();
    w->shadowed = false;
    repaint(e);
    return 1;
}

} // namespace vd
