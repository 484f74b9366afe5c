// The block of state that survives every run of the shell. The launcher owns it; the
// shell attaches to it by the name the launcher passes on its command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vd {

#pragma pack(push, 1)
struct ResidentBlock {
    int16_t quit;           // non-zero: the launcher does not start the shell again
    int16_t restarted;      // 0 until the shell completed its first start
    int16_t startDrive;     // 0 = A
    char startPath[80];     // "\" or "\DIR\SUB", no drive letter
    int16_t pauseAfterRun;  // "Pause after File Runs"
};
#pragma pack(pop)
static_assert(sizeof(ResidentBlock) == 88, "the block layout is shared by both programs");
static_assert(offsetof(ResidentBlock, startPath) == 6);
static_assert(offsetof(ResidentBlock, pauseAfterRun) == 86);

// startPath holds a DOS directory of at most 64 characters behind its backslash, so its
// last byte is never part of it. That byte notes that the shell handed its process to
// a program (an overlay run): such an end of the shell is no failed start.
constexpr size_t kHandOverByte = sizeof(ResidentBlock::startPath) - 1;
// Room startPath gives a path with its terminator.
constexpr size_t kStartPathRoom = kHandOverByte;
void noteHandOver(ResidentBlock* block, bool handedOver);
// Whether the ended shell had handed its process to a program; the note is cleared.
bool takeHandOver(ResidentBlock* block);

// The token the launcher passes as the shell's second argument.
inline constexpr const char* kLauncherToken = "VDLX";

// The address text both programs derive the shared-memory object's name from:
// four upper-case hex digits, a colon, four upper-case hex digits ("2F1A:0FA8").
std::string formatBlockAddress(uint16_t segment, uint16_t offset);
// The shared-memory object's name for an address text (either case of hex digits).
std::string blockObjectName(const std::string& addressText);
// The process id of the launcher that made an address text; -1 when the text is not
// one a launcher makes.
int launcherPidOf(const std::string& addressText);

// Create the block (mode 0600) under a fresh address text; nullptr on failure.
ResidentBlock* createResidentBlock(std::string& addressText);
// Attach to an existing block; nullptr when there is none of that name, or when the
// object is not a block of this user (another owner, another size).
ResidentBlock* attachResidentBlock(const std::string& addressText);
void detachResidentBlock(ResidentBlock* block);
void removeResidentBlock(const std::string& addressText);
// Remove the blocks that killed launchers of this user left behind (their launcher
// process is gone). Returns how many were removed.
int removeStaleBlocks();

} // namespace vd
