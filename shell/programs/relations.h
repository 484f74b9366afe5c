// Relations: extensions bound to a program. Records live in Desktop::relations, in the
// order the user made them (or sorted them); the first match wins.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/core/shell.h"

namespace vd {

// Index of the first relation whose extension1 or extension2 equals `extension` exactly
// (dot included, case-sensitive), extension1 tried first, the viewer's relations only
// when no other matches; -1 when none.
int findRelation(const Shell& s, const std::string& extension);

// The system's viewer as a relation names it: a relation whose program path is empty and
// whose program is kViewerName runs the viewer that lies beside the launcher.
constexpr const char* kViewerName = "VARVIEW";

// A relation to the system's viewer: no program path, the viewer's name.
bool isViewerRelation(const Relation& r);

// The relations of a first start (no saved desktop yet): the usual text extensions, two
// to a relation, and files without an extension, to the system's viewer.
void addViewerRelations(Shell& s);

// The word that names a relation's program to the interpreter: for a relation to the
// system's viewer, the viewer's file beside the launcher (else along PATH, never in the
// current directory) by its DOS path, or its host path outside every drive; "" when that
// file is not found. Any other relation names its program as the user chose it.
std::string relationProgramWord(Shell& s, const Relation& r);
// The same for the system's program `dosName` ("VARVIEW").
std::string systemProgramWord(Shell& s, const std::string& dosName);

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
