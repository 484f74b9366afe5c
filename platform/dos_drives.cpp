// The drive map: VARDECK_DRIVES, the drive-map file, or the default made from the
// mounted media, / and the home directory; network drives mounted on first use.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/datadir.h"
#include "platform/dos.h"
#include "platform/internal/dos_impl.h"
#include "platform/netdrive.h"
#include "platform/trust.h"

namespace vd {

namespace {

// Leading blanks are spaces and tabs; at the end CR and LF go as well, so "C=/srv" read from a
// file with CRLF line ends loses its CR.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// One entry "X=target" (trimmed); false when it is no usable one.
bool parseEntry(const std::string& item, DriveMapEntry& e) {
    // The item must not be empty; MapBuilder::add returns before calling when it is.
    char letter = item[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Blanks may stand around the optional colon. In "c : = /srv/" the letter becomes C, the colon
    // is found at 2, the "=" at 4, and the root ends up as "/srv". "AB=/x" is refused, because a B
    // stands where the "=" is due.
    size_t pos = item.find_first_not_of(" \t", 1);
    if (pos != std::string::npos && item[pos] == ':') ++pos;
    if (pos != std::string::npos) pos = item.find_first_not_of(" \t", pos);
    if (letter < 'A' || letter > 'Z' || pos == std::string::npos || item[pos] != '=') return false;
    const std::string target = trim(item.substr(pos + 1));
    e = DriveMapEntry{};
    e.letter = letter;
    e.removable = letter == 'A' || letter == 'B';
    // Asked before the slash test below, which would refuse a remote not starting with "/". For a
    // remote, hostRoot is left alone here; netReady fills it on mounting.
    if (looksLikeNetRemote(target)) {
        NetRemote r;
        if (!parseNetRemote(target, r)) return false;
        e.remote = target;
        return true;
    }
    // An empty target is accepted and gives a drive with an empty hostRoot; a relative path is
    // refused, as it would depend on the working directory.
    if (!target.empty() && target[0] != '/') return false;
    e.hostRoot = dosinternal::trimRoot(target);
    return true;
}

// The entries of a map in order of their letters, a later one for a letter in place of
// an earlier one; the first unusable item in *unusable.
class MapBuilder {
public:
    explicit MapBuilder(std::string* unusable) : unusable_(unusable) {}
    // False when the item is no usable entry.
    bool add(const std::string& raw) {
        const std::string item = trim(raw);
        if (item.empty()) return true;
        DriveMapEntry e;
        if (!parseEntry(item, e)) {
            // Written only while the string is still empty, so the first bad item survives later
            // ones. The caller has to pass an empty string, or null when it does not care.
            if (unusable_ && unusable_->empty()) *unusable_ = item;
            return false;
        }
        // Replacing in place keeps each letter in the map once.
        auto same = std::find_if(map_.begin(), map_.end(), [&](const DriveMapEntry& m) { return m.letter == e.letter; });
        if (same != map_.end()) *same = e;
        else map_.push_back(e);
        return true;
    }
    std::vector<DriveMapEntry> take() {
        // std::sort does not keep the order of equal elements, which does no harm here since no
        // two entries share a letter.
        std::sort(map_.begin(), map_.end(),
                  [](const DriveMapEntry& a, const DriveMapEntry& b) { return a.letter < b.letter; });
        // The map is moved out, so the builder is finished after this call.
        return std::move(map_);
    }

private:
    std::string* unusable_;
    std::vector<DriveMapEntry> map_;
};

} // namespace

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string dosinternal::unescapeMount(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits one byte (\377 is 255). For "\040" the
        // sum is 0*64 + 4*8 + 0 = 32, a blank. A backslash without three such digits after it is
        // copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
            s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            r += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The last character is never removed, so "/home//" becomes "/home" while "//" becomes "/", and an
// empty string stays empty.
std::string dosinternal::trimRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// An empty USER counts as unset. When the password database has no entry either, the result is
// empty, and findMedium then finds nothing.
std::string dosinternal::userName() {
    if (const char* u = std::getenv("USER"); u && *u) return u;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_name;
    return {};
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string dosinternal::readWholeFile(const char* path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<DriveMapEntry> Dos::parseDriveMap(const std::string& setting, std::string* unusable) {
    MapBuilder map(unusable);
    std::stringstream ss(setting);
    std::string item;
    while (std::getline(ss, item, ';')) map.add(item);  // ";;" and a ";" at the end separate nothing
    return map.take();
}

// The line number counts from 1 and includes blank and comment lines. *line is written only when a
// line is unusable, so the caller must set it beforehand to tell the two cases apart.
std::vector<DriveMapEntry> Dos::parseDriveFile(const std::string& text, std::string* unusable, int* line) {
    MapBuilder map(unusable);
    std::stringstream ss(text);
    std::string item;
    int number = 0;
    bool failed = false;
    while (std::getline(ss, item)) {
        ++number;
        // The order of the tests matters: map.add runs before failed is looked at, so good lines
        // after a bad one still enter the map, and only the first bad line is reported.
        if (trim(item).starts_with('#') || map.add(item) || failed) continue;
        failed = true;
        if (line) *line = number;
    }
    return map.take();
}

std::string Dos::driveFilePath() { return defaultDataDir() + "/drives"; }

std::string Dos::findMedium(const std::string& user, const std::string& mounts) {
    if (user.empty()) return {};
    const std::string prefixes[] = {"/media/" + user + "/", "/run/media/" + user + "/"};
    std::stringstream ss(mounts);
    std::string line;
    while (std::getline(ss, line)) {
        std::stringstream fields(line);
        std::string device, point;
        // The fields are split while still escaped; unescaping first would cut a mount point with
        // a blank in its name in two.
        if (!(fields >> device >> point)) continue;
        // Trailing slashes off first: "/media/USER//" is the media directory itself.
        point = dosinternal::trimRoot(dosinternal::unescapeMount(point));
        for (const std::string& p : prefixes)
            if (point.size() > p.size() && point.compare(0, p.size(), p) == 0) return point;
    }
    return {};
}

// Drive A is listed even when no medium is mounted, with an empty hostRoot. D is left out when the
// home directory is empty, relative or "/", the last being what C already shows.
std::vector<DriveMapEntry> Dos::defaultDriveMapFor(const std::string& user,
                                                   const std::string& home,
                                                   const std::string& mounts) {
    std::vector<DriveMapEntry> map;
    DriveMapEntry a;
    a.letter = 'A';
    a.hostRoot = findMedium(user, mounts);
    a.removable = true;
    a.followsMedia = true;
    map.push_back(a);
    DriveMapEntry c;
    c.letter = 'C';
    c.hostRoot = "/";
    map.push_back(c);
    std::string h = dosinternal::trimRoot(home);
    if (!h.empty() && h[0] == '/' && h != "/") {
        DriveMapEntry d;
        d.letter = 'D';
        d.hostRoot = h;
        map.push_back(d);
    }
    return map;
}

// The sources are tried in turn, and one without a single usable entry falls through to the next.
// One usable entry is enough to replace the defaults entirely: nothing is merged.
std::vector<DriveMapEntry> Dos::defaultDriveMap() {
    if (const char* setting = std::getenv("VARDECK_DRIVES"); setting && *setting) {
        std::vector<DriveMapEntry> map = parseDriveMap(setting);
        if (!map.empty()) return map;
    }
    std::string text;
    if (readTrustedFile(driveFilePath(), kDriveFileLimit, text) == Trust::Trusted) {
        std::vector<DriveMapEntry> map = parseDriveFile(text);
        if (!map.empty()) return map;
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    else if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    return defaultDriveMapFor(dosinternal::userName(), home, dosinternal::readMounts());
}

const std::string& Dos::notReadyReason() const { return impl_->notReadyReason; }

bool Dos::Impl::netReady(DriveMapEntry& e) {
    if (!e.hostRoot.empty()) {
        // Still mounted: the root is on another device than the session directory.
        struct stat root {}, session {};
        // An unmounted root is a plain directory on the session's own device, so equal device
        // numbers mean that the mount has gone. A failed stat on either path also leads to a new
        // mount.
        if (::stat(e.hostRoot.c_str(), &root) == 0 && ::stat(mountSession.c_str(), &session) == 0 &&
            root.st_dev != session.st_dev)
            return true;
    }
    if (mountSession.empty()) mountSession = vd::mountSession(&ownSession);
    // hostRoot is overwritten even on failure. It is then empty, so the next call skips the check
    // above and tries to mount again.
    e.hostRoot = mountNetDrive(mountSession, e.letter, e.remote, notReadyReason);
    if (e.hostRoot.empty()) return false;
    notReadyReason.clear();
    mounted = true;
    return true;
}

} // namespace vd
