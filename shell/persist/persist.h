// The configuration file and the desktop file, and where the system keeps them.
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/settings/places.h"
#include "shell/settings/settings.h"

namespace vd {

// Make the start drive current; shows "Could not restore original drive" and returns 0
// when it cannot be.
int restoreStartDrive(Shell& s);
// Look for one of the system's files (findSystemFileIn) with the shell's DOS view and
// directories. The place and the host path.
int findSystemFile(Shell& s, const std::string& name, std::string& hostPath);

void readConfiguration(Shell& s);

// --- the desktop file -------------------------------------------------------------------
// VARDECK.DSK, saved on request, or VARDECK.TMP, which carries the desktop across a
// program run: in the data directory, and nowhere else.
enum class DesktopFile { saved, temporary };
std::string desktopFilePath(const Shell& s, DesktopFile target);
// Writes the desktop; 1 when the file was written, 0 when the user kept the old one or
// it could not be written (the old one then stays as it was).
int saveDesktop(Shell& s, DesktopFile target);
// At start-up: VARDECK.DSK on the launcher's first start, VARDECK.TMP (deleted after
// reading) after a restart.
void loadDesktop(Shell& s);

// The About box; returns the tick count at its end.
uint32_t aboutBox(Shell& s);
// Set Preferences (F6): runs varprefs, then repaints the desktop in the settings it wrote.
void setPreferences(Shell& s);
// The same with the look-up of varprefs given: its host path, "" when there is none.
void setPreferencesWith(Shell& s, const std::function<std::string()>& findVarprefs);
// After the preferences program: reads the configuration again and repaints the whole
// desktop in it. `noted` is the window that was active before the program ran; it is
// active again afterwards (under its new handle if it is a directory window).
void applyPreferences(Shell& s, WinHandle noted);

// --- host files of the data directory -------------------------------------------------------
// Replaces the file at `path` with `content`, mode 0600: written to a new file beside it
// and renamed over it only when every byte was written and the file closed without
// error. 0 on any failure, the old file untouched.
int replaceFile(const std::string& path, const std::string& content);

} // namespace vd
