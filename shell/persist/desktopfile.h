// What the desktop file's writer and reader agree on: the reader's buffer sizes. A text
// of a buffer of n characters is read back whole, line end included, up to n - 2
// characters; a longer one is cut and shifts every item after it.
#pragma once
#include <cstddef>

namespace vd {

// A desktop saved on a screen other than 80x25 ends, after its last item, with a note of
// the screen's size: "SCREEN 132x43" on a line of its own. A reader takes positions up to
// that size (a file without the note was saved at 80x25) and moves inside its own
// screen what does not fit there.
inline constexpr const char* kScreenNote = "\nSCREEN ";
// The largest screen side a note may give.
constexpr int kLargestScreenSide = 4096;

constexpr size_t kLabelBuffer = 17;
constexpr size_t kRunFileBuffer = 42;
constexpr size_t kPathBuffer = 81;         // icon paths, program paths, window paths
constexpr size_t kExtensionBuffer = 6;
constexpr size_t kProgramNameBuffer = 14;

// A window's multiColumn number also carries the long-name view: 0 and 1 as always
// (the 8.3 view), 2 and 3 for the long-name view with multiColumn 0 and 1. A reader that
// knows only 0 and 1 takes 2 and 3 as multiple columns in the 8.3 view.
constexpr int kLongNamesSingle = 2;
constexpr int kLongNamesMulti = 3;

struct DirWindow;
// The multiColumn number a window is saved with.
int savedColumns(const DirWindow& w);

} // namespace vd
