// Reading VARDECK.CFG from its file: only what the 26 numbers need, however large the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/shell_fixture.h"

#include "shell/persist/persist.h"

namespace vd::test {
namespace {

// Bytes this process has read from files so far (/proc/self/io), or -1.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

class ConfigReadTest : public ShellTest {};

TEST_F(ConfigReadTest, AHugeFileIsReadOnlyAsFarAsItsNumbers) {
    // 26 numbers, then 256 MiB of nothing (a sparse file: no disk space used).
    const std::string path = data.write("VARDECK.CFG", "2 4 6 0 23 112 112 127 30 119 14 2 32 80 78 117 0 0 0 9 1 0 22 4 1 1\n");
    ASSERT_EQ(truncate(path.c_str(), 256ll << 20), 0);
    if (bytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    makeShell();
    block->startDrive = 2;
    long long before = bytesRead();
    readConfiguration(*shell);
    long long taken = bytesRead() - before;
    EXPECT_EQ(shell->cfg.doubleClickTicks, 2);
    EXPECT_EQ(shell->cfg.blankMinutes, 9u);
    EXPECT_EQ(shell->cfg.snowCheck, 1);
    EXPECT_LT(taken, 1ll << 20) << "bytes read: " << taken;
}

TEST_F(ConfigReadTest, NumbersBeyondTheLimitAreNotRead) {
    data.write("VARDECK.CFG", std::string(kConfigReadLimit, ' ') + "9 9 9");
    makeShell();
    block->startDrive = 2;
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg, Settings{});
}

}  // namespace
}  // namespace vd::test
