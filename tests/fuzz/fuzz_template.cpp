// Template matching on any file name and any window path (a path from the desktop file
// or a typed template): the input is the file name, a line end, and the path.
#include <string>

#include "fuzz_check.h"
#include "shell/dirwin/dirwin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\n');
    const std::string name = all.substr(0, cut);
    const std::string path = cut == std::string::npos ? std::string() : all.substr(cut + 1);

    // The parts of a path are the path.
    for (const std::string* p : {&path, &name}) {
        const vd::PathParts parts = vd::splitPath(*p);
        FUZZ_CHECK(parts.drive + parts.dir + parts.base + parts.ext == *p);
        FUZZ_CHECK(parts.ext.empty() || parts.ext[0] == '.');
        FUZZ_CHECK(parts.dir.empty() || parts.dir.back() == '\\');
        FUZZ_CHECK(parts.base.find('\\') == std::string::npos && parts.ext.find('\\') == std::string::npos);
    }

    const int matched = vd::matchTemplate(name, path);
    FUZZ_CHECK(matched == 0 || matched == 1);
    FUZZ_CHECK(vd::TemplateMatcher(path).matches(name) == (matched == 1));

    // "*.*" takes every name, in any directory.
    FUZZ_CHECK(vd::matchTemplate(name, vd::splitPath(path).drive + vd::splitPath(path).dir + "*.*") == 1);
    // A name without wildcards is its own template.
    if (name.find_first_of("*?\\") == std::string::npos && !(name.size() >= 2 && name[1] == ':'))
        FUZZ_CHECK(vd::matchTemplate(name, "C:\\SUB\\" + name) == 1);
    return 0;
}
