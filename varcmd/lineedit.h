// Reading what the user types. On a terminal a line can be edited: Left, Right, Home,
// End, Backspace, Del, Esc (clears the line), Up and Down through the earlier lines, F3
// (the rest of the last line); Ctrl+C gives up the line. Anywhere else lines are read
// as they come.
#pragma once
#include <string>
#include <vector>

namespace vd::varcmd {

struct LineHistory {
    std::vector<std::string> lines;  // oldest first
    size_t limit = 100;
    void add(const std::string& line);
};

// 1 and the line (without its end), or 0 at the end of the input.
int readLine(int in, int out, LineHistory& history, std::string& line);
// A line as it comes, also from a terminal in its normal mode.
int readPlainLine(int in, std::string& line);
// Wait for one key (a terminal needs no Enter): 0 at the end of the input or Ctrl+C.
int readKey(int in);

} // namespace vd::varcmd
