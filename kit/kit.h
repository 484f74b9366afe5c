// The text-window kit: a stack of framed windows on the video memory, output
// into the active window, the key reader with its key-ahead buffer and idle routine,
// a pick list and formatted input. Windows are layered: each keeps its own cells, and
// the screen is the base layer with the visible windows drawn over it in stack order,
// so closing, hiding or moving a window restores exactly what lies beneath.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace vd {

using WinHandle = int;  // never 0; 0 means no window

enum KitError : int {
    kKitOk = 0,
    kKitEsc = 1,            // Esc pressed in an input or pick list
    kKitNoMemory = 2,
    kKitNoSuchWindow = 3,
    kKitNoWindow = 4,       // no window open
    kKitBadCoords = 5,      // outside the screen or the window
    kKitBadFormat = 6,      // bad input format string
    kKitNoFit = 8,          // text does not fit
    kKitBadBorder = 9,
    kKitNoBorder = 10,
    kKitNothingHidden = 11,
    kKitNotHidden = 12,
};

enum BorderType : int {
    kBorderSingle = 0,
    kBorderDouble = 1,
    kBorderSingleHorzDoubleVert = 2,
    kBorderDoubleHorzSingleVert = 3,
    kBorderBlock = 4,
    kBorderNone = 5,
};

enum TitlePos : int { kTitleLeft = 0, kTitleCenter = 1, kTitleRight = 2 };

// Key codes the kit itself produces or understands.
namespace keys {
constexpr uint16_t Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08, Tab = 0x0F09;
constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr uint16_t Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100;
constexpr uint16_t Ins = 0x5200, Del = 0x5300, F1 = 0x3B00;
constexpr uint16_t ShiftTab = 0x0F00, Space = 0x3920, Minus = 0x0C2D, KeypadMinus = 0x4A2D;
constexpr uint16_t Question = 0x353F;
constexpr uint16_t F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000;
constexpr uint16_t F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
// Alt with a letter: the letter's scan code, no character.
constexpr uint16_t AltC = 0x2E00, AltD = 0x2000, AltE = 0x1200, AltF = 0x2100, AltI = 0x1700;
constexpr uint16_t AltM = 0x3200, AltN = 0x3100, AltP = 0x1900, AltR = 0x1300, AltS = 0x1F00;
constexpr uint16_t AltX = 0x2D00, AltL = 0x2600;
// Ctrl with a letter: the letter's scan code and its control character.
constexpr uint16_t CtrlC = 0x2E03, CtrlV = 0x2F16, CtrlX = 0x2D18;
constexpr uint16_t AltH = 0x2300;
}  // namespace keys

// The BIOS key code a character typed on a US keyboard gives (scan code in the high
// byte, the character in the low byte); characters with no key get scan code 0.
uint16_t keyCodeForChar(uint8_t ch);

// Glyphs of a border type (0-4): top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right. Type 5 (none) and unknown types give nullptr.
const uint8_t* borderGlyphs(int border);

class Kit {
public:
    explicit Kit(Machine& m);
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;
    Machine& machine() { return m_; }

    // The error code of the last operation (0 = none). Every window operation sets it.
    int error = 0;

    // --- windows ------------------------------------------------------------------------
    // Opens a window and makes it active; 0 and `error` on failure (bad coordinates,
    // bad border type, or the allocation point refusing the window's memory). A window
    // with a border needs at least 3 rows and 3 columns.
    WinHandle open(int top, int left, int bottom, int right, int border, uint8_t borderAttr,
                   uint8_t textAttr);
    int close();                           // close the active window; 1 ok, 0 error
    int closeAll();                        // every window, hidden ones included
    int activate(WinHandle h);             // bring to the front; hidden windows are shown
    WinHandle active() const;              // front-most shown window, 0 when none
    WinHandle windowAt(int row, int col) const;  // front-most shown window at a cell
    int hide();                            // hide the active window
    int unhide(WinHandle h);               // show a hidden window; it becomes active
    bool isHidden(WinHandle h) const;
    bool isOpen(WinHandle h) const;        // the handle names a window (shown or hidden)
    int windowCount() const { return static_cast<int>(stack_.size()); }
    // The window at a place in the stack, 0 the bottom-most (hidden ones included);
    // 0 when there is none.
    WinHandle stackedAt(int position) const;
    int move(int top, int left);           // move the active window, size kept
    int resize(int bottom, int right);     // new bottom-right corner of the active window
    int setBorder(int border);             // change the active window's border type
    int setAttrs(uint8_t borderAttr, uint8_t textAttr);  // recolour border and interior
    // On the top border, kept across border redraws; an empty text removes it. A text
    // longer than the space between the corners is cut (error kKitNoFit, returns 0).
    int title(const std::string& text, int pos, uint8_t attr);
    // A title of Unicode code points (platform/glyphs.h), as title() otherwise.
    int titleGlyphs(const std::u32string& text, int pos, uint8_t attr);
    int shadow(uint8_t attr);              // two columns right and one row below
    int unshadow();

