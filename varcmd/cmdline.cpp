/*
 * Cuts a typed line into commands in two passes: parseLine splits it at each "|", then
 * parseCommand takes the redirections out of each side and splits what is left into words.
 * Characters are read at face value, so quotes protect neither blanks nor "|". Nothing is opened
 * here; file names are only recorded in the Command. When parseLine returns 0, out may still hold
 * the sides parsed before the bad one.
 */
#include "varcmd/cmdline.h"

namespace vd::varcmd {

namespace {

bool isSpecial(char c) { return c == '<' || c == '>' || c == '|'; }

std::string trimRight(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

// One side of a pipe: redirections taken out, the rest split into words.
int parseCommand(const std::string& text, Command& c) {
    std::string rest;
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch != '<' && ch != '>') {
            rest += ch;
            ++i;
            continue;
        }
        bool append = ch == '>' && i + 1 < text.size() && text[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i]) && !isSpecial(text[i])) ++i;
        // A name ends at a blank, "<" or ">", so "dir >", "a > > b" and "<<x" all stop here.
        if (i == start) return 0;
        std::string name = text.substr(start, i - start);
        if (ch == '<') {
            c.inFile = name;
        } else {
            // The last one wins: "dir >a >>b" leaves outFile "b" with append true.
            c.outFile = name;
            c.append = append;
        }
        rest += ' ';  // a redirection between two words still parts them
    }
    c.text = trimRight(text);
    // Words and tail both come from rest, so "sort <in /r" gives the words sort and /r and the
    // tail "/r".
    c.words = splitWords(rest);
    c.tail = trimRight(textAfterWords(rest, 1));
    return 1;
}

} // namespace

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string textAfterWords(const std::string& text, size_t n) {
    size_t i = 0;
    for (size_t w = 0; w < n; ++w) {
        while (i < text.size() && isBlank(text[i])) ++i;
        while (i < text.size() && !isBlank(text[i])) ++i;
    }
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

int parseLine(const std::string& line, Pipeline& out) {
    out.commands.clear();
    std::vector<std::string> sides{""};
    for (char ch : line) {
        if (ch == '|') sides.emplace_back();
        else if (ch != '\r' && ch != '\n') sides.back() += ch;
    }
    for (const std::string& side : sides) {
        Command c;
        if (!parseCommand(side, c)) return 0;
        out.commands.push_back(std::move(c));
    }
    // Each side of a pipe needs a command word, so "dir | >x" is refused; alone, ">x" is kept with
    // no words and its outFile set.
    if (out.commands.size() > 1) {
        for (const Command& c : out.commands)
            if (c.words.empty()) return 0;
    } else if (out.commands[0].words.empty() && out.commands[0].inFile.empty() &&
               out.commands[0].outFile.empty()) {
        out.commands.clear();
    }
    return 1;
}

} // namespace vd::varcmd
