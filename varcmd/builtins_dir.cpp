// DIR: the entries a pattern matches, one a line with size, date and time, or five a
// line with /W; /P stops after each screenful.
#include "varcmd/builtins_impl.h"
#include "varcmd/lineedit.h"

namespace vd::varcmd {

namespace {

// Lists what a DOS file search finds. cmdDir reads the switches and the target, completes the
// pattern and walks findFirst and findNext once, either formatting each FindData with longLine or
// gathering names into rows, and adds up the totals on the way. Its listing goes through one
// Pager, headings and totals included, so that they count towards the screenful too.
constexpr int kLinesPerPage = 23;
constexpr unsigned kDosEpochYear = 1980;  // year 0 of a packed DOS date

std::string dateText(uint16_t date) {
    char buf[16];
    // The day is in the low five bits, the month in the next four and the year above them: 0x1E67
    // is day 7, month 3, year 15, shown as "03-07-95".
    snprintf(buf, sizeof buf, "%02u-%02u-%02u", (date >> 5) & 0x0Fu, date & 0x1Fu,
             (kDosEpochYear + (date >> 9)) % 100u);
    return buf;
}

std::string timeText(uint16_t time) {
    unsigned h = time >> 11, m = (time >> 5) & 0x3Fu;
    char buf[16];
    // Hours 0 and 12 both show as 12, told apart by the letter: "12:00a" is midnight, "12:00p"
    // noon and 13:05 "1:05p". The seconds in the low five bits are not shown.
    snprintf(buf, sizeof buf, "%u:%02u%c", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? 'a' : 'p');
    return buf;
}

std::string longLine(const FindData& f) {
    std::string base = f.name, ext;
    // Splitting these two at their dot would leave the name column empty.
    if (f.name != "." && f.name != "..") {
        size_t dot = f.name.find('.');
        if (dot != std::string::npos) {
            base = f.name.substr(0, dot);
            ext = f.name.substr(dot + 1);
        }
    }
    // The directory mark is 14 characters wide like the padded size, which keeps the date column
    // aligned.
    std::string size = (f.attr & kAttrDirectory) ? "  <DIR>       " : padLeft(withCommas(f.size), 14);
    return padRight(base, 8) + " " + padRight(ext, 3) + size + " " + dateText(f.date) + "  " +
           padLeft(timeText(f.time), 6);
}

// Lines out, with a stop after each screenful when paging.
struct Pager {
    Io io;
    bool paging;
    int lines = 0;
    void line(const std::string& text) {
        put(io.out, text + "\n");
        if (paging && ++lines == kLinesPerPage) {
            put(io.out, "Press any key to continue . . .\n");
            readKey(io.in);
            lines = 0;
        }
    }
};

// The absolute DOS name of the directory a pattern lists ("C:\WORK").
std::string listedDirectory(Dos& dos, const std::string& pattern) {
    std::string dir = dirPartOf(pattern);
    std::string host, dosDir;
    // Going to the host path and back makes a relative directory absolute; if either step fails,
    // it is shown as given.
    if (dos.toHost(dir.empty() ? "." : dir, host) && dos.fromHost(host, dosDir)) return dosDir;
    return dir;
}

} // namespace

int cmdDir(Cmd& cmd, const BuiltinArgs& a, Io io) {
    Dos& dos = cmd.dos;
    bool wide = false, paging = false;
    std::string target;
    // Switches may stand alone or run on after the name ("*.TXT/W").
    for (const std::string& word : a.words) {
        size_t slash = word.find('/');
        // Without a slash the whole word is the target, and a later name replaces an earlier one.
        // "*.TXT/W/P" gives the target "*.TXT", then the switches "/W" and "/P" in turn.
        if (slash != 0) target = word.substr(0, slash);
        while (slash != std::string::npos) {
            size_t next = word.find('/', slash + 1);
            std::string sw = upper(word.substr(slash, next == std::string::npos ? next : next - slash));
            if (sw == "/W") wide = true;
            else if (sw == "/P") paging = true;
            else {
                complain(io, "Invalid switch - " + sw);
                return 1;
            }
            slash = next;
        }
    }
    std::string pattern = filesOf(dos, target);
    // A name without a dot matches any extension: "FOO" becomes "FOO.*".
    if (namePartOf(pattern).find('.') == std::string::npos) pattern += ".*";
    std::string dosDir = listedDirectory(dos, pattern);
    char drive = dosDir.size() >= 2 && dosDir[1] == ':' ? dosDir[0]
                                                        : static_cast<char>('A' + dos.currentDrive());
    Pager out{io, paging};
    out.line(std::string(" Volume in drive ") + drive + " has no label");
    out.line(" Directory of " + dosDir);
    out.line("");
    FindData f;
    uint64_t count = 0, bytes = 0;
    std::string row;
    for (int ok = dos.findFirst(pattern, kAttrDirectory, f); ok; ok = dos.findNext(f)) {
        ++count;
        bytes += f.size;
        if (!wide) {
            out.line(longLine(f));
            continue;
        }
        // count already includes this entry, so the third of a row starts at column 32. The row is
        // padded only when another name follows, which leaves no trailing blanks.
        if (!row.empty()) row = padRight(row, 16 * ((count - 1) % 5));
        row += (f.attr & kAttrDirectory) ? "[" + f.name + "]" : f.name;
        if (count % 5 == 0) {
            out.line(row);
            row.clear();
        }
    }
    // The last row when it holds fewer than five names.
    if (!row.empty()) out.line(row);
    if (count == 0) {
        complain(io, "File not found");
        return 1;
    }
    out.line(padLeft(std::to_string(count), 9) + " file(s)" + padLeft(withCommas(bytes), 15) + " bytes");
    DiskFree df;
    if (dos.freeSpace(driveOfLetter(drive), df))
        out.line(padLeft(withCommas(df.freeClusters * df.sectorsPerCluster * df.bytesPerSector), 26) +
                 " bytes free");
    return 0;
}

} // namespace vd::varcmd
