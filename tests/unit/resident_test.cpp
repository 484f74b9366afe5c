// The resident block's object: the address text and the launcher it names, attaching
// only to a block of this user's making, and the clean-up of blocks killed launchers
// left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "launcher/resident.h"

namespace vd {
namespace {

std::string addressOf(int pid, int clash = 0) {
    return formatBlockAddress(static_cast<uint16_t>(pid >> 16 | clash << 10),
                              static_cast<uint16_t>(pid & 0xFFFF));
}

// A shared-memory object of the block naming scheme, removed with the test.
struct Object {
    std::string address;
    explicit Object(std::string a, off_t size = sizeof(ResidentBlock), uid_t owner = geteuid())
        : address(std::move(a)) {
        int fd = shm_open(blockObjectName(address).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0) << address;
        EXPECT_EQ(ftruncate(fd, size), 0);
        if (owner != geteuid()) {
            EXPECT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
        }
        close(fd);
    }
    ~Object() { shm_unlink(blockObjectName(address).c_str()); }
    bool exists() const { return access(("/dev/shm" + blockObjectName(address)).c_str(), F_OK) == 0; }
};

// A process id that no process has: a child that has ended and been waited for.
int endedPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(ResidentBlock, AddressTextNamesTheLauncher) {
    struct Case {
        std::string text;
        int pid;
    } cases[] = {
        {addressOf(12345), 12345},
        {addressOf(4194303), 4194303},     // the largest process id there can be
        {addressOf(70000, 63), 70000},     // the clash counter is not part of it
        {"0001:1a2b", 0x11A2B},            // either case of hex digits
        {"0040:0000", -1},                 // bits no launcher sets
        {"0000:0000", -1},
        {"12345678", -1},
        {"0000:00G1", -1},
        {"0000-0001", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(launcherPidOf(c.text), c.pid) << c.text;

    std::string address;
    ResidentBlock* block = createResidentBlock(address);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(launcherPidOf(address), getpid());
    detachResidentBlock(block);
    removeResidentBlock(address);
}

TEST(ResidentBlock, AttachesOnlyToABlockOfThisUser) {
    const int pid = endedPid();
    struct Case {
        const char* what;
        off_t size;
        uid_t owner;
        bool attaches;
    } cases[] = {
        {"a block", 88, geteuid(), true},
        {"empty", 0, geteuid(), false},
        {"one byte short", 87, geteuid(), false},
        {"one byte more", 89, geteuid(), false},
        {"another user's", 88, 65534, false},
    };
    for (const Case& c : cases) {
        Object obj(addressOf(pid), c.size, c.owner);
        ResidentBlock* block = attachResidentBlock(obj.address);
        EXPECT_EQ(block != nullptr, c.attaches) << c.what;
        if (block) {
            block->quit = 1;  // the whole block can be written
            block->pauseAfterRun = 1;
            detachResidentBlock(block);
        }
    }
    EXPECT_EQ(attachResidentBlock(addressOf(pid)), nullptr) << "no object of that name";
}

TEST(ResidentBlock, StaleBlocksOfThisUserAreRemoved) {
    const int dead = endedPid();
    Object stale(addressOf(dead));
    Object staleAfterClash(addressOf(dead, 5));
    Object live(addressOf(getpid(), 7));          // this process stands for a live launcher
    Object othersStale(addressOf(dead, 9), 88, 65534);
    EXPECT_GE(removeStaleBlocks(), 2);
    EXPECT_FALSE(stale.exists());
    EXPECT_FALSE(staleAfterClash.exists());
    EXPECT_TRUE(live.exists());
    EXPECT_TRUE(othersStale.exists());

    // Objects that are not of the naming scheme are left alone.
    const std::string foreign[] = {"/vardeck-notablock", "/vardeck-0040-0001", "/vardeck-0000-abcd",
                                   "/other-0000-0001"};
    for (const std::string& name : foreign) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    removeStaleBlocks();
    for (const std::string& name : foreign) {
        EXPECT_EQ(access(("/dev/shm" + name).c_str(), F_OK), 0) << name;
        shm_unlink(name.c_str());
    }
}

} // namespace
} // namespace vd
