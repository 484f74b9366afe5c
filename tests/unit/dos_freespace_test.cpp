// A drive's free space from its file system's figures: bytes per sector, sectors per
// cluster and cluster counts as DOS gives them, whatever block size the file system has.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

TEST(DosFreeSpace, FiguresOfTheFileSystem) {
    test::TempDir tmp("vd-dos-free");
    const std::string& root = tmp.path;
    Dos dos({{'A', root, true}, {'C', root, false}});
    struct {
        FsFigures fig;
        uint32_t bytesPerSector, sectorsPerCluster;
    } cases[] = {
        {{512, 2847, 1423}, 512, 1},                    // a 1.44 MB floppy
        {{4096, uint64_t(1) << 30, 12345}, 512, 8},     // 4 TiB in 4 KiB blocks
        {{65536, 100, 0}, 512, 128},
        {{256, 10, 5}, 256, 1},                         // below a sector: one per cluster
    };
    std::string seen;
    for (auto& c : cases) {
        dos.setFsFiguresHook([&](const std::string& host, FsFigures& f) {
            seen = host;
            f = c.fig;
        });
        DiskFree df;
        ASSERT_EQ(dos.freeSpace(driveOfLetter('A'), df), 1);
        EXPECT_EQ(seen, root);
        EXPECT_EQ(df.bytesPerSector, c.bytesPerSector);
        EXPECT_EQ(df.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(df.totalClusters, c.fig.blocks);
        EXPECT_EQ(df.freeClusters, c.fig.available);
    }
    // The hook sees only figures statvfs gave: a failed call stays a failure.
    dos.setFaultHook([](const char* op, const std::string&) { return std::string(op) == "statvfs" ? EACCES : 0; });
    DiskFree df;
    EXPECT_EQ(dos.freeSpace(driveOfLetter('C'), df), 0);
}

} // namespace
} // namespace vd
