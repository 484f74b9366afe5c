// The configuration file and the desktop file, and where the system keeps them.
#pragma once
#include <string>

#include "shell/core/shell.h"

namespace vd {

// The user's data directory: $XDG_CONFIG_HOME/vardeck, default ~/.config/vardeck.
std::string defaultDataDir();
// Make the start drive current; shows "Could not restore original drive" and returns 0
// when it cannot be.
int restoreStartDrive(Shell& s);
// Look for one of the system's files: the current directory of the current drive, then
// the data directory, then PATH. 1 and the host path when found.
int findSystemFile(Shell& s, const std::string& name, std::string& hostPath);
// The same search on a DOS view and a data directory of its own (a program that is not
// the shell, looking for the shell's files).
int findSystemFileIn(Dos& dos, const std::string& dataDir, const std::string& name,
                     std::string& hostPath);

// Reads up to 26 values from the text; returns how many were read. Settings that cannot
// be read keep their values.
int parseConfiguration(const std::string& text, Settings& cfg);
void readConfiguration(Shell& s);

void loadDesktop(Shell& s);

// The About box; returns the tick count at its end.
uint32_t aboutBox(Shell& s);
// After the preferences program: reads the configuration again and repaints the whole
// desktop in it. `noted` is the window that was active before the program ran; it is
// active again afterwards (under its new handle if it is a directory window).
void applyPreferences(Shell& s, WinHandle noted);

} // namespace vd
