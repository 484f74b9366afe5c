// DOS names for host names of any bytes (up to 255 of them, no "/" or NUL, as a Linux
// directory can hold them): the input is the names, separated by "/" or NUL. Each name's
// alias parts and candidates are legal 8.3 names; then the names are made as files of a
// fresh directory and listed through the DOS view: every entry appears once under a
// legal name of its own that leads back to it, and the names of the entries that stay
// keep their names when others are removed and the directory is listed again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_shell.h"
#include "platform/internal/dos_names.h"

namespace {

constexpr size_t kMaxNames = 24;

std::vector<std::string> hostNames(const std::string& all) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t start = 0;
    while (start <= all.size() && names.size() < kMaxNames) {
        size_t end = all.find_first_of(std::string("/\0", 2), start);
        if (end == std::string::npos) end = all.size();
        std::string n = all.substr(start, std::min<size_t>(end - start, 255));
        if (!n.empty() && n != "." && n != ".." && seen.insert(n).second) names.push_back(n);
        start = end + 1;
    }
    return names;
}

void checkAliasParts(const std::string& host) {
    using namespace vd::dosnames;
    const std::string own = ownName(host);
    FUZZ_CHECK(own.empty() || (vd::isLegal83(own) && own == upper(host)));
    const AliasParts p = aliasParts(host);
    FUZZ_CHECK(!p.base().empty() && p.base().size() <= 8 && p.ext().size() <= 3);
    const std::string plain = plainAlias(p);
    FUZZ_CHECK(vd::isLegal83(plain));
    const uint64_t key = groupKey(p);
    FUZZ_CHECK(key != 0 && key < (uint64_t(1) << 52));
    for (uint32_t attempt : {0u, 1u, 63u, 64u, 575u}) {
        const std::string hashed = hashedAlias(p, host, attempt);
        FUZZ_CHECK(vd::isLegal83(hashed));
        FUZZ_CHECK(hashed == hashedAlias(p, host, attempt));
    }
    FUZZ_CHECK(hashedAlias(p, host, 576).empty());
}

// DOS name -> host name of every entry; the listing stays held in `held`.
std::map<std::string, std::string> list(vd::Dos& dos, std::shared_ptr<vd::DirListing>& held) {
    std::map<std::string, std::string> out;
    vd::FindData f;
    for (int ok = dos.findFirst("C:\\*.*", 0x16, f); ok; ok = dos.findNext(f)) {
        if (f.name == "." || f.name == "..") continue;
        FUZZ_CHECK(vd::isLegal83(f.name));
        std::string host;
        FUZZ_CHECK(dos.longName("C:\\" + f.name, host) == 1);
        FUZZ_CHECK(out.emplace(f.name, host).second);  // no name twice
    }
    held = f.listing;
    return out;
}

void checkListing(vd::Dos& dos, const std::string& dir, const std::map<std::string, std::string>& listed,
                  const std::set<std::string>& present) {
    std::set<std::string> hosts;
    for (const auto& [dosName, host] : listed) {
        FUZZ_CHECK(present.count(host) == 1);
        FUZZ_CHECK(hosts.insert(host).second);  // one name per entry
        std::string hostPath;
        FUZZ_CHECK(dos.toHost("C:\\" + dosName, hostPath) == 1);
        FUZZ_CHECK(hostPath == dir + "/" + host);
        std::string back;
        FUZZ_CHECK(dos.fromHost(hostPath, back) == 1);
        FUZZ_CHECK(back == "C:\\" + dosName);
    }
    FUZZ_CHECK(hosts.size() == present.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = hostNames(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& n : names) checkAliasParts(n);
    if (names.empty()) return 0;

    static const std::string base = vd::fuzz::scratchDir("alias");
    static unsigned long round = 0;
    const std::string dir = base + "/" + std::to_string(round++);
    FUZZ_CHECK(::mkdir(dir.c_str(), 0755) == 0);
    std::set<std::string> present;
    for (const std::string& n : names) {
        int fd = ::open((dir + "/" + n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        FUZZ_CHECK(fd >= 0);
        ::close(fd);
        // Names of the DOS view's unfinished copies are listed too unless they tell a
        // copy of this process or of one that is gone, which no fuzzed name can.
        present.insert(n);
    }
    {
        vd::Dos dos(std::vector<vd::DriveMapEntry>{{'C', dir, false, false}});
        std::shared_ptr<vd::DirListing> first, second;
        const auto before = list(dos, first);
        checkListing(dos, dir, before, present);
        // Every other entry goes; the first listing is still shown.
        for (size_t i = 1; i < names.size(); i += 2) {
            FUZZ_CHECK(::unlink((dir + "/" + names[i]).c_str()) == 0);
            present.erase(names[i]);
        }
        const auto after = list(dos, second);
        checkListing(dos, dir, after, present);
        for (const auto& [dosName, host] : after) {
            auto was = before.find(dosName);
            FUZZ_CHECK(was != before.end() && was->second == host);
        }
    }
    for (const std::string& n : names) ::unlink((dir + "/" + n).c_str());
    FUZZ_CHECK(::rmdir(dir.c_str()) == 0);
    return 0;
}
