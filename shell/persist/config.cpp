// VARDECK.CFG: 26 decimal numbers separated by white space, in a fixed order.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/core/core.h"
#include "shell/persist/persist.h"

namespace vd {

namespace {

// One number as a C library conversion reads it: white space, an optional sign, digits.
bool readNumber(const std::string& text, size_t& pos, long long& value) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    size_t digits = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos == digits) {
        pos = start;
        return false;
    }
    value = std::strtoll(text.c_str() + start, nullptr, 10);
    return true;
}

} // namespace

int parseConfiguration(const std::string& text, Settings& cfg) {
    size_t pos = 0;
    int read = 0;
    for (; read < kSettingCount; ++read) {
        long long v = 0;
        if (!readNumber(text, pos, v)) break;
        setSettingAt(cfg, read, v);
    }
    return read;
}

void readConfiguration(Shell& s) {
    if (!restoreStartDrive(s)) return;
    std::string host;
    if (!findSystemFile(s, "VARDECK.CFG", host)) {
        messageBox(s, "Could not find VARDECK.CFG in path - Using defaults...");
        return;
    }
    std::ifstream in(host);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    parseConfiguration(text.str(), s.cfg);
}

} // namespace vd
