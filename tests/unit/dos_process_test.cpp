// Starting programs: waiting for them, replacing the process, the terminal hand-over,
// and the working directory and environment the DOS layer gives them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Starts real programs through runProgramWait and runProgramInPlace and checks their results and
// how often the terminal changes hands. CountingBackend offers no ticks, input or mouse; it counts
// the suspend and resume calls that a launch makes through Machine, which must be one each even
// when the program cannot start. The launch functions are not given the Dos object, so its
// directory and environment have to reach the program through the process itself.
class CountingBackend : public Backend {
public:
    uint32_t ticks() override { return 0; }
    void wait(uint32_t, const Screen&, const PointerImage&, std::vector<InputEvent>&) override {}
    bool mouseAvailable() override { return false; }
    void suspend() override { ++suspended; }
    void resume() override { ++resumed; }
    int suspended = 0, resumed = 0;
};

// A normal end gives the program's own exit code, an end by signal 128 plus the signal's number
// (SIGTERM is 15, so 143), and a program that cannot be started -1.
TEST(Process, WaitReturnsTheExitCodeAndHandsTheTerminalOverOnce) {
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> argv;
        int result;
    } cases[] = {
        {"exit code", "/bin/sh", {"sh", "-c", "exit 3"}, 3},
        {"success", "/bin/sh", {"sh", "-c", "true"}, 0},
        {"ended by a signal", "/bin/sh", {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {"not there", "/nonexistent/program", {"program"}, -1},
        {"not a program", "/etc/hostname", {}, -1},
    };
    for (const auto& c : cases) {
        CountingBackend backend;
        Machine machine(backend);
        EXPECT_EQ(runProgramWait(machine, c.program, c.argv), c.result) << c.what;
        EXPECT_EQ(backend.suspended, 1) << c.what;
        EXPECT_EQ(backend.resumed, 1) << c.what;
    }
}

TEST(Process, ProgramsRunInTheCurrentDirectoryWithTheEnvironment) {
    test::TempDir tmp("vd-dos-proc");
    const std::string& root = tmp.path;
    // Dos changes the directory and environment of the whole test process, so both are put back at
    // the end for the tests that follow.
    fs::path saved = fs::current_path();
    fs::create_directories(root + "/Work Dir");
    {
        Dos dos({{'C', root, false}});
        // The alias drops the space of "Work Dir" and keeps six letters.
        ASSERT_TRUE(dos.changeDir("C:\\WORKDI~1"));
        dos.setEnv("VD_PROCESS_TEST", "from the shell");
        CountingBackend backend;
        Machine machine(backend);
        EXPECT_EQ(runProgramWait(machine, "/bin/sh", {"sh", "-c", "pwd > out.txt; echo \"$VD_PROCESS_TEST\" >> out.txt"}), 0);
    }
    std::ifstream in(root + "/Work Dir/out.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), root + "/Work Dir\nfrom the shell\n");
    fs::current_path(saved);
    unsetenv("VD_PROCESS_TEST");
}

TEST(Process, InPlaceReplacesTheProcessOrComesBackOnFailure) {
    CountingBackend backend;
    Machine machine(backend);
    // A failed start returns to the caller, which needs its terminal back, hence the resume.
    EXPECT_EQ(runProgramInPlace(machine, "/nonexistent/program", {"program"}), -1);
    EXPECT_EQ(backend.suspended, 1);
    EXPECT_EQ(backend.resumed, 1);
    // Success never returns, so it is tried in a child: status 7 can only come from the shell that
    // replaced it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CountingBackend childBackend;
        Machine child(childBackend);
        runProgramInPlace(child, "/bin/sh", {"sh", "-c", "exit 7"});
        _exit(99);  // only when the exec failed
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace
} // namespace vd
