#include "launcher/resident.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vd {

std::string formatBlockAddress(uint16_t segment, uint16_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", segment, offset);
    return buf;
}

std::string blockObjectName(const std::string& addressText) {
    // Hex digits in either case name the same block.
    std::string name = "/vardeck-";
    for (char c : addressText)
        name.push_back(c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name;
}

void noteHandOver(ResidentBlock* block, bool handedOver) {
    block->startPath[kHandOverByte] = handedOver ? 1 : 0;
}

bool takeHandOver(ResidentBlock* block) {
    bool handedOver = block->startPath[kHandOverByte] != 0;
    block->startPath[kHandOverByte] = 0;
    return handedOver;
}

namespace {

// Where the system keeps shared-memory objects, and the prefix of a block's name there.
constexpr const char* kObjectDir = "/dev/shm";
constexpr const char* kNamePrefix = "vardeck-";

// The address text is the launcher's process id: its low 16 bits in the offset, the
// rest (a process id has at most 22 bits) in the segment's low six bits, and a counter
// for name clashes in the segment's top six bits.
constexpr uint16_t kPidHighBits = 0x003F;
constexpr uint16_t kClashBits = 0xFC00;
constexpr int kClashShift = 10;

bool hexField(const std::string& text, size_t at, uint16_t& value) {
    value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        int c = std::toupper(static_cast<unsigned char>(text[i]));
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    return true;
}

} // namespace

int launcherPidOf(const std::string& addressText) {
    uint16_t segment = 0, offset = 0;
    if (addressText.size() != 9 || addressText[4] != ':' || !hexField(addressText, 0, segment) ||
        !hexField(addressText, 5, offset))
        return -1;
    if ((segment & ~(kPidHighBits | kClashBits)) != 0) return -1;
    int pid = (segment & kPidHighBits) << 16 | offset;
    return pid > 0 ? pid : -1;
}

static ResidentBlock* mapBlock(int fd) {
    void* p = mmap(nullptr, sizeof(ResidentBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<ResidentBlock*>(p);
}

ResidentBlock* createResidentBlock(std::string& addressText) {
    // The "address" is the process id split into segment and offset, with a counter
    // for the rare clash with an object another user left behind.
    auto pid = static_cast<uint32_t>(getpid());
    for (uint32_t attempt = 0; attempt <= kClashBits >> kClashShift; ++attempt) {
        addressText = formatBlockAddress(static_cast<uint16_t>((pid >> 16 & kPidHighBits) |
                                                               attempt << kClashShift),
                                         static_cast<uint16_t>(pid & 0xFFFF));
        int fd = shm_open(blockObjectName(addressText).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) continue;
        if (ftruncate(fd, sizeof(ResidentBlock)) != 0) {
            close(fd);
            shm_unlink(blockObjectName(addressText).c_str());
            return nullptr;
        }
        return mapBlock(fd);
    }
    return nullptr;
}

ResidentBlock* attachResidentBlock(const std::string& addressText) {
    int fd = shm_open(blockObjectName(addressText).c_str(), O_RDWR, 0);
    if (fd < 0) return nullptr;
    // Checked before mapping: a shorter object would fault at the first access, and an
    // object of another user is not a block this user's launcher made.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size != static_cast<off_t>(sizeof(ResidentBlock))) {
        close(fd);
        return nullptr;
    }
    return mapBlock(fd);
}

void detachResidentBlock(ResidentBlock* block) {
    if (block) munmap(block, sizeof(ResidentBlock));
}

void removeResidentBlock(const std::string& addressText) {
    shm_unlink(blockObjectName(addressText).c_str());
}

int removeStaleBlocks() {
    DIR* dir = opendir(kObjectDir);
    if (!dir) return 0;
    const std::string prefix = kNamePrefix;
    int removed = 0;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string address = name.substr(prefix.size());
        if (address.size() == 9 && address[4] == '-') address[4] = ':';
        // Only names exactly as a launcher makes them.
        int pid = launcherPidOf(address);
        if (pid < 0 || blockObjectName(address) != "/" + name) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        // A process of that id, even one this user may not signal, may be the launcher.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (shm_unlink(("/" + name).c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace vd
