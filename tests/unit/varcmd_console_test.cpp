// Reading the console as a file (TYPE CON, COPY CON): up to Ctrl+Z or the end of input,
// with the suspend key off meanwhile; and the devices as COPY and TYPE sources.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "support/varcmd_fixture.h"
#include "support/wait_until.h"
#include "varcmd/console.h"

namespace vd::test {
namespace {

TEST(VarcmdConsole, DeviceNamesWhereverTheyStand) {
    struct Case {
        const char* name;
        const char* device;
    } cases[] = {{"CON", "CON"}, {"con", "CON"}, {"C:\\TEMP\\NUL", "NUL"}, {"nul.txt", "NUL"},
                 {"D:CON", "CON"}, {"CONFIG.SYS", ""}, {"NULL", ""}, {"A.TXT", ""}};
    for (const auto& c : cases) EXPECT_EQ(varcmd::deviceOf(c.name), c.device) << c.name;
}

TEST(VarcmdConsole, ATerminalIsReadUpToCtrlZWithTheSuspendKeyOff) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    ASSERT_NE(before.c_cc[VSUSP], _POSIX_VDISABLE);
    struct Case {
        const char* typed;
        const char* read;
    } cases[] = {
        {"line one\ntwo\x1a\nnot this\n", "line one\ntwo"},  // Ctrl+Z then Enter ends it
        {"\x1a\n", ""},
        {"last\n\x04", "last\n"},  // the end of input (Ctrl+D) ends it too
    };
    for (const auto& c : cases) {
        std::string got;
        bool suspendWasOff = false;
        std::thread typist([&] {
            // Typed once the reader has the suspend key off, or Ctrl+Z would stop the line.
            suspendWasOff = waitUntil([&] {
                termios t{};
                tcgetattr(slave, &t);
                return t.c_cc[VSUSP] == _POSIX_VDISABLE;
            });
            (void)!::write(master, c.typed, strlen(c.typed));
        });
        EXPECT_TRUE(varcmd::readConsole(slave, [&got](std::string_view piece) {
            got.append(piece);
            return true;
        }));
        typist.join();
        EXPECT_TRUE(suspendWasOff) << c.typed;
        EXPECT_EQ(got, c.read) << c.typed;
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]) << "the suspend key is back";
        tcflush(slave, TCIOFLUSH);
    }
    ::close(master);
    ::close(slave);
}

TEST(VarcmdConsole, TextTypedAheadWhileTheTerminalWasRawEndsItsLinesWithEnter) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios cooked{};
    tcgetattr(slave, &cooked);
    termios raw = cooked;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const char typed[] = "first\rsecond\x1a\r";
    (void)!::write(master, typed, sizeof typed - 1);
    // Switched back only once the terminal holds all of it, taken in raw.
    ASSERT_TRUE(waitUntil([&] {
        int queued = 0;
        return ioctl(slave, FIONREAD, &queued) == 0 && queued == static_cast<int>(sizeof typed - 1);
    }));
    tcsetattr(slave, TCSANOW, &cooked);
    std::string got;
    EXPECT_TRUE(varcmd::readConsole(slave, [&got](std::string_view piece) {
        got.append(piece);
        return true;
    }));
    EXPECT_EQ(got, "first\nsecond");
    ::close(master);
    ::close(slave);
}

TEST_F(VarcmdTest, NulAsASourceAndCopyConRefusals) {
    EXPECT_EQ(run("TYPE NUL"), 0);
    EXPECT_EQ(output, "");
    file("old.txt", "old");
    EXPECT_EQ(run("COPY NUL OLD.TXT"), 0);
    EXPECT_EQ(slurp("old.txt"), "");
    EXPECT_EQ(output, "        1 file(s) copied\n");
    // Refused before anything is read.
    file("ro.txt", "keep", fs::perms::owner_read);
    EXPECT_EQ(run("COPY CON RO.TXT"), 1);
    EXPECT_EQ(errors, "Access denied - RO.TXT\n");
    EXPECT_EQ(slurp("ro.txt"), "keep");
    fs::create_directories(host("sub"));
    EXPECT_EQ(run("COPY CON SUB"), 1);
    EXPECT_EQ(errors, "File creation error - SUB\n");
    EXPECT_EQ(run("COPY CON"), 1);
    EXPECT_EQ(errors, "File cannot be copied onto itself\n");
}

} // namespace
} // namespace vd::test
