// The pick list: a framed window of items with a bar on the current one.
#include <algorithm>
#include <cctype>

#include "kit/kit.h"

namespace vd {

// Runs a modal loop over its own window: each pass takes a key from the key-ahead buffer, the
// keyboard or the pointer, moves cur and redraws. draw alone adjusts first, the item on the top
// row, so the key cases change cur and leave scrolling to it. The results of a pick or Esc go
// through finish, which removes the window before returning.
int Kit::pickList(const std::vector<std::string>& items, const PickOptions& options) {
    const uint8_t textAttr = options.textAttr, barAttr = options.barAttr;
    if (items.empty()) {
        error = kKitNoFit;
        return -1;
    }
    WinHandle h = open(options.frame, options.border, options.borderAttr, textAttr);
    if (!h) return -1;
    const int n = static_cast<int>(items.size());
    // The check for an empty list above makes n at least 1, which the clamp needs for a valid
    // range.
    int cur = std::clamp(options.start, 0, n - 1);
    int first = 0;

    auto draw = [&] {
        Window* w = find(h);
        if (!w) return;
        int rows = w->innerRows(), cols = w->innerCols();
        if (cur < first) first = cur;
        // Scrolls just far enough: with 5 rows and first 0, moving to item 7 gives first 3 and
        // shows items 3 to 7.
        if (cur >= first + rows) first = cur - rows + 1;
        for (int r = 0; r < rows; ++r) {
            int i = first + r;
            std::string text = i < n ? items[static_cast<size_t>(i)] : std::string();
            // Padding to the full width makes the bar span the row and wipes what a longer item
            // left there; longer texts are cut.
            text.resize(static_cast<size_t>(cols), ' ');
            putText(*w, r, 0, i == cur ? barAttr : textAttr, text);
        }
    };
    // Removes by handle, not by calling close, as another window may be active by now. error is
    // set last because drawing has set it too.
    auto finish = [&](int result, int err) {
        removeWindow(h);
        error = err;
        return result;
    };

    draw();
    if (options.onOpen) options.onOpen();

    MouseState ms = m_.mouse();
    int refRow = ms.row, refCol = ms.col;
    int lastRow = ms.row, lastCol = ms.col;
    for (;;) {
        Window* w = find(h);
        // Reached, for example, when onOpen closed the list's window.
        if (!w) {
            error = kKitNoWindow;
            return -1;
        }
        int rows = w->innerRows();
        uint16_t key = 0;
        if (!keyAhead_.empty()) key = takeKeyAhead();
        else if (m_.keyWaiting()) key = m_.readKey();
        else {
            if (idle_) idle_();
            if (mouseMode) {
                ms = m_.mouse();
                int in = w->inset();
                int r = ms.row - w->top - in, c = ms.col - w->left - in;
                bool inside = r >= 0 && r < rows && c >= 0 && c < w->innerCols();
                if (inside) {
                    // The bar follows the pointer over the items; a click picks one.
                    int i = first + r;
                    refRow = ms.row;
                    refCol = ms.col;
                    // Only real movement pulls the bar to the pointer; otherwise a pointer resting
                    // on an item would undo each arrow key.
                    bool moved = ms.row != lastRow || ms.col != lastCol;
                    if (moved && i < n && i != cur) {
                        cur = i;
                        draw();
                    }
                    // Released buttons lose their latch, and fresh holds those down but not
                    // latched: buttons 3 with latched_ 1 gives fresh 2. A button latched before
                    // the list opened must be released before it can pick.
                    latched_ &= ms.buttons;
                    uint8_t fresh = static_cast<uint8_t>(ms.buttons & ~latched_);
                    if (fresh & kLeftButton) {
                        latched_ |= kLeftButton;
                        if (i < n) return finish(i, kKitOk);
                    }
                    // Movement is off here since it has already moved the bar; outside the
                    // interior it is on and can give arrow keys.
                    key = mouseKey(ms, refRow, refCol, false);
                } else {
                    key = mouseKey(ms, refRow, refCol, true);
                }
                lastRow = ms.row;
                lastCol = ms.col;
            }
            if (!key) {
                m_.pump(1);
                continue;
            }
        }
        switch (key) {
        case keys::Enter: return finish(cur, kKitOk);
        case keys::Esc:
            if (escEnabled) return finish(-1, kKitEsc);
            break;
        case keys::Up: cur = std::max(0, cur - 1); break;
        case keys::Down: cur = std::min(n - 1, cur + 1); break;
        case keys::Home: cur = 0; break;
        case keys::End: cur = n - 1; break;
        case keys::PgUp: cur = std::max(0, cur - rows); break;
        case keys::PgDn: cur = std::min(n - 1, cur + rows); break;
        default: {
            // A character moves the bar to the next item that begins with it.
            int ch = std::toupper(key & 0xFF);
            if (ch <= ' ' || ch >= 0x7F) break;
            // Starts after the current item and wraps, so repeating a letter steps through its
            // matches: with 5 items and cur 3 the order is 4, 0, 1, 2, 3. Case and leading blanks
            // are ignored.
            for (int step = 1; step <= n; ++step) {
                const std::string& s = items[static_cast<size_t>((cur + step) % n)];
                size_t p = s.find_first_not_of(' ');
                if (p != std::string::npos && std::toupper(static_cast<unsigned char>(s[p])) == ch) {
                    cur = (cur + step) % n;
                    break;
                }
            }
            break;
        }
        }
        draw();
    }
}

} // namespace vd