    // Geometry of a window (screen coordinates, border included); 0 when unknown.
    struct Rect { int top = 0, left = 0, bottom = 0, right = 0; };
    int rectOf(WinHandle h, Rect& r) const;
    // open() at a rectangle (screen coordinates, border included).
    WinHandle open(const Rect& r, int border, uint8_t borderAttr, uint8_t textAttr) {
        return open(r.top, r.left, r.bottom, r.right, border, borderAttr, textAttr);
    }
    // Window `h` at a new rectangle without raising it (its stacking place and hidden
    // state kept); the interior keeps its content top-left aligned, new cells blank.
    int place(WinHandle h, const Rect& r);
    int borderOf(WinHandle h) const;       // border type, -1 when unknown
    uint8_t textAttr() const;              // active window's text attribute

    // --- output into the active window (interior coordinates, clipped) -----------------
    // print, printFormatted, printCentered, putChar, clear and scroll go into window `h`
    // instead, until drawInto(0): a window further back is drawn in place, neither
    // raised nor made active. 0 when `h` is not open.
    int drawInto(WinHandle h);
    int print(int row, int col, uint8_t attr, const std::string& text);
    // printf-style text, then as print.
    int printFormatted(int row, int col, uint8_t attr, const char* fmt, ...)
        __attribute__((format(printf, 5, 6)));
    int printCentered(int row, uint8_t attr, const std::string& text);
    // Unicode code points rather than CP437 bytes, as print() otherwise: a character
    // CP437 has takes its CP437 cell, any other a cell of its own code point (two for a
    // double-width one; a blank where only its left half would fit). Characters
    // without width are left out.
    int printGlyphs(int row, int col, uint8_t attr, std::u32string_view text);
    // Text on the top (bottom = false) or bottom border line at an offset from the
    // window's left edge (0 = the corner); clipped to the window's width.
    int printBorder(bool bottom, int offset, uint8_t attr, const std::string& text);
    int putChar(int row, int col, uint8_t ch, uint8_t attr);
    int clear();                           // interior to blanks in the text attribute
    int clear(uint8_t attr);
    int scroll(bool up, int lines = 1);    // scroll the interior, blank lines in text attr
    // Hardware cursor at an interior position of the active window.
    int gotoxy(int row, int col);
    void showCursor(bool on);

    // --- the screen itself (beneath every window) ---------------------------------------
    // The video memory changed its size: the base layer takes the new size (the cells
    // both share kept, new ones blank) and the screen is recomposited. Windows keep
    // their places; the parts of them outside the screen are not shown.
    void adoptScreenSize();
    // Clipped to the screen; shows wherever no window covers the cell.
    void fillScreen(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr);
    void printScreen(int row, int col, uint8_t attr, const std::string& text);

    // --- keyboard ---------------------------------------------------------------------------
    void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }
    bool keyReady();                       // key-ahead buffer or BIOS buffer
    uint16_t readKeyRaw();                 // next key, no mouse keys, no idle routine
    // The key reader: key-ahead buffer first, then the keyboard, calling the idle routine
    // while it waits; in mouse mode pointer movement gives arrow keys and the left,
    // right and middle buttons Enter, Esc and F1 (once per press).
    uint16_t getKey();
    void stuffKey(uint16_t key);
    void stuffText(const std::string& text);  // characters as their key codes
    void clearKeyAhead() { keyAhead_.clear(); }
    size_t keyAheadCount() const { return keyAhead_.size(); }
    bool mouseMode = false;                // full mouse support
    bool escEnabled = true;                // the global Esc switch

    // --- pick list and formatted input ---------------------------------------------------------
    // A framed list; bar moved by keys and mouse, Enter or a left click picks. Returns the
    // index, or -1 with error kKitEsc when Esc ends it (while Esc handling is on). More
    // items than rows scroll.
    struct PickOptions {
        Rect frame;                       // screen coordinates, border included
        int border = kBorderSingle;
        uint8_t borderAttr = 0, textAttr = 0, barAttr = 0;
        int start = 0;                    // the item the bar starts on
        // Runs once the list's window is open and drawn (it is the active window then),
        // so the caller can give it a title.
        std::function<void()> onOpen;
    };
    int pickList(const std::vector<std::string>& items, const PickOptions& options);
    // Formatted input at the hardware cursor of the active window. Format: text in single
    // quotes is a prompt; !U! forces upper case, !E! toggles Esc handling; W a file-name
    // character or wildcard, F a file-name character, * any printable character, U a
    // letter or blank (upper case), <YN> one of the listed characters. Enter ends
    // (returns 1); Esc empties the result (returns 0, error kKitEsc) while Esc handling is on.
    int input(const std::string& format, std::string& result);

    // Direct access for the layers that present or test the screen.
    const Screen& screen() const { return m_.screen; }

