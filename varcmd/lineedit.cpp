#include "varcmd/lineedit.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/cp437.h"
#include "platform/termin.h"
#include "varcmd/cmd.h"
#include "varcmd/termmode.h"

namespace vd::varcmd {

namespace {

// BIOS key codes of the editing keys, as the terminal decoder reports them.
enum Key : uint16_t {
    kEnter = 0x1C0D,
    kBackspace = 0x0E08,
    kCtrlC = 0x2E03,
    kEscape = 0x011B,
    kUp = 0x4800,
    kDown = 0x5000,
    kLeft = 0x4B00,
    kRight = 0x4D00,
    kHome = 0x4700,
    kEnd = 0x4F00,
    kDelete = 0x5300,
    kF3 = 0x3D00,
};

// One byte; -1 at the end of the input or an error.
int readByte(int in) {
    unsigned char c = 0;
    ssize_t n;
    do n = ::read(in, &c, 1);
    while (n < 0 && errno == EINTR && !interrupted());
    return n == 1 ? c : -1;
}

uint64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// The next keys typed: what the terminal sent, decoded as the desktop decodes it (a
// lone Esc is told from a sequence by its delay). False at the end of the input.
bool nextKeys(int in, InputDecoder& decoder, std::vector<InputEvent>& keys) {
    keys.clear();
    while (keys.empty()) {
        int64_t wait = decoder.msUntilFlush(nowMs());
        pollfd p{in, POLLIN, 0};
        int ready = poll(&p, 1, wait < 0 ? -1 : static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            decoder.flush(nowMs(), keys);
            continue;
        }
        // One byte at a time: what was typed after Enter stays in the terminal for the
        // command that runs next (COPY CON, a program), as typed-ahead input should.
        char c = 0;
        ssize_t n = ::read(in, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        decoder.feed(std::string_view(&c, 1), nowMs(), keys);
    }
    return true;
}

// The terminal without line buffering and echo while a line or a key is read.
TermMode rawMode(int fd, bool keepSignals) {
    return TermMode(fd, [keepSignals](termios& raw) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        if (!keepSignals) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
    });
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

// The code points of UTF-8 text (a malformed byte stands for itself).
std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        size_t k = 1;
        for (; k < len && i + k < text.size(); ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k < len) {
            cp = c;
            k = 1;
        }
        out += cp;
        i += k;
    }
    return out;
}

// The line being edited and the cursor in it, drawn with relative moves only (one cell
// a character).
struct Editor {
    int out;
    std::u32string buf;
    size_t pos = 0;

    void back(size_t n) { put(out, std::string(n, '\b')); }
    void insert(char32_t c) {
        buf.insert(pos, 1, c);
        put(out, utf8(buf.substr(pos)));
        ++pos;
        back(buf.size() - pos);
    }
    void erase(size_t at) {
        buf.erase(at, 1);
        if (at < pos) {
            put(out, "\b");
            pos = at;
        }
        put(out, utf8(buf.substr(pos)) + " ");
        back(buf.size() - pos + 1);
    }
    void replace(const std::u32string& text) {
        back(pos);
        put(out, utf8(text));
        if (buf.size() > text.size()) {
            put(out, std::string(buf.size() - text.size(), ' '));
            back(buf.size() - text.size());
        }
        buf = text;
        pos = buf.size();
    }
    void left() {
        if (pos == 0) return;
        back(1);
        --pos;
    }
    void right() {
        if (pos >= buf.size()) return;
        put(out, utf8(buf.substr(pos, 1)));
        ++pos;
    }
    void home() {
        back(pos);
        pos = 0;
    }
    void end() {
        put(out, utf8(buf.substr(pos)));
        pos = buf.size();
    }
};

// One key on the line; true when the line is done.
bool edit(Editor& ed, uint16_t key, const LineHistory& history, size_t& browsing) {
    switch (key) {
    case kEnter: return true;
    case kBackspace:
        if (ed.pos > 0) ed.erase(ed.pos - 1);
        break;
    case kDelete:
        if (ed.pos < ed.buf.size()) ed.erase(ed.pos);
        break;
    case kLeft: ed.left(); break;
    case kRight: ed.right(); break;
    case kHome: ed.home(); break;
    case kEnd: ed.end(); break;
    case kEscape: ed.replace(U""); break;
    case kUp:
        if (browsing > 0) ed.replace(codePoints(history.lines[--browsing]));
        break;
    case kDown:
        if (browsing < history.lines.size()) {
            ++browsing;
            ed.replace(browsing < history.lines.size() ? codePoints(history.lines[browsing]) : U"");
        }
        break;
    case kF3: {
        // The rest of the last line, from where this one ends.
        if (history.lines.empty()) break;
        std::u32string last = codePoints(history.lines.back());
        ed.end();
        for (size_t i = ed.buf.size(); i < last.size(); ++i) ed.insert(last[i]);
        break;
    }
    default: {
        uint8_t ch = static_cast<uint8_t>(key & 0xFF);
        if (ch == '\n') return true;
        if (ch >= 0x20 && ch != 0x7F) ed.insert(ch < 0x80 ? static_cast<char32_t>(ch) : cp437ToUnicode(ch));
        break;
    }
    }
    return false;
}

int editLine(int in, int out, LineHistory& history, std::string& line) {
    TermMode raw = rawMode(in, false);
    InputDecoder decoder;
    Editor ed{out, {}};
    size_t browsing = history.lines.size();  // the history entry shown; size() = the new line
    std::vector<InputEvent> keys;
    for (;;) {
        if (!nextKeys(in, decoder, keys)) {
            if (ed.buf.empty()) return 0;
            break;
        }
        bool done = false;
        for (const InputEvent& ev : keys) {
            if (ev.type != InputEvent::Key) continue;
            if (ev.key == kCtrlC) {
                put(out, "^C\n");
                line.clear();
                return 1;
            }
            if (edit(ed, ev.key, history, browsing)) {
                done = true;
                break;  // what was typed after Enter belongs to no line: a program may read it
            }
        }
        if (done) break;
    }
    put(out, "\n");
    line = utf8(ed.buf);
    return 1;
}

} // namespace

void LineHistory::add(const std::string& line) {
    if (line.empty() || (!lines.empty() && lines.back() == line)) return;
    lines.push_back(line);
    if (lines.size() > limit) lines.erase(lines.begin());
}

int readPlainLine(int in, std::string& line) {
    line.clear();
    for (;;) {
        int c = readByte(in);
        if (c < 0 && interrupted()) {
            clearInterrupt();  // Ctrl+C while waiting for a line ends nothing
            continue;
        }
        if (c < 0) return line.empty() ? 0 : 1;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 1;
}

int readLine(int in, int out, LineHistory& history, std::string& line) {
    if (isatty(in) && isatty(out)) return editLine(in, out, history, line);
    return readPlainLine(in, line);
}

int readKey(int in) {
    TermMode raw = rawMode(in, true);
    int c = readByte(in);
    return c < 0 || interrupted() ? 0 : 1;
}

} // namespace vd::varcmd
