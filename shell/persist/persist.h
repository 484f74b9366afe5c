// The configuration file and the desktop file, and where the system keeps them.
#pragma once
#include <cstddef>
#include <istream>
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

// Reads up to 26 values from the text; returns how many were read. Settings that cannot
// be read keep their values. Reading stops after the 26th value and never goes beyond
// kConfigReadLimit characters.
constexpr size_t kConfigReadLimit = 64 * 1024;
int parseConfiguration(std::istream& in, Settings& cfg);
int parseConfiguration(const std::string& text, Settings& cfg);
void readConfiguration(Shell& s);

void loadDesktop(Shell& s);

} // namespace vd
