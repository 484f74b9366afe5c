/*
 * Turns a prompt format into the text to show. currentPrompt gathers what changes from call to
 * call, the PROMPT variable and the local time, and hands it to expandPrompt, which walks the
 * format once from left to right. The time comes in as arguments, while the drive and directory
 * are asked of the DOS layer during the walk.
 */
#include "varcmd/prompt.h"

#include <cctype>

namespace vd::varcmd {

std::string expandPrompt(Dos& dos, const std::string& format, const std::tm& now, int centiseconds) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char drive = static_cast<char>('A' + dos.currentDrive());
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // A "$" with nothing after it is dropped, so "A$" gives "A"; this test also keeps the ++i
        // below inside the string.
        if (format[i] != '$' || i + 1 >= format.size()) {
            if (format[i] != '$') out += format[i];
            continue;
        }
        char code = static_cast<char>(std::tolower(static_cast<unsigned char>(format[++i])));
        char buf[32];
        switch (code) {
        case 'p': {
            std::string dir;
            out += drive;
            out += ':';
            // Without a directory the drive and colon stand alone, as in "C:".
            if (dos.getCurrentDir(dos.currentDrive(), dir)) out += "\\" + dir;
            break;
        }
        case 'g': out += '>'; break;
        case 'l': out += '<'; break;
        case 'q': out += '='; break;
        case 'b': out += '|'; break;
        case '_': out += '\n'; break;
        case '$': out += '$'; break;
        case 'n': out += drive; break;
        case 'e': out += '\x1b'; break;
        case 'h': out += '\b'; break;
        case 'v': out += "Vardeck Command Interpreter Version 1.0"; break;
        case 't':
            snprintf(buf, sizeof buf, "%2d:%02d:%02d.%02d", now.tm_hour, now.tm_min, now.tm_sec,
                     centiseconds % 100);
            out += buf;
            break;
        case 'd':
            snprintf(buf, sizeof buf, "%s %02d-%02d-%04d", kDays[now.tm_wday % 7], now.tm_mon + 1,
                     now.tm_mday, now.tm_year + 1900);
            out += buf;
            break;
        default: break;  // an unknown code shows nothing
        }
    }
    return out;
}

std::string currentPrompt(Dos& dos) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm now{};
    localtime_r(&ts.tv_sec, &now);
    std::string format = dos.getEnv("PROMPT");
    // Nanoseconds to hundredths: 250000000 / 10000000 gives 25, and the result stays within 0 to
    // 99.
    return expandPrompt(dos, format.empty() ? "$p$g" : format, now, static_cast<int>(ts.tv_nsec / 10000000));
}

} // namespace vd::varcmd
