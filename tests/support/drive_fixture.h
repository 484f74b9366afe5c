// Drive C: on a temporary directory, with the host side at hand: files put and read back
// byte for byte, DOS views made of it. A DOS view moves the host's current directory;
// it is put back when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace vd::test {

class HostDriveTest : public ::testing::Test {
protected:
    ~HostDriveTest() override {
        std::error_code ec;
        std::filesystem::current_path(savedCwd_, ec);
    }
    // A DOS view with C: on the directory, after the drives given.
    std::unique_ptr<Dos> makeDos(std::vector<DriveMapEntry> more = {}) const {
        more.push_back({'C', root, false});
        return std::make_unique<Dos>(more);
    }
    std::string path(const std::string& rel) const { return tmp.at(rel); }
    // A file of the drive, its directories made as needed.
    void put(const std::string& rel, const std::string& text = "") const { writeText(path(rel), text); }
    std::string slurp(const std::string& rel) const { return readText(path(rel)); }

private:
    std::filesystem::path savedCwd_ = std::filesystem::current_path();

protected:
    TempDir tmp{"vd-drive"};
    const std::string& root = tmp.path;
};

// The same with one DOS view of it made up front.
class DriveTest : public HostDriveTest {
protected:
    std::unique_ptr<Dos> dos = makeDos();
};

}  // namespace vd::test
