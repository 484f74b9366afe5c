// COPY: files a pattern matches into a directory (keeping their host names), to a name
// made by a wildcard pattern, or to one file (several sources are joined in it). Dates
// are kept; a full disk leaves no partial copy. COPY CON FILE keeps what is typed.
#include <sys/stat.h>
#include <unistd.h>

#include "varcmd/builtins_impl.h"
#include "varcmd/console.h"
#include "varcmd/redirect.h"

namespace vd::varcmd {

namespace {

enum class Target { directory, pattern, file };

struct CopyJob {
    Dos& dos;
    Io io;
    int copied = 0;
};

std::string hostOf(Dos& dos, const std::string& path) {
    std::string host;
    return dos.toHost(path, host) ? host : std::string();
}

// Both name one existing file (also through links or another spelling).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Copy one file; `hostName` keeps the source's host name in the destination directory,
// `append` adds to a destination made before.
int copyOne(CopyJob& job, const std::string& from, const std::string& to,
            const std::string* hostName, bool append) {
    Dos& dos = job.dos;
    int in = dos.open(from, Dos::kRead);
    if (in < 0) {
        complain(job.io, "File not found - " + from);
        return 0;
    }
    int out = append ? dos.open(to, Dos::kWrite) : dos.create(to, hostName);
    if (out < 0) {
        dos.close(in);
        complain(job.io, dos.lastError() == kErrAccessDenied ? "Access denied - " + to : "File creation error - " + to);
        return 0;
    }
    if (append) dos.seek(out, 0, 2);
    char buf[65536];
    long n = 0;
    bool ok = true;
    while (ok && (n = dos.read(in, buf, sizeof buf)) > 0)
        ok = dos.write(out, buf, static_cast<size_t>(n)) == n;
    uint16_t date = 0, time = 0;
    if (ok && n == 0 && !append && dos.getFileTime(in, date, time)) dos.setFileTime(out, date, time);
    dos.close(in);
    bool closed = dos.close(out);
    if (!ok || n < 0 || !closed) {
        complain(job.io, n < 0 ? "Read error - " + from : "Insufficient disk space");
        if (!append) dos.remove(to);
        return 0;
    }
    return 1;
}

// COPY CON FILE (or NUL): what is typed up to Ctrl+Z, into a file or a device. The file
// is written once the typing has ended: Ctrl+C leaves an existing one as it was.
int copyDevice(CopyJob& job, const std::string& device, const std::string& to) {
    Dos& dos = job.dos;
    const std::string toDevice = deviceOf(to);
    if (to.empty() || toDevice == device) {
        complain(job.io, "File cannot be copied onto itself");
        return 1;
    }
    if (to.back() == '\\' || to.back() == ':' || isDirectory(dos, to)) {
        complain(job.io, "File creation error - " + to);
        return 1;
    }
    uint8_t attr = 0;
    if (toDevice.empty() && dos.getAttributes(to, attr) && (attr & kAttrReadOnly)) {
        complain(job.io, "Access denied - " + to);
        return 1;
    }
    std::string text;
    if (!readDevice(device, job.io.in, [&text](std::string_view piece) {
            text.append(piece);
            return true;
        }))
        return 1;
    std::string error;
    int out = openRedirectOutput(dos, to, false, error);
    if (out < 0) {
        complain(job.io, error + " - " + to);
        return 1;
    }
    bool written = put(out, text);
    if (::close(out) != 0 || !written) {
        if (toDevice.empty()) dos.remove(to);
        complain(job.io, "Insufficient disk space");
        return 1;
    }
    put(job.io.out, "        1 file(s) copied\n");
    return 0;
}

} // namespace

int cmdCopy(Cmd& cmd, const BuiltinArgs& a, Io io) {
    Dos& dos = cmd.dos;
    std::vector<std::string> names;
    for (const std::string& w : a.words)
        if (w[0] != '/') names.push_back(w);  // /A /B /V /Y change nothing here
    if (names.empty()) {
        complain(io, "Required parameter missing");
        return 1;
    }
    CopyJob job{dos, io};
    if (std::string device = deviceOf(names[0]); !device.empty())
        return copyDevice(job, device, names.size() > 1 ? names[1] : std::string());
    std::string pattern = filesOf(dos, names[0]);
    std::string srcDir = dirPartOf(pattern);
    std::vector<std::string> sources = matchingNames(dos, pattern, 0);
    if (sources.empty()) {
        complain(io, "File not found - " + names[0]);
        put(io.out, "        0 file(s) copied\n");
        return 1;
    }
    std::string dest = names.size() > 1 ? names[1] : std::string();
    Target kind = Target::file;
    std::string destDir;
    if (dest.empty() || dest.back() == '\\' || dest.back() == ':' || isDirectory(dos, dest)) {
        kind = Target::directory;
        destDir = dest.empty() || dest.back() == '\\' || dest.back() == ':' ? dest : dest + "\\";
    } else if (hasWildcard(namePartOf(dest))) {
        kind = Target::pattern;
        destDir = dirPartOf(dest);
    }
    // The sources join in one file, which is emptied first: a destination that is one of
    // them (by identity, whatever its spelling or links) would be lost before it is read.
    // Nothing is written then.
    if (kind == Target::file) {
        const std::string destHost = hostOf(dos, dest);
        for (const std::string& name : sources)
            if (sameFile(destHost, hostOf(dos, srcDir + name))) {
                complain(io, "File cannot be copied onto itself");
                put(io.out, "        0 file(s) copied\n");
                return 1;
            }
    }
    bool listNames = hasWildcard(namePartOf(pattern)) || sources.size() > 1;
    int rc = 0;
    bool made = false;
    for (const std::string& name : sources) {
        std::string from = srcDir + name;
        std::string to;
        std::string longName;
        bool keepName = kind == Target::directory && dos.longName(from, longName);
        if (kind == Target::file) to = dest;
        else if (kind == Target::pattern) to = destDir + applyWildcards(name, namePartOf(dest));
        else to = destDir + name;
        std::string toHost = keepName ? hostOf(dos, destDir.empty() ? "." : destDir) + "/" + longName
                                      : hostOf(dos, to);
        if (listNames) put(io.out, from + "\n");
        if (sameFile(toHost, hostOf(dos, from))) {
            complain(io, "File cannot be copied onto itself");
            rc = 1;
            continue;
        }
        bool append = kind == Target::file && made;
        if (!copyOne(job, from, to, keepName ? &longName : nullptr, append)) {
            rc = 1;
            continue;
        }
        made = true;
        if (!append) ++job.copied;
    }
    put(io.out, padLeft(std::to_string(job.copied), 9) + " file(s) copied\n");
    return rc;
}

} // namespace vd::varcmd
