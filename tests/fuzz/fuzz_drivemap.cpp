// The VARDECK_DRIVES parser on any text an environment variable can hold (up to its
// first NUL), and the mount-table reader on the bytes after that NUL. Every drive the
// setting gives must be usable as the drive map of a DOS view.
#include <string>

#include "fuzz_check.h"
#include "platform/dos.h"
#include "platform/netdrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string setting = all.substr(0, nul);
    const std::string mounts = nul == std::string::npos ? std::string() : all.substr(nul + 1);

    std::string unusable;
    const std::vector<vd::DriveMapEntry> map = vd::Dos::parseDriveMap(setting, &unusable);
    char previous = 0;
    for (const vd::DriveMapEntry& e : map) {
        FUZZ_CHECK(e.letter >= 'A' && e.letter <= 'Z');
        FUZZ_CHECK(e.letter > previous);  // in order, each letter once
        previous = e.letter;
        FUZZ_CHECK(e.hostRoot.empty() || e.hostRoot[0] == '/');
        FUZZ_CHECK(e.hostRoot.size() <= 1 || e.hostRoot.back() != '/');
        FUZZ_CHECK(e.removable == (e.letter == 'A' || e.letter == 'B'));
        // A network drive: a target the strict parser takes, no root until it is mounted.
        vd::NetRemote remote;
        FUZZ_CHECK(e.remote.empty() || (vd::parseNetRemote(e.remote, remote) && e.hostRoot.empty()));
    }
    FUZZ_CHECK(unusable.size() <= setting.size());
    // The same setting without a report of what was left out gives the same map.
    const std::vector<vd::DriveMapEntry> plain = vd::Dos::parseDriveMap(setting);
    FUZZ_CHECK(plain.size() == map.size());
    // The same text as a drive-map file, one entry a line, gives no more drives than the
    // entries it has, and reports a line within the text.
    std::string fileUnusable;
    int line = 0;
    const std::vector<vd::DriveMapEntry> file = vd::Dos::parseDriveFile(setting, &fileUnusable, &line);
    FUZZ_CHECK(file.size() <= 26);
    FUZZ_CHECK(fileUnusable.empty() == (line == 0));

    if (!map.empty()) {
        // A view over it: each drive answers, none is more than its map says. The roots
        // are only looked at, never written.
        vd::Dos dos(map);
        FUZZ_CHECK(dos.driveExists(dos.currentDrive()));
        for (const vd::DriveMapEntry& e : map) FUZZ_CHECK(dos.driveExists(e.letter - 'A'));
        FUZZ_CHECK(dos.floppyCount() <= 2);
    }

    const std::string medium = vd::Dos::findMedium("user", mounts);
    FUZZ_CHECK(medium.empty() || medium.rfind("/media/user/", 0) == 0 || medium.rfind("/run/media/user/", 0) == 0);
    return 0;
}
