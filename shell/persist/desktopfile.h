// What the desktop file's writer and reader agree on: the reader's buffer sizes. A text
// of a buffer of n characters is read back whole, line end included, up to n - 2
// characters; a longer one is cut and shifts every item after it.
#pragma once
#include <cstddef>

namespace vd {

constexpr size_t kLabelBuffer = 17;
constexpr size_t kRunFileBuffer = 42;
constexpr size_t kPathBuffer = 81;         // icon paths, program paths, window paths
constexpr size_t kExtensionBuffer = 6;
constexpr size_t kProgramNameBuffer = 14;

} // namespace vd
