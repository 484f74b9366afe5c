// The file commands: TYPE, MD, RD, DEL and REN, through the DOS layer and with DOS
// wildcards. TYPE also reads the devices CON and NUL.
#include <unistd.h>

#include "varcmd/builtins_impl.h"
#include "varcmd/console.h"
#include "varcmd/lineedit.h"

namespace vd::varcmd {

namespace {

// True means the message has already been written, and the caller just returns 1.
bool missing(const BuiltinArgs& a, Io io) {
    if (!a.words.empty()) return false;
    complain(io, "Required parameter missing");
    return true;
}

// Recognises the patterns that take in a whole directory, for which DEL asks first.
bool allFiles(const std::string& name) {
    std::string n = upper(name);
    return n == "*.*" || n == "*" || n == "????????.???";
}

} // namespace

int cmdType(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (missing(a, io)) return 1;
    Dos& dos = cmd.dos;
    int rc = 0;
    for (const std::string& name : a.words) {
        if (std::string device = deviceOf(name); !device.empty()) {
            // The reader hands over its text piece by piece, and each piece is written at once. If
            // it reports failure, TYPE ends here and skips the remaining names, whereas a file
            // that cannot be opened sets rc and the loop goes on.
            if (!readDevice(device, io.in, [&io](std::string_view text) {
                    put(io.out, std::string(text));
                    return true;
                }))
                return 1;
            continue;
        }
        int h = dos.open(name, Dos::kRead);
        if (h < 0) {
            complain(io, (dos.lastError() == kErrAccessDenied ? "Access denied - " : "File not found - ") + name);
            rc = 1;
            continue;
        }
        char buf[65536];
        long n;
        while ((n = dos.read(h, buf, sizeof buf)) > 0) put(io.out, std::string(buf, static_cast<size_t>(n)));
        dos.close(h);
    }
    return rc;
}

int cmdMkdir(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (missing(a, io)) return 1;
    if (cmd.dos.makeDir(a.words[0])) return 0;
    complain(io, "Unable to create directory");
    return 1;
}

int cmdRmdir(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (missing(a, io)) return 1;
    if (cmd.dos.removeDir(a.words[0])) return 0;
    complain(io, "Invalid path, not directory,\nor directory not empty");
    return 1;
}

int cmdDel(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (missing(a, io)) return 1;
    Dos& dos = cmd.dos;
    // Naming a directory means its files: DEL SUB becomes SUB\*.* and therefore reaches the
    // question below.
    std::string pattern = filesOf(dos, a.words[0]);
    std::string dir = dirPartOf(pattern);
    if (allFiles(namePartOf(pattern))) {
        put(io.out, "All files in directory will be deleted!\nAre you sure (Y/N)?");
        std::string answer;
        int got = readPlainLine(io.in, answer);
        // Input from a file or pipe is not echoed by a terminal, and at end of input no newline
        // was typed, so the answer and a line end are written here.
        if (!got || !isatty(io.in)) put(io.out, answer + "\n");
        size_t at = answer.find_first_not_of(" \t");
        // Only an answer whose first nonblank character is Y goes on; an empty one counts as no.
        // Declining is not an error and returns 0.
        if (at == std::string::npos || (answer[at] != 'Y' && answer[at] != 'y')) return 0;
    }
    // The names are gathered before the first removal, so deleting does not disturb a search in
    // progress.
    std::vector<std::string> names = matchingNames(dos, pattern, 0);
    if (names.empty()) {
        complain(io, "File not found");
        return 1;
    }
    int rc = 0;
    for (const std::string& name : names) {
        // Matched names carry no directory, so it is put back in front. One failure does not stop
        // the rest but makes the result 1.
        if (dos.remove(dir + name)) continue;
        complain(io, (dos.lastError() == kErrAccessDenied ? "Access denied - " : "File not found - ") + name);
        rc = 1;
    }
    return rc;
}

int cmdRename(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (a.words.size() < 2) {
        complain(io, "Required parameter missing");
        return 1;
    }
    const std::string& from = a.words[0];
    const std::string& to = a.words[1];
    // The new name may not contain a path, because each file stays in the directory it is in.
    if (to.find_first_of("\\/:") != std::string::npos) {
        complain(io, "Invalid parameter");
        return 1;
    }
    Dos& dos = cmd.dos;
    std::string dir = dirPartOf(from);
    // A single name may also be a directory, so directories are included in its search; a wildcard
    // pattern searches without that attribute.
    std::vector<std::string> names = matchingNames(dos, from, hasWildcard(from) ? 0 : kAttrDirectory);
    int rc = names.empty() ? 1 : 0;
    for (const std::string& name : names)
        if (!dos.rename(dir + name, dir + applyWildcards(name, to))) rc = 1;
    if (rc) complain(io, "Duplicate file name or file not found");
    return rc;
}

} // namespace vd::varcmd
