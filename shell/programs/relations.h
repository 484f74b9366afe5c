// Relations: extensions bound to a program. Records live in Desktop::relations, in the
// order the user made them (or sorted them); the first match wins.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/core/shell.h"

namespace vd {

// Index of the first relation whose extension1 or extension2 equals `extension` exactly
// (dot included, case-sensitive), extension1 tried first; -1 when none.
int findRelation(const Shell& s, const std::string& extension);

// "Establish Relation...": binds up to two extensions to the one program selected in the
// active directory window. 1 when the dialog ran (also when both fields were left empty
// and nothing was added), 0 when it was refused or memory ran out.
int establishRelation(Shell& s);

// "Edit Relations...": the relations sorted by program name in a pick list, then the
// picked one shown to be edited or deleted. 1 when a relation was shown, 0 when the
// pick was cancelled or failed.
int editRelations(Shell& s);

// Orders the first `count` relations of `list` by programName (byte by byte, a prefix
// first), in place.
void sortRelations(std::vector<std::unique_ptr<Relation>>& list, int count);

} // namespace vd
