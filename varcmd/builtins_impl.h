// What the built-in commands share: their arguments and the helpers for DOS paths and
// wildcards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "varcmd/cmd.h"

namespace vd::varcmd {

struct BuiltinArgs {
    std::vector<std::string> words;  // the words after the command word
    std::string tail;                // the same as typed
    bool dotted = false;             // "ECHO." : the tail is text even when empty
};

using BuiltinFn = int (*)(Cmd&, const BuiltinArgs&, Io);

int cmdExit(Cmd&, const BuiltinArgs&, Io);
int cmdChdir(Cmd&, const BuiltinArgs&, Io);
int cmdCls(Cmd&, const BuiltinArgs&, Io);
int cmdEcho(Cmd&, const BuiltinArgs&, Io);
int cmdVer(Cmd&, const BuiltinArgs&, Io);
int cmdSet(Cmd&, const BuiltinArgs&, Io);
int cmdPath(Cmd&, const BuiltinArgs&, Io);
int cmdPrompt(Cmd&, const BuiltinArgs&, Io);
int cmdDir(Cmd&, const BuiltinArgs&, Io);
int cmdType(Cmd&, const BuiltinArgs&, Io);
int cmdMkdir(Cmd&, const BuiltinArgs&, Io);
int cmdRmdir(Cmd&, const BuiltinArgs&, Io);
int cmdDel(Cmd&, const BuiltinArgs&, Io);
int cmdRename(Cmd&, const BuiltinArgs&, Io);
int cmdCopy(Cmd&, const BuiltinArgs&, Io);
int cmdRem(Cmd&, const BuiltinArgs&, Io);
int cmdPause(Cmd&, const BuiltinArgs&, Io);
int cmdGoto(Cmd&, const BuiltinArgs&, Io);
int cmdShift(Cmd&, const BuiltinArgs&, Io);
int cmdCall(Cmd&, const BuiltinArgs&, Io);
int cmdIf(Cmd&, const BuiltinArgs&, Io);

// "D:" : make drive D current.
int changeDrive(Cmd& cmd, char letter, Io io);

// The directory part of a DOS path (up to its last "\" or ":"), and the rest.
std::string dirPartOf(const std::string& path);
std::string namePartOf(const std::string& path);
bool hasWildcard(const std::string& name);
// A path that names a directory stands for every file in it: "SUB" and "SUB\" become
// "SUB\*.*", "C:" becomes "C:*.*"; anything else is returned as it is.
std::string filesOf(Dos& dos, const std::string& path);
bool isDirectory(Dos& dos, const std::string& path);
// The names a pattern matches in its directory, in directory order ("." and ".."
// left out).
std::vector<std::string> matchingNames(Dos& dos, const std::string& pattern, uint8_t attrMask);
// A name made from `name` by a wildcard pattern as REN and COPY make it: field by field
// (8.3), "?" keeps the character at its place, "*" the rest of the field.
std::string applyWildcards(const std::string& name, const std::string& pattern);
// 1,234,567
std::string withCommas(uint64_t n);
std::string padRight(const std::string& s, size_t width);
std::string padLeft(const std::string& s, size_t width);

} // namespace vd::varcmd
