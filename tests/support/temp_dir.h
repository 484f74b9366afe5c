// A directory of a test's own: made fresh under a base directory, removed with all it
// holds when the test is done. Links inside are removed as links, never followed.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vd::test {

class TempDir {
public:
    // A directory named `stem` and six random characters under `base`. A test that
    // cannot have one cannot run: the failure (thrown into the test) names what is missing.
    explicit TempDir(const std::string& stem = "vdtest", const std::string& base = "/tmp") {
        std::string tmpl = base + "/" + stem + "-XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("no temporary directory in " + base + ": " + std::strerror(errno));
        path = tmpl;
    }
    ~TempDir() { removeTree(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Whether a temporary directory can be made under `base` (e.g. /dev/shm, another
    // file system, which a machine may lack).
    static bool possibleIn(const std::string& base) {
        std::error_code ec;
        return std::filesystem::is_directory(base, ec);
    }

    // The host path of `rel` inside.
    std::string at(const std::string& rel) const { return path + "/" + rel; }
    std::string write(const std::string& rel, const std::string& content) const {
        std::string full = at(rel);
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string mkdir(const std::string& rel) const {
        std::string full = at(rel);
        ::mkdir(full.c_str(), 0755);
        return full;
    }

    std::string path;

private:
    // Made writable and searchable first (a test may have taken the rights away), then
    // removed. Neither step follows a link.
    static void removeTree(const std::string& root) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::file_status st = it->symlink_status(ec);
            if (ec) break;
            if (fs::is_directory(st))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            else if (fs::is_regular_file(st))
                fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
            ec.clear();
        }
        fs::remove_all(root, ec);
    }
};

}  // namespace vd::test
