// A command line as DOS reads it: words split at blanks, "<", ">" and ">>" redirecting
// a command's standard handles, "|" joining commands into a pipe. No other character
// means anything.
#pragma once
#include <string>
#include <vector>

namespace vd::varcmd {

struct Command {
    std::vector<std::string> words;  // words[0] is the command word
    std::string tail;                // the text after the command word, as typed
    std::string text;                // the whole command as typed, redirections included
    std::string inFile;              // "<" NAME
    std::string outFile;             // ">" or ">>" NAME
    bool append = false;             // ">>"
};

struct Pipeline {
    std::vector<Command> commands;   // more than one: a pipe, each reads the one before
};

bool isBlank(char c);
std::vector<std::string> splitWords(const std::string& text);
// The text after the first n words and the blanks that follow them, as typed.
std::string textAfterWords(const std::string& text, size_t n);
// 1 and the commands (none for a blank line), or 0 for "Syntax error": a redirection
// without a name, or a pipe with an empty side.
int parseLine(const std::string& line, Pipeline& out);

} // namespace vd::varcmd
