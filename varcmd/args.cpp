/*
 * Tries each command word first as a drive path, then as a plain name in the current directory. A
 * word that resolves as neither stays as typed, so the number and order of arguments never change.
 */
#include "varcmd/args.h"

#include <cctype>

namespace vd::varcmd {

std::string translateArgument(Dos& dos, const std::string& word) {
    std::string host;
    bool drivePath = word.size() >= 2 && word[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(word[0])) &&
                     dos.driveExists(std::toupper(static_cast<unsigned char>(word[0])) - 'A');
    if (drivePath) return dos.toHost(word, host) ? host : word;
    // The dots are excluded so that they reach the program unchanged.
    bool plainName = word.find_first_of("\\/:") == std::string::npos && word != "." && word != "..";
    std::string longName;
    if (plainName && dos.longName(word, longName) && dos.toHost(word, host)) return host;
    return word;
}

std::vector<std::string> translateArguments(Dos& dos, const std::vector<std::string>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const std::string& w : words) out.push_back(translateArgument(dos, w));
    return out;
}

} // namespace vd::varcmd
