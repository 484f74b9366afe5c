// Finding the system's own programs: beside the running program, then along PATH,
// never in the current directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Each test runs inside the "cwd" directory of its own temporary tree, so a lookup that followed a
// relative path would really find the files planted there.
class ProgramLookup : public ::testing::Test {
protected:
    test::TempDir tmp{"vdlookup"};
    // A reference into tmp, which therefore has to be declared before it.
    const std::string& root = tmp.path;
    std::string oldCwd;

    void SetUp() override {
        // Only one level is made at a time, so "cwd" must come before "cwd/sub" and "cwd/bin".
        for (const char* d : {"beside", "p1", "p2", "cwd", "cwd/sub", "cwd/bin"}) fs::create_directory(root + "/" + d);
        char buf[PATH_MAX];
        oldCwd = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir((root + "/cwd").c_str()), 0);
    }
    void TearDown() override {
        // The working directory is shared by the whole process; it is left here, before the
        // destruction of tmp. The empty branch only uses up the result.
        if (chdir(oldCwd.c_str()) != 0) {}
    }
    // A file `name` in dir (relative to the test's root) with the given mode.
    std::string put(const std::string& dir, const std::string& name, mode_t mode = 0755) {
        std::string path = root + "/" + dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        // Sets the mode exactly, whatever the umask made of it when the file was created.
        chmod(path.c_str(), mode);
        return path;
    }
    std::string in(const std::string& dir) const { return root + "/" + dir; }
};

// The files appear from the least to the most preferred place, so each new one has to take over
// from the one before.
TEST_F(ProgramLookup, BesideFirstThenAbsolutePathEntries) {
    const std::string path = in("p1") + ":" + in("p2");
    put("p2", "varcmd");
    EXPECT_EQ(findProgramIn("varcmd", in("beside"), path), in("p2") + "/varcmd") << "PATH alone";
    put("p1", "varcmd");
    EXPECT_EQ(findProgramIn("varcmd", in("beside"), path), in("p1") + "/varcmd") << "PATH in order";
    put("beside", "varcmd");
    EXPECT_EQ(findProgramIn("varcmd", in("beside"), path), in("beside") + "/varcmd") << "beside first";
    EXPECT_EQ(findProgramIn("varcmd", "", path), in("p1") + "/varcmd") << "nothing beside";
    EXPECT_EQ(findProgramIn("varcmd", in("beside"), ""), in("beside") + "/varcmd") << "no PATH";
    EXPECT_EQ(findProgramIn("nothere", in("beside"), path), "");
}

TEST_F(ProgramLookup, NeverTheCurrentDirectory) {
    put("cwd", "varshell");
    put("cwd/sub", "varshell");
    put("cwd/bin", "varshell");
    // Empty and relative entries of PATH all name the current directory or one below.
    for (const char* path : {"", ":", "::", ".", "./", "sub", "bin", "./sub:", ":.:sub:bin:"})
        EXPECT_EQ(findProgramIn("varshell", in("beside"), path), "") << "PATH=" << path;
    EXPECT_EQ(findProgramIn("varshell", "", ".:" + in("p1")), "");
    EXPECT_EQ(findProgramIn("varshell", "sub", ""), "") << "a relative place beside";
    // The PATH entry is absolute and cwd/sub/varshell exists below it, so only the slash in the
    // name can rule it out.
    EXPECT_EQ(findProgramIn("sub/varshell", in("beside"), in("cwd")), "") << "a name with a path";
    put("p1", "varshell");
    // Relative and empty entries are stepped over and do not end the search: the absolute one at
    // the end is still reached.
    EXPECT_EQ(findProgramIn("varshell", in("beside"), ".:sub::" + in("p1")), in("p1") + "/varshell");
}

TEST_F(ProgramLookup, OnlyExecutableFiles) {
    put("beside", "varprefs", 0644);              // not executable
    fs::create_directory(in("p1") + "/varprefs");  // a directory
    put("p2", "varprefs");
    // Neither the plain file nor the directory stops the search. A directory usually has execute
    // bits too, so testing those alone would take the one in p1.
    EXPECT_EQ(findProgramIn("varprefs", in("beside"), in("p1") + ":" + in("p2")), in("p2") + "/varprefs");
}

TEST_F(ProgramLookup, BesideIsTheRunningProgramsDirectory) {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string dir = fs::path(std::string(self, static_cast<size_t>(n))).parent_path();
    // This test program's own file is found beside it, whatever PATH says.
    std::string name = fs::path(std::string(self, static_cast<size_t>(n))).filename();
    // A decoy of the same name in the only PATH entry: the result must still be the running
    // program's own file.
    put("p1", name);
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", in("p1").c_str(), 1);
    EXPECT_EQ(findSystemProgram(name), dir + "/" + name);
    setenv("PATH", ":.", 1);
    EXPECT_EQ(findSystemProgram("varshell-not-there"), "");
    setenv("PATH", saved.c_str(), 1);
}

} // namespace
} // namespace vd
