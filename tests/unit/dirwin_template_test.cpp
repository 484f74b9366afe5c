// Splitting window paths and matching 8.3 names against a window's template.
#include <gtest/gtest.h>

#include "shell/dirwin/dirwin.h"

namespace vd {
namespace {

TEST(SplitPath, Parts) {
    struct Case { const char* path; const char* drive; const char* dir; const char* base; const char* ext; } cases[] = {
        {"C:\\DOS\\*.EXE", "C:", "\\DOS\\", "*", ".EXE"},
        {"C:\\*.*", "C:", "\\", "*", ".*"},
        {"C:\\OLD.DIR\\A*", "C:", "\\OLD.DIR\\", "A*", ""},
        {"C:\\TMP\\*.BAK", "C:", "\\TMP\\", "*", ".BAK"},
        {"C:FOO.TXT", "C:", "", "FOO", ".TXT"},
        {".TXT", "", "", "", ".TXT"},
        {"README", "", "", "README", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        PathParts p = splitPath(c.path);
        EXPECT_EQ(p.drive, c.drive) << c.path;
        EXPECT_EQ(p.dir, c.dir) << c.path;
        EXPECT_EQ(p.base, c.base) << c.path;
        EXPECT_EQ(p.ext, c.ext) << c.path;
    }
}

TEST(MatchTemplate, Table) {
    struct Case { const char* path; const char* name; int result; } cases[] = {
        {"C:\\A*", "A", 1},            // a star matches nothing as well
        {"C:\\A*", "ABC", 1},
        {"C:\\A*", "ABC.TXT", 1},      // no dot in the template: any extension
        {"C:\\A*", "BA", 0},
        {"C:\\AB??", "AB", 1},         // a subject shorter than the pattern: rest must be wild
        {"C:\\AB??", "ABCD", 1},
        {"C:\\AB??", "ABCDE", 0},
        {"C:\\AB??", "AXCD", 0},
        {"C:\\AB", "AB", 1},
        {"C:\\AB", "ABC", 0},
        {"C:\\AB*C", "ABXY", 1},       // characters after a star are ignored ...
        {"C:\\AB*C", "ABX", 0},        // ... unless the subject ends at the star
        {"C:\\*.", "README", 1},       // "*." lists only names without an extension
        {"C:\\*.", "A.TXT", 0},
        {"C:\\*.*", "README", 1},      // ".*" takes every extension and none
        {"C:\\*.*", "A.TXT", 1},
        {"C:\\*.EXE", "A.EXE", 1},
        {"C:\\*.EXE", "A.EX", 0},
        {"C:\\*.EXE", "A.EXEC", 0},
        {"C:\\*.EXE", "AEXE", 0},
        {"C:\\*.?", "A", 1},
        {"C:\\*.?", "A.BC", 0},
        {"C:\\OLD.DIR\\A*", "ABC.TXT", 1},  // a dot in the directory is not the template's
        {"C:\\OLD.DIR\\A*", "B.DIR", 0},
        {"C:\\a*", "ABC", 0},          // exact bytes, no case folding
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchTemplate(c.name, c.path), c.result) << c.path << " vs " << c.name;
}

}  // namespace
}  // namespace vd