private:
    struct Window {
        WinHandle handle = 0;
        int top = 0, left = 0, bottom = 0, right = 0;
        int border = kBorderNone;
        uint8_t battr = 0, tattr = 0;
        bool hidden = false;
        bool shadowed = false;
        uint8_t shadowAttr = 0;
        std::string titleText;
        std::u32string titleGlyphs;        // in place of titleText when not empty
        int titlePos = kTitleCenter;
        uint8_t titleAttr = 0;
        int curRow = 0, curCol = 0;        // interior cursor set by gotoxy
        std::vector<Cell> cells;           // rows x cols, border included

        int rows() const { return bottom - top + 1; }
        int cols() const { return right - left + 1; }
        int inset() const { return border == kBorderNone ? 0 : 1; }
        int innerRows() const { return rows() - 2 * inset(); }
        int innerCols() const { return cols() - 2 * inset(); }
        Cell& at(int r, int c) { return cells[static_cast<size_t>(r * cols() + c)]; }
        const Cell& at(int r, int c) const { return cells[static_cast<size_t>(r * cols() + c)]; }
        void setRect(const Rect& r) { top = r.top; left = r.left; bottom = r.bottom; right = r.right; }
        bool contains(int row, int col) const {
            return row >= top && row <= bottom && col >= left && col <= right;
        }
        bool inShadow(int row, int col) const;
        Rect extent() const;               // rectangle with the shadow
    };

    Window* find(WinHandle h);
    const Window* find(WinHandle h) const;
    Window* top();
    const Window* top() const;
    Window* activeOrError();               // the active window, or error kKitNoWindow
    Window* outputOrError();               // where output goes: drawInto's window or the active one
    void toFront(Window& w);
    void removeWindow(WinHandle h);

    void repaint(int top, int left, int bottom, int right);
    void repaint(const Rect& r) { repaint(r.top, r.left, r.bottom, r.right); }
    void repaintAll();
    void repaintWindow(const Window& w);   // its rectangle and shadow, if shown
    int changed(const Window& w);          // a call that changed w ends: repainted, no error, 1
    void repaintCells(const Window& w, int row, int col0, int col1);  // window-relative

    bool onScreen(int top, int left, int bottom, int right) const;
    // New cells for window w at `rows` x `cols`, its interior kept top-left aligned.
    std::vector<Cell> resizedCells(const Window& w, int rows, int cols) const;
    void drawBorder(Window& w);
    void drawTitle(Window& w);             // cut to the room between the corners
    // Interior text of a window, clipped at its right edge; 0 when the start is outside.
    int putText(Window& w, int row, int col, uint8_t attr, const std::string& text);
    int putGlyphs(Window& w, int row, int col, uint8_t attr, std::u32string_view text);
    int setTitle(std::string text, std::u32string glyphs, int pos, uint8_t attr);
    void clearInterior(Window& w, uint8_t attr);

    uint16_t takeKeyAhead();
    // One poll of the pointer for the key reader: a button newly down, or with
    // `movement` a move past the thresholds from the reference point; 0 when none.
    uint16_t mouseKey(const MouseState& ms, int& refRow, int& refCol, bool movement);

    Machine& m_;
    std::vector<std::unique_ptr<Window>> stack_;  // bottom first
    CellRows base_;                        // the screen beneath all windows
    int nextHandle_ = 1;
    std::deque<uint16_t> keyAhead_;
    std::function<void()> idle_;
    uint8_t latched_ = 0;                  // buttons that gave their key, until released
    WinHandle drawInto_ = 0;               // output target other than the active window
};

} // namespace vd
