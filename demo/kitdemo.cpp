// A small demonstration of the text-window kit on the real terminal: every border
// type, a title, a shadow, the mouse pointer, a pick list and a formatted input field.
// P opens the pick list, I the input field; Alt-X or Esc ends the demo.
#include <cctype>
#include <cstdio>
#include <string>

#include "kit/kit.h"
#include "platform/terminal.h"

namespace {

constexpr uint8_t kDesktop = 0x1F;
constexpr uint8_t kHelp = 0x70;
constexpr int kStatusRow = 22;
constexpr int kHelpRow = 24;

// The desktop, the status line and the help line are the screen beneath the windows.
void status(vd::Kit& kit, const std::string& text) {
    kit.fillScreen(kStatusRow, 0, kStatusRow, vd::kCols - 1, ' ', kDesktop);
    kit.printScreen(kStatusRow, 2, kDesktop, text);
}

void openBorderSamples(vd::Kit& kit) {
    const uint8_t colours[6][2] = {{0x1E, 0x17}, {0x4F, 0x4E}, {0x2F, 0x2E},
                                   {0x3F, 0x30}, {0x5E, 0x5F}, {0x70, 0x70}};
    for (int b = 0; b <= 5; ++b) {
        // Each sample is 12 columns wide with one free column before the next: sample 0 covers
        // columns 1 to 12 and sample 5 covers 66 to 77, which still fits in 80.
        int left = 1 + b * 13;
        kit.open(2, left, 5, left + 11, b, colours[b][0], colours[b][1]);
        std::string label = "Border " + std::to_string(b);
        // Print rows count from inside the frame. A framed window's row 0 is its second screen
        // row; the borderless one has no frame to skip, so row 1 puts its label level with the
        // others.
        kit.printCentered(b == vd::kBorderNone ? 1 : 0, colours[b][1], label);
    }
}

void pick(vd::Kit& kit) {
    static const std::vector<std::string> fruit = {"Apple", "Banana", "Cherry"};
    // The frame's five rows less two border rows leave one row for each fruit. The title is set
    // through onOpen because title() works on the active window, which before this call is some
    // other one.
    int got = kit.pickList(fruit, {.frame = {15, 30, 19, 49}, .border = vd::kBorderSingle, .borderAttr = 0x7E,
                                   .textAttr = 0x71, .barAttr = 0x17,
                                   .onOpen = [&kit] { kit.title("Pick one", vd::kTitleCenter, 0x71); }});
    status(kit, got >= 0 ? "Picked: " + fruit[static_cast<size_t>(got)]
                               : std::string("Pick cancelled"));
}

void inputField(vd::Kit& kit) {
    if (!kit.open(15, 20, 17, 59, vd::kBorderDouble, 0x7E, 0x71)) return;
    kit.title("Input", vd::kTitleCenter, 0x71);
    // input() starts at the active window's cursor, so this must come first. On the single
    // interior row the prompt then takes columns 1 to 6 and the eight slots 7 to 14.
    kit.gotoxy(0, 1);
    kit.showCursor(true);
    std::string typed;
    int ok = kit.input("'Name: ' !U! FFFFFFFF", typed);
    kit.showCursor(false);
    kit.close();
    status(kit, ok ? "Typed: " + typed : std::string("Input cancelled"));
}

}  // namespace

int main() {
    vd::TerminalBackend tb;
    tb.fixSize({vd::kMinRows, vd::kMinCols});  // the demo is laid out for 80x25
    if (!tb.start()) {
        std::fprintf(stderr, "kitdemo: needs a terminal on standard input and output\n");
        return 1;
    }
    vd::Machine m(tb);
    vd::Kit kit(m);
    kit.showCursor(false);

    kit.fillScreen(0, 0, vd::kRows - 1, vd::kCols - 1, ' ', kDesktop);
    kit.fillScreen(kHelpRow, 0, kHelpRow, vd::kCols - 1, ' ', kHelp);
    kit.printScreen(kHelpRow, 1, kHelp, "P pick list  I input  Alt-X quit");

    openBorderSamples(kit);

    kit.open(8, 4, 13, 36, vd::kBorderDouble, 0x1B, 0x17);
    kit.title("Kit demo", vd::kTitleCenter, 0x1E);
    kit.print(1, 2, 0x17, "Windows on an 80x25 screen,");
    kit.print(2, 2, 0x17, "drawn in code page 437.");

    kit.open(8, 42, 13, 72, vd::kBorderSingle, 0x30, 0x3F);
    kit.shadow(0x08);
    kit.print(1, 2, 0x3F, "This window has a shadow.");
    kit.print(2, 2, 0x3F, "Click a window to raise it.");

    status(kit, "Ready");

    if (m.mouseReset()) {
        m.limitPointer(0, vd::kRows - 1, 0, vd::kCols - 1);
        m.setPointer(12, 39);
        m.showPointer();
        kit.mouseMode = true;
    }

    // Holds the buttons of the previous poll, so that a held left button raises a window once, at
    // the press.
    uint8_t buttons = 0;
    for (;;) {
        if (kit.keyReady()) {
            uint16_t key = kit.readKeyRaw();
            int ch = std::tolower(key & 0xFF);
            // Alt-X carries the scan code of X, 0x2D, with a zero character byte, so the whole
            // code is compared; ch alone could not tell it from other keys without a character.
            if (key == 0x2D00 || key == vd::keys::Esc) break;
            if (ch == 'p') pick(kit);
            else if (ch == 'i') inputField(kit);
            continue;
        }
        vd::MouseState ms = m.mouse();
        if ((ms.buttons & vd::kLeftButton) && !(buttons & vd::kLeftButton)) {
            vd::WinHandle h = kit.windowAt(ms.row, ms.col);
            if (h) kit.activate(h);
        }
        buttons = ms.buttons;
        // Waits for input or one tick, so the loop does not spin while idle.
        m.pump(1);
    }

    kit.closeAll();
    tb.shutdown();
    return 0;
}
