// Splitting a command line: words at blanks, redirections and pipes, and every other
// character left as typed.
#include <gtest/gtest.h>

#include "varcmd/cmdline.h"

namespace vd::varcmd {
namespace {

using Words = std::vector<std::string>;

// Gives single lines to parseLine() and checks the Pipeline it fills: one Command for each part
// between pipe signs, with its words, raw tail, redirection names and append flag. A false return
// means a syntax error, while a blank line succeeds with no commands. Nothing is opened or run, so
// no DOS layer is needed. textAfterWords() is tested by itself at the end.
TEST(VarcmdCmdline, WordsSplitAtBlanksOnlyAndKeepEveryOtherCharacter) {
    struct Case {
        const char* line;
        Words words;
        const char* tail;
    } cases[] = {
        {"DIR", {"DIR"}, ""},
        {"  COPY\tA.TXT   B.TXT  ", {"COPY", "A.TXT", "B.TXT"}, "A.TXT   B.TXT"},
        {"echo a&b;c $(rm x) `id` (x) *.* \"q r\"",
         {"echo", "a&b;c", "$(rm", "x)", "`id`", "(x)", "*.*", "\"q", "r\""},
         "a&b;c $(rm x) `id` (x) *.* \"q r\""},
        {"A&B.BAT %1 $HOME ~ \\ '", {"A&B.BAT", "%1", "$HOME", "~", "\\", "'"}, "%1 $HOME ~ \\ '"},
    };
    for (const Case& c : cases) {
        Pipeline p;
        ASSERT_TRUE(parseLine(c.line, p)) << c.line;
        ASSERT_EQ(p.commands.size(), 1u) << c.line;
        // Quotes do not hold words together: "q r" comes out as two words, each with its own quote
        // mark.
        EXPECT_EQ(p.commands[0].words, c.words) << c.line;
        // tail is the text after the first word, with the blanks inside it kept and those at both
        // ends removed.
        EXPECT_EQ(p.commands[0].tail, c.tail) << c.line;
        EXPECT_TRUE(p.commands[0].inFile.empty() && p.commands[0].outFile.empty()) << c.line;
    }
}

TEST(VarcmdCmdline, RedirectionsAnywhereWithOrWithoutBlanks) {
    struct Case {
        const char* line;
        Words words;
        const char* in;
        const char* out;
        bool append;
    } cases[] = {
        {"SORT < IN.TXT > OUT.TXT", {"SORT"}, "IN.TXT", "OUT.TXT", false},
        {"DIR>LIST.TXT", {"DIR"}, "", "LIST.TXT", false},
        {"ECHO one >> LOG.TXT two", {"ECHO", "one", "two"}, "", "LOG.TXT", true},
        {"ECHO a>X b", {"ECHO", "a", "b"}, "", "X", false},
        {"TYPE <A >B >C", {"TYPE"}, "A", "C", false},  // the last one counts
        {"> NEW.TXT", {}, "", "NEW.TXT", false},
    };
    for (const Case& c : cases) {
        Pipeline p;
        ASSERT_TRUE(parseLine(c.line, p)) << c.line;
        // A redirection with no words still makes a command, as in the last case.
        ASSERT_EQ(p.commands.size(), 1u) << c.line;
        const Command& cmd = p.commands[0];
        // The file name ends at the next blank, so in ECHO a>X b the b is a word again.
        EXPECT_EQ(cmd.words, c.words) << c.line;
        EXPECT_EQ(cmd.inFile, c.in) << c.line;
        EXPECT_EQ(cmd.outFile, c.out) << c.line;
        EXPECT_EQ(cmd.append, c.append) << c.line;
    }
}

TEST(VarcmdCmdline, PipesPartCommandsEachWithItsOwnRedirections) {
    Pipeline p;
    // The first pipe sign has no blanks around it and still ends the name before it.
    ASSERT_TRUE(parseLine("TYPE A.TXT|SORT /R | FIND \"x\" > OUT.TXT", p));
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].words, (Words{"TYPE", "A.TXT"}));
    EXPECT_EQ(p.commands[1].words, (Words{"SORT", "/R"}));
    EXPECT_EQ(p.commands[2].words, (Words{"FIND", "\"x\""}));
    EXPECT_EQ(p.commands[2].outFile, "OUT.TXT");
    EXPECT_TRUE(p.commands[0].outFile.empty());
}

TEST(VarcmdCmdline, SyntaxErrorsAndBlankLines) {
    // Two kinds of fault: a redirection with no name, where a pipe sign does not count as one, and
    // a pipe with an empty side.
    for (const char* bad : {"DIR >", "TYPE <", "DIR > | SORT", "| SORT", "DIR |", "DIR || SORT", "A >> "}) {
        Pipeline p;
        EXPECT_FALSE(parseLine(bad, p)) << bad;
    }
    // A carriage return counts as a blank, so an empty line from a DOS text file is no command.
    for (const char* blank : {"", "   ", "\t", "\r\n"}) {
        Pipeline p;
        ASSERT_TRUE(parseLine(blank, p));
        EXPECT_TRUE(p.commands.empty());
    }
}

TEST(VarcmdCmdline, TextAfterWords) {
    // Three words and the blanks after them are skipped; the double blanks in the rest stay, which
    // joining split words would lose.
    EXPECT_EQ(textAfterWords("IF EXIST  A.TXT  ECHO  a  b", 3), "ECHO  a  b");
    EXPECT_EQ(textAfterWords("ONE", 1), "");
    EXPECT_EQ(textAfterWords("  ONE two", 0), "ONE two");
}

} // namespace
} // namespace vd::varcmd
