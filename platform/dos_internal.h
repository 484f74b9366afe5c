// Helpers shared by the parts of the DOS stand-in.
#pragma once
#include <string>

namespace vd::dosinternal {

// A host directory without trailing slashes ("/" stays).
std::string trimRoot(std::string root);
// The user name ($USER, else the password entry).
std::string userName();
// The text of /proc/self/mounts.
std::string readMounts();
// dir + "/" + name, without doubling the slash of the root.
inline std::string join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace vd::dosinternal
