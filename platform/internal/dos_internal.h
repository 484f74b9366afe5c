// Helpers shared by the parts of the DOS stand-in.
#pragma once
#include <string>
#include <string_view>

namespace vd::dosinternal {

// A host directory without trailing slashes ("/" stays).
std::string trimRoot(std::string root);
// The user name ($USER, else the password entry).
std::string userName();
// The whole text of a file such as one of /proc ("" when it cannot be read).
std::string readWholeFile(const char* path);
// The text of /proc/self/mounts.
inline std::string readMounts() { return readWholeFile("/proc/self/mounts"); }
// A mount table's field with its escapes (\ooo for blanks, tabs, newlines and
// backslashes) undone.
std::string unescapeMount(const std::string& s);
// dir + "/" + name, without doubling the slash of the root.
inline std::string join(const std::string& dir, std::string_view name) {
    std::string r;
    r.reserve(dir.size() + 1 + name.size());
    r += dir;
    if (r.empty() || r.back() != '/') r += '/';
    r += name;
    return r;
}

// A name one host entry can have: not empty, not "." or "..", no slash.
inline bool plainHostName(std::string_view n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos;
}

} // namespace vd::dosinternal
