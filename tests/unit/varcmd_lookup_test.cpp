// Finding the file a command word names: the directory given, else the current directory
// and then PATH; .COM, .EXE, .BAT and the name as it stands in each; the host's PATH
// last. What is a host program, and which word is COMMAND.COM.
#include "support/varcmd_fixture.h"
#include "varcmd/lookup.h"

namespace vd::test {
namespace {

using varcmd::Found;
using varcmd::lookUp;

class VarcmdLookup : public VarcmdTest {
protected:
    std::string found(const std::string& word) {
        varcmd::Location loc = lookUp(*dos, word);
        return loc.kind == Found::none ? "none" : loc.hostPath.substr(root.size() + 1);
    }
};

TEST_F(VarcmdLookup, ExtensionsInTurnThenTheNameAsItStands) {
    script("tool", "true\n");
    EXPECT_EQ(found("TOOL"), "tool");
    file("tool.bat", "@ECHO\n");
    EXPECT_EQ(found("TOOL"), "tool.bat");
    file("tool.exe", "MZ");
    EXPECT_EQ(found("tool"), "tool.exe");
    script("tool.com", "true\n");
    EXPECT_EQ(found("Tool"), "tool.com");
    EXPECT_EQ(found("TOOL.BAT"), "tool.bat");  // an extension given: that file only
    EXPECT_EQ(lookUp(*dos, "TOOL.COM").kind, Found::program);
    EXPECT_EQ(lookUp(*dos, "TOOL.EXE").kind, Found::dosProgram);
    EXPECT_EQ(lookUp(*dos, "TOOL.BAT").kind, Found::batch);
}

TEST_F(VarcmdLookup, CurrentDirectoryThenPathThenTheHostPath) {
    script("bin/where.bat", "echo bin\n");  // a host program whatever its extension
    script("tools/where", "echo tools\n");
    file("tools/only.bat", "@ECHO\n");
    ::setenv("PATH", (host("tools") + ":" + host("bin") + ":/usr/bin:/bin").c_str(), 1);
    // Each directory in turn with every form of the name: the bare name in an earlier
    // directory comes before a .BAT in a later one.
    EXPECT_EQ(found("WHERE"), "tools/where");
    EXPECT_EQ(found("WHERE.BAT"), "bin/where.bat");
    EXPECT_EQ(found("ONLY"), "tools/only.bat");
    script("where.com", "echo here\n");
    EXPECT_EQ(found("WHERE"), "where.com");
    ASSERT_TRUE(dos->makeDir("SUB"));
    ASSERT_TRUE(dos->changeDir("SUB"));
    EXPECT_EQ(found("WHERE"), "tools/where");
    // With a directory: there and nowhere else.
    EXPECT_EQ(found("\\WHERE"), "where.com");
    EXPECT_EQ(found("C:\\TOOLS\\WHERE"), "tools/where");
    EXPECT_EQ(found("C:\\SUB\\ONLY"), "none");
    // The host PATH for what no drive holds (the drive here does not hold /usr/bin).
    varcmd::Location ls = lookUp(*dos, "ls");
    EXPECT_EQ(ls.kind, Found::program);
    EXPECT_TRUE(ls.hostPath == "/usr/bin/ls" || ls.hostPath == "/bin/ls") << ls.hostPath;
    EXPECT_EQ(lookUp(*dos, "SUB\\ls").kind, Found::none);
    // Relative PATH entries name no fixed place and are passed over.
    ::setenv("PATH", ".:tools", 1);
    ASSERT_TRUE(dos->changeDir("\\"));
    script("tools/rel", "true\n");
    EXPECT_EQ(found("rel"), "none");
}

TEST_F(VarcmdLookup, DirectoriesAndDataFilesAreNoCommands) {
    ::setenv("PATH", host("bin").c_str(), 1);
    fs::create_directories(host("prog.com"));
    script("bin/prog.com", "true\n");
    file("notes", "plain text\n", fs::perms::owner_all);  // executable, but no program
    EXPECT_EQ(found("PROG.COM"), "bin/prog.com");
    EXPECT_EQ(found("notes"), "none");
    EXPECT_EQ(found(""), "none");
    EXPECT_EQ(found("C:\\"), "none");
}

TEST_F(VarcmdLookup, HostProgramsAreExecutableScriptsAndElfFiles) {
    script("s.txt", "true\n");
    file("elf.doc", std::string("\x7f" "ELF\x02\x01", 6), fs::perms::owner_all);
    file("elfnox", std::string("\x7f" "ELF\x02\x01", 6), fs::perms::owner_read);
    file("text", "#not a program\n", fs::perms::owner_all);
    file("short", "#", fs::perms::owner_all);
    EXPECT_TRUE(varcmd::isHostProgram(host("s.txt")));
    EXPECT_TRUE(varcmd::isHostProgram(host("elf.doc")));
    EXPECT_FALSE(varcmd::isHostProgram(host("elfnox")));
    EXPECT_FALSE(varcmd::isHostProgram(host("text")));
    EXPECT_FALSE(varcmd::isHostProgram(host("short")));
    EXPECT_FALSE(varcmd::isHostProgram(root));
    EXPECT_TRUE(varcmd::isHostProgram("/bin/sh"));
}

TEST_F(VarcmdLookup, CommandComIsTheInterpreterWhereverItLies) {
    for (const char* w : {"COMMAND", "command.com", "C:\\DOS\\COMMAND.COM", "A:COMMAND"})
        EXPECT_TRUE(varcmd::namesInterpreter(w)) << w;
    for (const char* w : {"COMMAND.EXE", "COMMANDS", "XCOMMAND.COM", "COMMAND.COM\\X"})
        EXPECT_FALSE(varcmd::namesInterpreter(w)) << w;
}

} // namespace
} // namespace vd::test
