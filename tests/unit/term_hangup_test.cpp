// A terminal that hangs up ends the program that reads it, as its hang-up signal would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/machine.h"
#include "platform/terminal.h"
#include "support/wait_until.h"

namespace vd {
namespace {

// Waits for the child to end; its status, or -1 while it still runs.
int endOf(pid_t pid) {
    int status = 0;
    return test::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }) ? status : -1;
}

TEST(TerminalHangup, AReadAtTheEndOfTheTerminalEndsTheProgram) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // Not the terminal's session: the kernel sends no hang-up signal, only the read
        // can tell that the terminal is gone.
        close(master);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(slave);
        setenv("TERM", "xterm", 1);
        TerminalBackend terminal;
        if (!terminal.start()) _exit(3);
        Machine machine(terminal);
        for (;;) machine.pump(1);
    }
    close(slave);
    // Once the program has taken the terminal (its first output), hang up.
    pollfd pfd{master, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 10000), 1);
    char buf[256];
    ASSERT_GT(read(master, buf, sizeof buf), 0);
    close(master);
    int status = endOf(pid);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program runs on after its terminal hung up";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

} // namespace
} // namespace vd
