// The terminal input decoder on any byte stream: keys, escape sequences, SGR and X10
// mouse reports, UTF-8, split anywhere and arriving at any pace.
//
// Input: one schedule byte, then the bytes the terminal sends. Schedule 0 feeds them in
// one chunk; any other value seeds how they are cut into chunks and how far apart in
// time the chunks arrive (across the ESC delay or within it). Bits 6-7 choose the key
// table a terminfo entry would add (none, xterm's, the Linux console's, rxvt's).
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/termin.h"

namespace {

using vd::InputDecoder;
using vd::InputEvent;

void addTerminfoKeys(InputDecoder& d, int table) {
    struct Key { const char* seq; uint16_t code; };
    static const Key kXterm[] = {{"\x1bOP", 0x3B00}, {"\x1b[15~", 0x3F00}, {"\x1b[1;2P", 0x5400},
                                 {"\x1bOH", 0x4700}, {"\x1b[3~", 0x5300}, {"\x1bOM", 0x1C0D}};
    static const Key kLinux[] = {{"\x1b[[A", 0x3B00}, {"\x1b[[E", 0x3F00}, {"\x1b[1~", 0x4700},
                                 {"\x1b[4~", 0x4F00}, {"\x1b[25~", 0x5400}};
    static const Key kRxvt[] = {{"\x1b[11~", 0x3B00}, {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00},
                                {"\x1b[23~", 0x8500}, {"\x1b[2$", 0x5200}, {"\x1bOa", 0x4800}};
    auto add = [&d](const Key* keys, size_t n) {
        for (size_t i = 0; i < n; ++i) d.addKey(keys[i].seq, keys[i].code);
    };
    if (table == 1) add(kXterm, std::size(kXterm));
    if (table == 2) add(kLinux, std::size(kLinux));
    if (table == 3) add(kRxvt, std::size(kRxvt));
}

void checkEvents(const std::vector<InputEvent>& events, size_t from) {
    for (size_t i = from; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        if (e.type == InputEvent::Mouse) {
            FUZZ_CHECK(e.row >= 0 && e.row < vd::kRows);
            FUZZ_CHECK(e.col >= 0 && e.col < vd::kCols);
            FUZZ_CHECK((e.buttons & ~(vd::kLeftButton | vd::kMiddleButton | vd::kRightButton)) == 0);
        } else {
            FUZZ_CHECK(e.type == InputEvent::Key);
            FUZZ_CHECK(e.key != 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t schedule = data[0];
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    InputDecoder d;
    addTerminfoKeys(d, schedule >> 6);
    std::vector<InputEvent> events;
    uint64_t now = 1000;
    uint32_t rng = schedule;
    size_t pos = 0;
    while (pos < stream.size()) {
        size_t len = stream.size() - pos;
        if (schedule != 0) {
            rng = rng * 1103515245u + 12345u;
            len = std::min<size_t>(len, 1 + (rng >> 16) % 12);
        }
        size_t before = events.size();
        d.feed(stream.substr(pos, len), now, events);
        checkEvents(events, before);
        pos += len;
        const int64_t wait = d.msUntilFlush(now);
        FUZZ_CHECK(wait >= -1 && wait <= static_cast<int64_t>(InputDecoder::kEscDelayMs));
        if (schedule != 0) {
            // 0 to 31 ms between chunks: within the delay and beyond it.
            now += (rng >> 8) % 32;
            if ((rng & 0x7000) == 0) {
                before = events.size();
                d.flush(now, events);
                checkEvents(events, before);
            }
        }
        FUZZ_CHECK((d.buttons() & ~(vd::kLeftButton | vd::kMiddleButton | vd::kRightButton)) == 0);
    }
    // Long after the last byte nothing is left waiting.
    size_t before = events.size();
    d.flush(now + 1000, events);
    checkEvents(events, before);
    FUZZ_CHECK(d.msUntilFlush(now + 1000) == -1);
    d.reset();
    FUZZ_CHECK(d.buttons() == 0);
    return 0;
}
