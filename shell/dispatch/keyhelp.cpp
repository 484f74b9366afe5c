// The key-help box (Alt-H): every key of the command table with its help text, in
// columns as many as the screen's height needs, centred on the screen in the dialog
// colours; any key or mouse button closes it.
#include <algorithm>
#include <string>
#include <vector>

#include "shell/core/core.h"
#include "shell/dispatch/commands.h"
#include "shell/dispatch/dispatch.h"

namespace vd {

namespace {

constexpr int kKeyWidth = 7;                                   // a key's name and blanks
constexpr int kColumnWidth = kKeyWidth + kHelpTextWidth + 1;   // one blank between columns
constexpr int kHeadRows = 2;                                   // the title and a blank row
constexpr int kScreenMargin = 1;                               // rows kept free above and below

uint8_t attr(int16_t setting) { return static_cast<uint8_t>(setting); }

struct KeyName {
    uint16_t key;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {keys::Esc, "Esc"},       {keys::Enter, "Enter"},     {keys::Backspace, "BkSp"},
    {keys::Tab, "Tab"},       {keys::ShiftTab, "Sh-Tab"}, {keys::Up, "Up"},
    {keys::Down, "Down"},     {keys::Left, "Left"},       {keys::Right, "Right"},
    {keys::Home, "Home"},     {keys::End, "End"},         {keys::PgUp, "PgUp"},
    {keys::PgDn, "PgDn"},     {keys::Ins, "Ins"},         {keys::Del, "Del"},
    {keys::Space, "Space"},   {keys::KeypadMinus, "Gray -"},
};
constexpr uint8_t kFirstFunctionScan = 0x3B, kLastFunctionScan = 0x44;  // F1 .. F10
constexpr uint8_t kLastControlChar = 0x1A;                               // Ctrl-Z

// The name of a key as the help box and the manual page give it.
std::string keyName(uint16_t key) {
    for (const KeyName& k : kKeyNames)
        if (k.key == key) return k.name;
    const auto scan = static_cast<uint8_t>(key >> 8), ch = static_cast<uint8_t>(key & 0xFF);
    if (ch == 0 && scan >= kFirstFunctionScan && scan <= kLastFunctionScan)
        return "F" + std::to_string(scan - kFirstFunctionScan + 1);
    if (ch == 0)
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (keyCodeForChar(static_cast<uint8_t>(letter)) >> 8 == scan) return std::string("Alt-") + letter;
    if (ch >= 1 && ch <= kLastControlChar) return std::string("Ctrl-") + static_cast<char>('A' + ch - 1);
    return std::string(1, static_cast<char>(ch));
}

} // namespace

std::vector<std::string> keyHelpLines() {
    std::vector<std::string> lines;
    for (const Command& c : commands()) {
        if (!c.help || (c.key == 0 && !c.keyClass)) continue;
        std::string line = c.keyText ? c.keyText : keyName(c.key);
        line.resize(kKeyWidth, ' ');
        lines.push_back(line + c.help);
    }
    return lines;
}

void keyHelpBox(Shell& s) {
    const std::vector<std::string> lines = keyHelpLines();
    const int screenRows = s.m.screen.rows(), screenCols = s.m.screen.cols();
    const int fitRows = std::max(1, screenRows - 2 * kScreenMargin - 2 - kHeadRows);
    const int fitColumns = std::max(1, (screenCols - 3) / kColumnWidth);
    const int count = static_cast<int>(lines.size());
    const int columns = std::min(fitColumns, std::max(1, (count + fitRows - 1) / fitRows));
    const int perColumn = (count + columns - 1) / columns;
    const int height = kHeadRows + perColumn, width = 1 + columns * kColumnWidth;
    const int top = (screenRows - height - 2) / 2, left = (screenCols - width - 2) / 2;

    releaseBoundary(s);
    s.m.hidePointer();
    s.kit.open(top, left, top + height + 1, left + width + 1, kBorderSingleHorzDoubleVert,
               attr(s.cfg.dialogBorderColor), attr(s.cfg.boxTextColor));
    s.kit.printCentered(0, attr(s.cfg.titleColor), " K E Y S ");
    for (int i = 0; i < count && i < columns * perColumn; ++i) {
        const int row = kHeadRows + i % perColumn, col = 1 + (i / perColumn) * kColumnWidth;
        const std::string& line = lines[static_cast<size_t>(i)];
        s.kit.print(row, col, attr(s.cfg.dialogBorderColor), line.substr(0, kKeyWidth));
        s.kit.print(row, col + kKeyWidth, attr(s.cfg.boxTextColor), line.substr(kKeyWidth));
    }
    s.m.showPointer();

    for (;;) {
        if (s.kit.keyReady()) {
            s.kit.readKeyRaw();
            break;
        }
        if (s.m.mouse().buttons != 0) {
            waitRelease(s);
            break;
        }
        s.m.pump(1);
    }

    s.m.hidePointer();
    s.kit.close();
    s.m.showPointer();
    takeBoundary(s);
    s.core.lastActivity = s.m.ticks();
}

} // namespace vd
