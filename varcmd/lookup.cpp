/*
 * Turns a command word into a file and the way to run it. lookUp builds the candidate names and
 * directories and passes each pair to classify, which asks the DOS layer for the attributes and
 * the host path, then judges by content before extension. The first pair that can be run ends the
 * search; a file that exists but is of no runnable kind does not. Nothing is remembered between
 * lookups, so a changed file or PATH counts at once.
 */
#include "varcmd/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "varcmd/cmd.h"

namespace vd::varcmd {

namespace {

std::string extensionOf(const std::string& name) {
    // The last dot of the whole path counts, even one in a directory: "C:\A.B\FOO" gives ".B\FOO",
    // which equals none of the extensions tested.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : upper(name.substr(dot));
}

// What a DOS path names, if it is a command at all.
Location classify(Dos& dos, const std::string& dosPath) {
    Location loc;
    uint8_t attr = 0;
    if (!dos.getAttributes(dosPath, attr) || (attr & (kAttrDirectory | kAttrVolume))) return loc;
    std::string host;
    struct stat st {};
    if (!dos.toHost(dosPath, host) || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return loc;
    std::string ext = extensionOf(dosPath);
    // Tested before the extension, so a .BAT file with an execute bit and a "#!" start is
    // executed, not run line by line.
    if (isHostProgram(host)) loc.kind = Found::program;
    else if (ext == ".BAT") loc.kind = Found::batch;
    else if (ext == ".COM" || ext == ".EXE") loc.kind = Found::dosProgram;
    else return loc;
    loc.hostPath = host;
    loc.dosPath = dosPath;
    return loc;
}

std::vector<std::string> hostPathDirs() {
    std::vector<std::string> out;
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') out.push_back(dir);  // relative ones name no fixed place
        start = end + 1;
    }
    return out;
}

} // namespace

bool isHostProgram(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0111))
        return false;
    // The content must be readable: a file with an execute bit that cannot be opened for reading
    // counts as no host program.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    unsigned char head[4] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
    return n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

bool namesInterpreter(const std::string& word) {
    size_t cut = word.find_last_of("\\/:");
    std::string name = upper(cut == std::string::npos ? word : word.substr(cut + 1));
    return name == "COMMAND" || name == "COMMAND.COM";
}

Location lookUp(Dos& dos, const std::string& word) {
    size_t cut = word.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? word : word.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return {};
    std::vector<std::string> names;
    if (name.find('.') == std::string::npos) {
        for (const char* ext : {".COM", ".EXE", ".BAT"}) names.push_back(name + ext);
    }
    names.push_back(name);
    // Directories form the outer loop below, so FOO.BAT in the current directory wins over FOO.COM
    // along PATH.
    std::vector<std::string> dirs;
    if (cut != std::string::npos) {
        // The separator stays on, ready for a name to be joined: "C:FOO" gives "C:", "A\FOO" gives
        // "A\".
        dirs.push_back(word.substr(0, cut + 1));
    } else {
        dirs.emplace_back();  // the current directory
        for (const std::string& d : dos.pathDirs()) dirs.push_back(d.back() == '\\' ? d : d + "\\");
    }
    for (const std::string& dir : dirs)
        for (const std::string& n : names) {
            Location loc = classify(dos, dir + n);
            if (loc.kind != Found::none) return loc;
        }
    if (cut == std::string::npos) {
        for (const std::string& dir : hostPathDirs()) {
            // The word goes in as typed, with no extension added and no change of case.
            std::string p = dir + "/" + word;
            if (isHostProgram(p)) return {Found::program, p, ""};
        }
    }
    return {};
}

} // namespace vd::varcmd
