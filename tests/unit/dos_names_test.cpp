// Name rules, wildcard matching and packed dates of the DOS stand-in.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "platform/dos.h"
#include "platform/internal/dos_names.h"
#include "support/local_time.h"

namespace vd {
namespace {

using namespace dosnames;
using test::localSeconds;

// Checks the name and date helpers against tables of inputs and expected results. A host name goes
// through ownName, which gives an empty string when the name has no legal form of its own;
// aliasParts then supplies the pieces from which plainAlias or hashedAlias builds a legal one.
// Patterns are prepared by makePattern before matches compares them with a DOS name. The date
// tests build their expected values with dosDate and dosTime, independently of packDosTime and
// unpackDosTime.
TEST(DosNames, Legal83) {
    struct Case {
        const char* name;
        bool legal;
    } cases[] = {
        {"README.TXT", true},    {"A", true},           {"ABCDEFGH.IJK", true},
        {"MYDOCU~1.DOC", true},  {"{}$%.!#", true},     {"A-B_C@D.'`^", true},
        {"ABCDEFGHI", false},    {"A.ABCD", false},     {"readme.txt", false},
        {"A B", false},          {".TXT", false},       {"A.", false},
        {"A.B.C", false},        {".", false},          {"..", false},
        {"A+B", false},          {"A,B", false},        {"A*B", false},
        {"", false},             {"\xC3\x84" "B", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLegal83(c.name), c.legal) << c.name;
}

TEST(DosNames, OwnNameIsUpperCaseLegalForm) {
    EXPECT_EQ(ownName("readme.txt"), "README.TXT");
    EXPECT_EQ(ownName("Readme.Txt"), "README.TXT");
    EXPECT_EQ(ownName("command.com"), "COMMAND.COM");
    // These three have no legal form of their own: the first has a space and both a stem and an
    // extension that are too long, the second starts with a dot, the third has a four-letter
    // extension.
    EXPECT_EQ(ownName("My Document.docx"), "");
    EXPECT_EQ(ownName(".bashrc"), "");
    EXPECT_EQ(ownName("readme.html"), "");
}

// The stem is cut to six characters so that "~1" still fits into eight, and the extension is what
// follows the last dot, cut to three: "archive.tar.gz" becomes ARCHIV~1.GZ. Spaces and leading
// dots are dropped, other illegal characters become "_", and a stem with nothing left, as in "
// .doc", becomes a single "_".
TEST(DosNames, PlainAliases) {
    struct Case {
        const char* host;
        const char* alias;
    } cases[] = {
        {"My Document.docx", "MYDOCU~1.DOC"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {".bashrc", "BASHRC~1"},
        {"a+b=c.txt", "A_B_C~1.TXT"},
        {"\xC3\x9C" "bersicht.pdf", "_BERSI~1.PDF"},  // one "_" for a two-byte character
        {"longfilename", "LONGFI~1"},
        {"x.y z", "X~1.YZ"},
        {"   .doc", "_~1.DOC"},
        {"readme.html", "README~1.HTM"},
    };
    for (const auto& c : cases) {
        std::string a = plainAlias(aliasParts(c.host));
        EXPECT_EQ(a, c.alias) << c.host;
        EXPECT_TRUE(isLegal83(a)) << a;
    }
}

TEST(DosNames, HashedAliasesDependOnTheNameAlone) {
    // One or two characters of the stem, four of the hash, "~" and a digit make at most 2 + 4 + 2
    // = 8 characters.
    const std::regex form("^[A-Z0-9_]{1,2}[0-9A-Z]{4}~[1-9](\\.[A-Z0-9_]{1,3})?$");
    std::string a = hashedAlias(aliasParts("My Document.docx"), "My Document.docx", 0);
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(isLegal83(a)) << a;
    EXPECT_EQ(a.substr(0, 2), "MY");
    EXPECT_EQ(a.substr(a.size() - 4), ".DOC");
    EXPECT_EQ(a, hashedAlias(aliasParts("My Document.docx"), "My Document.docx", 0));
    // The last argument is the attempt: another number gives the same name another alias.
    EXPECT_NE(a, hashedAlias(aliasParts("My Document.docx"), "My Document.docx", 1));
    // Both names begin with "MY" and end in ".DOC", so the difference has to come from the
    // characters between.
    EXPECT_NE(a, hashedAlias(aliasParts("My Documents.docx"), "My Documents.docx", 0));
    // Attempts run out eventually rather than looping for ever.
    EXPECT_EQ(hashedAlias(aliasParts("x y"), "x y", 100000), "");
}

TEST(DosNames, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},   {"*.*", ".", true},          {"*.*", "..", true},
        {"*.*", "NOEXT", true},        {"*.TXT", "README.TXT", true}, {"*.TXT", "README", false},
        {"*", "README", true},         {"*", "README.TXT", false},  {"*.", "README", true},
        {"VARDECK.CFG", "VARDECK.CFG", true}, {"VARDECK.CFG", "VARDECK.CF", false},
        {"R?ADME.*", "README.TXT", true},
        {"A*B", "ACCB", true},         {"??.?", "AB.C", true},      {"??.?", "A.C", true},
        {"??.?", "ABC.C", false},      {"README.TXT", ".", false},  {"..", "..", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(makePattern(c.pattern), c.name), c.match) << c.pattern << " " << c.name;
}

// The year counts from 1980 above four bits of month and five of day: 7 March 1991 is 11 << 9 | 3
// << 5 | 7 = 5735. Nothing is checked, so the tests can also build impossible dates.
uint16_t dosDate(int y, int mo, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (mo << 5) | d); }
// Seconds are stored in units of two, so 59 and 58 both give 29.
uint16_t dosTime(int h, int mi, int s) { return static_cast<uint16_t>((h << 11) | (mi << 5) | (s / 2)); }

// Seven bits of year reach from 1980 to 1980 + 127 = 2107. Times outside that range are held at
// its first or last moment, date and time together, instead of wrapping round.
TEST(DosDates, PackedFromLocalTimeAndClamped) {
    struct Case {
        const char* what;
        int64_t seconds;
        uint16_t date, time;
    } cases[] = {
        {"plain", localSeconds(1991, 3, 7, 13, 45, 30), dosDate(1991, 3, 7), dosTime(13, 45, 30)},
        {"odd second rounds down", localSeconds(2024, 12, 31, 23, 59, 59), dosDate(2024, 12, 31),
         dosTime(23, 59, 58)},
        {"first moment", localSeconds(1980, 1, 1, 0, 0, 0), dosDate(1980, 1, 1), 0},
        {"before 1980", localSeconds(1979, 12, 31, 23, 59, 59), dosDate(1980, 1, 1), 0},
        {"epoch", 0, dosDate(1980, 1, 1), 0},
        {"negative", -86400 * 400, dosDate(1980, 1, 1), 0},
        {"last moment", localSeconds(2107, 12, 31, 23, 59, 58), dosDate(2107, 12, 31),
         dosTime(23, 59, 58)},
        {"after 2107", localSeconds(2108, 1, 1, 0, 0, 0), dosDate(2107, 12, 31), dosTime(23, 59, 58)},
        {"far future", int64_t(1) << 50, dosDate(2107, 12, 31), dosTime(23, 59, 58)},
    };
    for (const auto& c : cases) {
        uint16_t d = 0, t = 0;
        packDosTime(c.seconds, d, t);
        EXPECT_EQ(d, c.date) << c.what;
        EXPECT_EQ(t, c.time) << c.what;
    }
}

TEST(DosDates, UnpackRoundTripsAndRejectsNonsense) {
    for (auto [d, t] : {std::pair{dosDate(1991, 3, 7), dosTime(13, 45, 30)},
                        std::pair{dosDate(2000, 2, 29), dosTime(0, 0, 0)},
                        std::pair{dosDate(2107, 12, 31), dosTime(23, 59, 58)}}) {
        // The samples all have even seconds, since an odd one would come back one second lower.
        int64_t s = unpackDosTime(d, t);
        ASSERT_GE(s, 0);
        uint16_t d2 = 0, t2 = 0;
        packDosTime(s, d2, t2);
        EXPECT_EQ(d2, d);
        EXPECT_EQ(t2, t);
    }
    // Month 13, day 30 and hour 24 all fit their bit fields, so they must be checked against
    // calendar and clock. Mere normalising, as mktime does, would turn 30 February into 2 March.
    EXPECT_EQ(unpackDosTime(dosDate(1991, 13, 1), 0), -1);
    EXPECT_EQ(unpackDosTime(dosDate(1991, 2, 30), 0), -1);
    EXPECT_EQ(unpackDosTime(dosDate(1991, 1, 1), dosTime(24, 0, 0)), -1);
}

} // namespace
} // namespace vd
