// The devices a command can read as a file: CON (the terminal, up to Ctrl+Z) and NUL
// (nothing).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vd::varcmd {

// The device a name stands for wherever it is ("NUL", "C:\TEMP\NUL", "NUL.TXT"): "NUL",
// "CON", or "" for a file.
std::string deviceOf(const std::string& name);

// Reads `fd` until a Ctrl+Z or the end of the input, handing each piece read to `take`
// (false from it stops the read). On a terminal Ctrl+Z is a character meanwhile, not the
// suspend key, and a line ends at Enter as usual. False when Ctrl+C or a failed read
// ended it.
bool readConsole(int fd, const std::function<bool(std::string_view)>& take);

// Reads device `device` ("CON" or "NUL") the same way. CON is the terminal, or the
// command's standard input `in` where the process has none.
bool readDevice(const std::string& device, int in, const std::function<bool(std::string_view)>& take);

} // namespace vd::varcmd
