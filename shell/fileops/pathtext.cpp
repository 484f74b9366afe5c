// Path texts of the file operations: joined, fitted into the width of a box, and told.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

namespace {
constexpr size_t kBoxLine = 71;  // the widest message a problem box holds
} // namespace

void tellPath(Shell& s, const std::string& path, const std::string& tail) {
    messageBox(s, fitPath(path, kBoxLine - tail.size()) + tail);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

std::string fitPath(const std::string& path, size_t width) {
    if (path.size() <= width) return path;
    std::string head = path.substr(0, std::min<size_t>(2, width)) + "...";
    if (head.size() >= width) return path.substr(path.size() - width);
    std::string tail = path.substr(path.size() - (width - head.size()));
    // The tail starts at a directory boundary when it holds one.
    size_t cut = tail.find('\\');
    if (cut != std::string::npos && cut + 1 < tail.size()) tail.erase(0, cut);
    return head + tail;
}

} // namespace vd
