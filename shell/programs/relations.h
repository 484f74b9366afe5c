// Relations: extensions bound to a program. Records live in Desktop::relations, in the
// order the user made them (or sorted them); the first match wins.
#pragma once
#include <string>

#include "shell/core/shell.h"

namespace vd {

// Index of the first relation whose extension1 or extension2 equals `extension` exactly
// (dot included, case-sensitive), extension1 tried first; -1 when none.
int findRelation(const Shell& s, const std::string& extension);

} // namespace vd
