// The DOS stand-in: environment variables and the search for programs along PATH.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/internal/dos_impl.h"

namespace vd {

using namespace dosinternal;

// An unset variable and an empty one both give an empty string.
std::string Dos::getEnv(const std::string& name) const {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

void Dos::setEnv(const std::string& name, const std::string& value) {
    // setenv refuses such names; here the call simply does nothing.
    if (name.empty() || name.find('=') != std::string::npos) return;
    if (value.empty()) ::unsetenv(name.c_str());  // as "SET NAME=" removes it
    else ::setenv(name.c_str(), value.c_str(), 1);
}

// The order of PATH is kept. A directory that fromHost cannot express as a DOS path is dropped, so
// the result may be shorter than PATH.
std::vector<std::string> Dos::pathDirs() {
    std::vector<std::string> out;
    for (const std::string& dir : splitAny(getEnv("PATH"), ":")) {
        if (dir[0] != '/') continue;  // relative entries name no fixed directory
        std::string dosPath;
        if (fromHost(dir, dosPath)) out.push_back(dosPath);
    }
    return out;
}

int Dos::searchPath(const std::string& name, std::string& found) {
    std::vector<std::string> candidates;
    if (name.find_first_of("\\/:") != std::string::npos) {
        candidates.push_back(name);
    } else {
        // The name is tried exactly as given; no extension is added.
        candidates.push_back(name);  // the current directory of the current drive
        for (const std::string& dir : pathDirs())
            candidates.push_back(dir.back() == '\\' ? dir + name : dir + "\\" + name);
    }
    for (const std::string& c : candidates) {
        int hit = impl_->run([&] {
            Impl::Entry e;
            // A miss only moves on to the next candidate. Whatever error it set is replaced by the
            // final kErrFileNotFound.
            if (!impl_->resolve(c, e, true) || e.root()) return 0;
            struct stat st {};
            std::string p = e.hostPath();
            // A directory of the same name is passed over, so a program later in PATH is still
            // found.
            if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return impl_->fail(kErrFileNotFound);
            found = e.dosPath();
            return 1;
        });
        if (hit) return 1;
    }
    return impl_->fail(kErrFileNotFound);
}

} // namespace vd
