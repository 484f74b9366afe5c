// Starting children with chosen standard handles: programs and forked bodies, a failed
// start, exit codes and signals, handles given in any order, and descriptors a child
// must not keep.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/spawn.h"

namespace vd {
namespace {

std::string drain(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST(Spawn, ProgramsGetTheirHandlesAndGiveTheirExitCode) {
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_t pid = startProgram("/bin/sh", {"sh", "-c", "tr a-z A-Z; echo oops >&2; exit 5"},
                             StdHandles{in[0], out[1], out[1]});
    ASSERT_GT(pid, 0);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_EQ(::write(in[1], "hello\n", 6), 6);
    ::close(in[1]);
    EXPECT_EQ(drain(out[0]), "HELLO\noops\n");
    ::close(out[0]);
    EXPECT_EQ(waitChild(pid), 5);
}

TEST(Spawn, AFailedStartReportsTheExecError) {
    errno = 0;
    EXPECT_EQ(startProgram("/nonexistent/program", {"program"}, StdHandles{}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(startProgram("/etc/hostname", {}, StdHandles{}), -1);
    EXPECT_TRUE(errno == EACCES || errno == ENOEXEC) << errno;
    EXPECT_EQ(waitChild(getpid()), -1);
}

TEST(Spawn, ChildrenStartWithDefaultSignalsAndSignalsGiveTheirCode) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &old);
    pid_t pid = startProgram("/bin/sh", {"sh", "-c", "kill -TERM $$; exit 0"}, StdHandles{});
    sigaction(SIGTERM, &old, nullptr);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitChild(pid), 128 + SIGTERM);
}

TEST(Spawn, HandlesInAnyOrderAndDescriptorsClosedInTheChild) {
    // The child's output is the parent's standard input descriptor number and the other
    // way round: neither may be overwritten before it is used.
    int a[2], b[2];
    ASSERT_EQ(pipe2(a, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(b, O_CLOEXEC), 0);
    pid_t pid = startChild([&] {
        // Inside: the handles are 0, 1, 2; the write side of `a` was closed on request,
        // so reading a[0] ends at once.
        char c;
        ssize_t n = ::read(a[0], &c, 1);
        (void)!::write(1, n == 0 ? "closed\n" : "open\n", n == 0 ? 7 : 5);
        return 9;
    }, StdHandles{0, b[1], 2}, {a[1]});
    ASSERT_GT(pid, 0);
    ::close(a[1]);
    ::close(b[1]);
    EXPECT_EQ(drain(b[0]), "closed\n");
    EXPECT_EQ(waitChild(pid), 9);
    ::close(a[0]);
    ::close(b[0]);

    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    pid = startChild([] {
        // stdin now holds what was stdout's descriptor, and the other way round.
        return takeStdHandles(StdHandles{1, 0, 2}) && ::write(0, "swapped\n", 8) == 8 ? 0 : 1;
    }, StdHandles{0, p[1], 2});
    ::close(p[1]);
    EXPECT_EQ(drain(p[0]), "swapped\n");
    EXPECT_EQ(waitChild(pid), 0);
    ::close(p[0]);
}

} // namespace
} // namespace vd
