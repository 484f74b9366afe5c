// A shell whose launcher has gone ends from its main loop, giving the terminal back.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "support/shell_fixture.h"

namespace vd::test {
namespace {

class OrphanTest : public ShellTest {};

TEST_F(OrphanTest, MainLoopEndsOnceTheLauncherIsGone) {
    start();
    int ready[2], alive[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(alive), 0);
    // A stand-in launcher starts the shell, waits until its main loop runs and ends
    // without a word. The shell holds `alive` open until it ends.
    pid_t launcher = fork();
    if (launcher == 0) {
        const pid_t self = getpid();
        if (fork() == 0) {
            close(alive[0]);
            close(ready[0]);
            hb.starvationLimit = UINT_MAX;
            shell->launcherPid = self;
            for (int i = 0; i < 10; ++i) mainLoopPass(*shell);
            close(ready[1]);
            mainLoop(*shell);
        }
        close(ready[1]);
        char c;
        while (read(ready[0], &c, 1) > 0) {}
        _exit(0);
    }
    close(ready[0]);
    close(ready[1]);
    close(alive[1]);
    int status = 0;
    waitpid(launcher, &status, 0);
    pollfd pfd{alive[0], POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 10000), 1) << "the shell still runs without its launcher";
    char c;
    EXPECT_EQ(read(alive[0], &c, 1), 0);
    close(alive[0]);
}

} // namespace
} // namespace vd::test
