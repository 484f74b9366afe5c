// The drive map: VARDECK_DRIVES, or the default made from the mounted media, / and the
// home directory.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/internal/dos_internal.h"

namespace vd {

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMount(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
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

} // namespace

std::string dosinternal::trimRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string dosinternal::userName() {
    if (const char* u = std::getenv("USER"); u && *u) return u;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_name;
    return {};
}

std::string dosinternal::readMounts() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<DriveMapEntry> Dos::parseDriveMap(const std::string& setting, std::string* unusable) {
    std::vector<DriveMapEntry> map;
    std::stringstream ss(setting);
    std::string item;
    auto leaveOut = [&] {
        if (unusable && unusable->empty()) *unusable = item;
    };
    while (std::getline(ss, item, ';')) {
        item = trim(item);
        if (item.empty()) continue;  // ";;" and a ";" at the end separate nothing
        char letter = item[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        size_t pos = item.find_first_not_of(" \t", 1);
        if (pos != std::string::npos && item[pos] == ':') ++pos;
        if (pos != std::string::npos) pos = item.find_first_not_of(" \t", pos);
        std::string dir = pos == std::string::npos ? "" : trim(item.substr(pos + 1));
        if (letter < 'A' || letter > 'Z' || pos == std::string::npos || item[pos] != '=' ||
            (!dir.empty() && dir[0] != '/')) {
            leaveOut();
            continue;
        }
        DriveMapEntry e;
        e.letter = letter;
        e.hostRoot = dosinternal::trimRoot(dir);
        e.removable = letter == 'A' || letter == 'B';
        auto same = std::find_if(map.begin(), map.end(),
                                 [&](const DriveMapEntry& m) { return m.letter == letter; });
        if (same != map.end()) *same = e;
        else map.push_back(e);
    }
    std::sort(map.begin(), map.end(),
              [](const DriveMapEntry& a, const DriveMapEntry& b) { return a.letter < b.letter; });
    return map;
}

std::string Dos::findMedium(const std::string& user, const std::string& mounts) {
    if (user.empty()) return {};
    const std::string prefixes[] = {"/media/" + user + "/", "/run/media/" + user + "/"};
    std::stringstream ss(mounts);
    std::string line;
    while (std::getline(ss, line)) {
        std::stringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point)) continue;
        // Trailing slashes off first: "/media/USER//" is the media directory itself.
        point = dosinternal::trimRoot(unescapeMount(point));
        for (const std::string& p : prefixes)
            if (point.size() > p.size() && point.compare(0, p.size(), p) == 0) return point;
    }
    return {};
}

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

std::vector<DriveMapEntry> Dos::defaultDriveMap() {
    if (const char* setting = std::getenv("VARDECK_DRIVES"); setting && *setting) {
        std::vector<DriveMapEntry> map = parseDriveMap(setting);
        if (!map.empty()) return map;
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    else if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    return defaultDriveMapFor(dosinternal::userName(), home, dosinternal::readMounts());
}

} // namespace vd
