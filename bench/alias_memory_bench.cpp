// Memory of the DOS name tables while one directory churns: eight rounds of 20,000 new
// long names (every one an alias), the previous round's names removed, the directory
// listed again as a window showing it would be (the window keeps the names it shows
// until it reads again). Prints the resident memory and the tables' records and pool
// after each round. Goal: the tables hold what exists plus what the window shows, so the
// memory after round 8 is within 1 MB of that after round 2.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

// Resident memory of this process in kB (VmRSS), or -1.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::string nameOf(const std::string& dir, int i) {
    return dir + "/Project status report " + std::to_string(i) + " final.docx";
}

// What a window keeps: the names and the listing's hold on them.
struct Window {
    std::vector<std::string> names;
    std::shared_ptr<vd::DirListing> listing;
};

void readWindow(vd::Dos& dos, Window& w) {
    w.names.clear();
    w.listing.reset();  // a window gives up the names it showed before it reads again
    vd::FindData f;
    for (int ok = dos.findFirst("C:\\CHURN\\*.*", 0x16, f); ok; ok = dos.findNext(f))
        w.names.push_back(f.name);
    w.listing = std::move(f.listing);
}

} // namespace

int main(int argc, char** argv) {
    const int perRound = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = 8;
    char t[] = "/tmp/vd-alias-bench-XXXXXX";
    if (!mkdtemp(t)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string root = t, dir = root + "/churn";
    std::filesystem::create_directory(dir);
    vd::Dos dos({{'C', root, false}});
    Window window;
    std::printf("Name tables while one directory gets %d new names a round\n", perRound);
    long second = 0, last = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < perRound; ++k) {
            int fd = ::open(nameOf(dir, round * perRound + k).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
            if (round > 0) ::unlink(nameOf(dir, (round - 1) * perRound + k).c_str());
        }
        readWindow(dos, window);
        vd::Dos::NameTableSize n = dos.nameTableSize();
        long rss = residentKb();
        if (round == 1) second = rss;
        last = rss;
        std::printf("  round %d: %zu names shown, resident %6.1f MB, %zu records, pool %6.1f KiB\n",
                    round + 1, window.names.size() - 2, static_cast<double>(rss) / 1024.0, n.records,
                    static_cast<double>(n.poolBytes) / 1024.0);
    }
    std::printf("  growth from round 2 to round %d: %.1f MB (goal <= 1.0)\n", rounds,
                static_cast<double>(last - second) / 1024.0);
    std::filesystem::remove_all(root);
    return 0;
}
