// Putting the terminal back as it was: at exit, and on the ending and fatal signals,
// which then go on to do what they did before we came. Its state is global because
// signal handlers need it; everything that touches it here is async-signal-safe.
#pragma once
#include <termios.h>

#include <cstddef>
#include <string>

namespace vd::terminternal {

// The most bytes of the leave sequence restoring can write.
constexpr size_t kRestoreRoom = 512;

// Writes all of p to standard output, waiting out a full terminal (async-signal-safe).
void writeAll(const char* p, size_t n);
// What restoring writes (at most kRestoreRoom bytes of leaveSeq) and the modes it puts
// back on standard input.
void prepareRestore(const std::string& leaveSeq, const termios& saved);
// `saved` made raw: bytes as they come, eight bits, no echo, no output processing and
// no signals from the keyboard (Ctrl+C arrives as a key).
termios rawModes(const termios& saved);
// The modes standard input had before the terminal was taken.
const termios& savedModes();
// The terminal is in our modes: restoring does something only then.
void setArmed(bool on);
// A child program has the terminal: its Ctrl+C and Ctrl+\ are its own.
void setHandedOver(bool on);
// Restores now when armed, and disarms (async-signal-safe).
void restoreNow();
// The handlers of the ending and fatal signals (an ignored one stays ignored), and the
// exit hook, registered once.
void installRestoreHandlers();
void removeRestoreHandlers();

} // namespace vd::terminternal
