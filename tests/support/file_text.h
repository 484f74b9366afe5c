// A test's files as text: the whole content read, or written with its directories made.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vd::test {

// The whole content of a file, byte for byte; "" when it cannot be read.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A file with exactly `text`, the directories above it made as needed.
inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace vd::test
