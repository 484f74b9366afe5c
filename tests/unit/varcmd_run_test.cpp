// Running command lines: host programs with their exit codes, redirections, pipes whose
// sides run at the same time, the messages for what cannot run, and file names that
// would mean something to a host shell.
#include "support/varcmd_fixture.h"

namespace vd::test {
namespace {

class VarcmdRun : public VarcmdTest {};

TEST_F(VarcmdRun, HostProgramsGetTheirArgumentsAndGiveTheirExitCode) {
    script("show.sh", "for a in \"$@\"; do echo \"[$a]\"; done\nexit 3\n");
    EXPECT_EQ(run("show.sh one  two"), 3);
    EXPECT_EQ(output, "[one]\n[two]\n");
    EXPECT_EQ(cmd->errorLevel, 3);
    script("SIGNAL", "kill -TERM $$\n");
    EXPECT_EQ(run("SIGNAL"), 128 + 15);
}

TEST_F(VarcmdRun, RedirectionsCreateAppendAndRead) {
    EXPECT_EQ(run("ECHO first > OUT.TXT"), 0);
    EXPECT_EQ(run("ECHO second>>OUT.TXT"), 0);
    EXPECT_EQ(slurp("out.txt"), "first\nsecond\n");
    EXPECT_EQ(output, "");
    EXPECT_EQ(run("ECHO third > OUT.TXT"), 0);
    EXPECT_EQ(slurp("out.txt"), "third\n");
    file("in.txt", "b\na\n");
    EXPECT_EQ(run("sort < IN.TXT"), 0);
    EXPECT_EQ(output, "a\nb\n");
    EXPECT_EQ(run("sort < MISSING.TXT"), 1);
    EXPECT_EQ(errors, "File not found\n");
    EXPECT_EQ(run("ECHO x > NUL"), 0);
    EXPECT_FALSE(exists("nul"));
}

TEST_F(VarcmdRun, RedirectionRefusesReadOnlyFilesAndDirectories) {
    file("keep.txt", "precious\n", fs::perms::owner_read);
    EXPECT_EQ(run("ECHO x > KEEP.TXT"), 1);
    EXPECT_EQ(errors, "Access denied\n");
    EXPECT_EQ(run("ECHO x >> KEEP.TXT"), 1);
    EXPECT_EQ(slurp("keep.txt"), "precious\n");
    fs::create_directories(host("sub"));
    EXPECT_EQ(run("ECHO x > SUB"), 1);
    EXPECT_EQ(errors, "File creation error\n");
}

TEST_F(VarcmdRun, PipesJoinCommandsThatRunAtTheSameTime) {
    file("in.txt", "pear\napple\n");
    EXPECT_EQ(run("TYPE IN.TXT | sort | tr a-z A-Z > OUT.TXT"), 0);
    EXPECT_EQ(slurp("out.txt"), "APPLE\nPEAR\n");
    // The writer waits until the reader has seen its first line: only sides that run
    // at the same time get past that.
    script("writer", "echo go\ni=0\nwhile [ ! -e seen ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
                     "[ -e seen ] && echo together || echo one-after-the-other\n");
    script("reader", "read first\ntouch seen\nread second\necho \"$first $second\"\n");
    EXPECT_EQ(run("writer | reader"), 0);
    EXPECT_EQ(output, "go together\n");
    // The last side's exit code is the line's; built-ins and batch files work as sides.
    file("two.bat", "@ECHO from batch\n");
    script("pass4", "cat\nexit 4\n");
    EXPECT_EQ(run("TWO | pass4"), 4);
    EXPECT_EQ(output, "from batch\n");
}

TEST_F(VarcmdRun, WhatCannotRunIsReported) {
    file("dosprog.exe", "MZ\x90\x00");  // a DOS executable
    file("tool.com", "#!/bin/sh\necho ran\n");  // a script without execute permission
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"NOSUCH", "Bad command or file name\n"},
        {"FORMAT.COM A:", "Bad command or file name\n"},
        {"FORMAT A:", "Bad command or file name\n"},
        {"DOSPROG", "Cannot run a DOS program on this system\n"},
        {"TOOL.COM", "Cannot run a DOS program on this system\n"},
        {"README.TXT", "Bad command or file name\n"},
        {"DIR | NOSUCH", "Bad command or file name\n"},
        {"DIR >", "Syntax error\n"},
    };
    file("readme.txt", "text\n");
    for (const Case& c : cases) {
        EXPECT_NE(run(c.line), 0) << c.line;
        EXPECT_EQ(errors, c.message) << c.line;
    }
}

// Names and words that a host shell would take as commands reach the program as text
// and run nothing: the marker file the hidden commands would make never appears.
TEST_F(VarcmdRun, ShellCharactersInNamesAndWordsRunNothingElse) {
    script("show.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const char* hostile[] = {"a&touch MARKER", "b;touch MARKER", "c|touch MARKER",
                             "$(touch MARKER)", "`touch MARKER`", "d) touch MARKER (",
                             "e\\touch MARKER"};
    for (const char* name : hostile) {
        file(name, "data\n");
        std::string dosPath;
        ASSERT_TRUE(dos->fromHost(host(name), dosPath)) << name;
        std::string alias = dosPath.substr(3);
        EXPECT_EQ(run("show.sh " + alias), 0) << name;
        EXPECT_EQ(output, "[" + host(name) + "]\n") << name;
        EXPECT_EQ(run("TYPE " + alias), 0) << name;
        EXPECT_EQ(output, "data\n") << name;
    }
    EXPECT_EQ(run("show.sh x;touch MARKER $(touch MARKER) `touch MARKER` & touch MARKER"), 0);
    EXPECT_EQ(output, "[x;touch]\n[MARKER]\n[$(touch]\n[MARKER)]\n[`touch]\n[MARKER`]\n[&]\n[touch]\n[MARKER]\n");
    EXPECT_EQ(run("x;touch MARKER"), 1);
    EXPECT_EQ(run("$(touch MARKER)"), 1);
    EXPECT_EQ(run("`touch` MARKER"), 1);
    EXPECT_FALSE(exists("MARKER"));
    EXPECT_FALSE(exists("marker"));

    // Batch files with such names run their own lines only.
    file("b.bat", "@touch MARKER\n");
    file("a&b.bat", "@ECHO only a&b\n");
    file("$(touch MARKER).bat", "@ECHO only the dollar file\n");
    EXPECT_EQ(run("A&B.BAT"), 0);
    EXPECT_EQ(output, "only a&b\n");
    std::string dosPath;
    ASSERT_TRUE(dos->fromHost(host("$(touch MARKER).bat"), dosPath));
    EXPECT_EQ(run(dosPath), 0);
    EXPECT_EQ(output, "only the dollar file\n");
    EXPECT_EQ(run("ECHO hi > A&C.TXT"), 0);
    EXPECT_EQ(slurp("a&c.txt"), "hi\n");
    EXPECT_FALSE(exists("MARKER"));
}

} // namespace
} // namespace vd::test
