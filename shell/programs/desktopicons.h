// Desktop icons: one-row labels on the desktop standing for a file.
#pragma once

namespace vd {

struct Shell;

// Removes the desktop icon registered in WindowList entry `entry`.
int removeDesktopIcon(Shell& s, int entry);
// Closes the active kit window n times.
int closeWindows(Shell& s, int n);

} // namespace vd
