// Drive C: on a temporary directory that holds an empty DST, for copies through the DOS
// stand-in; files put and read back byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd::test {

class DosDriveTest : public DriveTest {
protected:
    void SetUp() override { std::filesystem::create_directories(root + "/dst"); }
    // A whole copy, as the shell makes it: 1 copied, else 0 with the failing side in
    // `fault`.
    int copy(const std::string& from, const std::string& to, CopyFault& fault, bool keepName = false,
             size_t chunk = 65400) {
        fault = CopyFault::none;
        int in = dos->openSource(from);
        if (in < 0) return 0;
        int out = dos->createCopy(to, in, keepName);
        if (out < 0) {
            dos->close(in);
            return 0;
        }
        std::vector<char> buf(chunk);
        long n;
        while ((n = dos->copyData(in, out, buf.data(), buf.size(), fault)) > 0) {}
        int ok = n == 0 && dos->commitCopy(out);
        if (n < 0) dos->close(out);
        dos->close(in);
        return ok;
    }
};

} // namespace vd::test
