// The commands of the environment: SET, PATH and PROMPT.
#include <cctype>

#include "varcmd/builtins_impl.h"

// The process environment, an array of NAME=value strings ended by a null pointer.
extern char** environ;

namespace vd::varcmd {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Empty parts are dropped, so "A;;B" gives two entries and callers may read the first character of
// each.
std::vector<std::string> splitAt(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) out.push_back(part);
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

bool hasDrive(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

} // namespace

int cmdSet(Cmd& cmd, const BuiltinArgs& a, Io io) {
    if (a.tail.empty()) {
        std::string all;
        for (char** e = environ; e && *e; ++e) all += std::string(*e) + "\n";
        put(io.out, all);
        return 0;
    }
    // The first "=" divides name and value, so a value may itself contain "=". The name is trimmed
    // and put in upper case, but the value is kept with its blanks: "foo = bar" sets FOO to "
    // bar". Text without "=" is a syntax error.
    size_t eq = a.tail.find('=');
    std::string name = eq == std::string::npos ? std::string() : upper(trim(a.tail.substr(0, eq)));
    if (name.empty()) {
        complain(io, "Syntax error");
        return 1;
    }
    cmd.dos.setEnv(name, a.tail.substr(eq + 1));
    return 0;
}

// PATH holds host directories separated by ":"; PATH shows them as DOS directories where
// a drive holds them, and takes DOS directories separated by ";".
int cmdPath(Cmd& cmd, const BuiltinArgs& a, Io io) {
    Dos& dos = cmd.dos;
    if (a.tail.empty()) {
        std::string path = dos.getEnv("PATH");
        if (path.empty()) {
            put(io.out, "No Path\n");
            return 0;
        }
        std::string shown;
        for (const std::string& dir : splitAt(path, ':')) {
            std::string dosDir;
            if (!shown.empty()) shown += ';';
            // Only absolute host directories are translated; one that no drive holds is shown in
            // its host form.
            shown += dir[0] == '/' && dos.fromHost(dir, dosDir) ? dosDir : dir;
        }
        put(io.out, "PATH=" + shown + "\n");
        return 0;
    }
    std::string hostPath;
    // A lone ";" yields no parts, so PATH ; stores an empty path, as nothing is joined.
    for (const std::string& dir : splitAt(trim(a.tail), ';')) {
        std::string host;
        if (!hostPath.empty()) hostPath += ':';
        // Entries with a drive letter become host directories. Others, such as /usr/bin, and those
        // that cannot be translated are stored as typed.
        hostPath += hasDrive(dir) && dos.toHost(dir, host) ? host : dir;
    }
    dos.setEnv("PATH", hostPath);
    return 0;
}

int cmdPrompt(Cmd& cmd, const BuiltinArgs& a, Io) {
    cmd.dos.setEnv("PROMPT", a.tail);  // none: back to the default
    return 0;
}

} // namespace vd::varcmd
