#include "launcher/resident.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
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

static ResidentBlock* mapBlock(int fd) {
    void* p = mmap(nullptr, sizeof(ResidentBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<ResidentBlock*>(p);
}

ResidentBlock* createResidentBlock(std::string& addressText) {
    // The "address" is the process id split into segment and offset, with a counter
    // for the rare clash with a stale object of another user session.
    auto pid = static_cast<uint32_t>(getpid());
    for (uint16_t attempt = 0; attempt < 64; ++attempt) {
        addressText = formatBlockAddress(static_cast<uint16_t>(pid >> 16 ^ attempt << 10),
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
    return mapBlock(fd);
}

void detachResidentBlock(ResidentBlock* block) {
    if (block) munmap(block, sizeof(ResidentBlock));
}

void removeResidentBlock(const std::string& addressText) {
    shm_unlink(blockObjectName(addressText).c_str());
}

} // namespace vd
