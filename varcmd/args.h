// What a host program gets for the words of its command line: a path on a mapped drive,
// or the 8.3 name or alias of an entry of the current directory, becomes the host path
// (one argument, blanks and all); every other word is passed as typed.
#pragma once
#include <string>
#include <vector>

#include "platform/dos.h"

namespace vd::varcmd {

std::string translateArgument(Dos& dos, const std::string& word);
std::vector<std::string> translateArguments(Dos& dos, const std::vector<std::string>& words);

} // namespace vd::varcmd
