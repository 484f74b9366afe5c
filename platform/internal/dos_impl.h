// The inside of the DOS stand-in, shared by its parts: the state of a Dos object, path
// resolution through the alias tables, the error and critical-error protocol.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_tree.h"
#include "platform/internal/dos_dircache.h"
#include "platform/internal/dos_statahead.h"
#include "platform/internal/dos_internal.h"
#include "platform/internal/dos_names.h"

namespace vd {

using dosdir::DirCache;
using dosdir::NameRec;
using dosinternal::join;
namespace names = dosnames;

namespace dosinternal {

constexpr size_t kMaxDirLength = 63;  // "\" and the directory: at most 64 characters
// Hidden names tried before giving up (each is random: a clash is rare).
constexpr int kHiddenNameAttempts = 100;

// What tells a file changed: its identity, size and modification and change times.
EntryStamp stampOf(const struct stat& st);

// Work items 0..count-1 done by a few threads at once, in order of their start
// (dos_copybatch.cpp): `work` does one and says whether the others may go on; once one
// says no, or `interrupt` (called on this thread about every 50 ms) says yes, no further
// item is begun. Returns how many items from the start were done; none after them began.
size_t workAtOnce(size_t count, unsigned mostThreads, const std::function<bool(size_t item, char* buffer)>& work,
                  size_t bufferSize, const std::function<bool()>& interrupt);

// Removes `name` of `dir` while it is still the open file `fd` (dos_copy.cpp).
void removeIfOpenFile(int dir, const char* name, int fd);
// Removes `name` of `dir`, a copy closed just now, while it is still that copy by its
// length and time.
void removeIfCopy(int dir, const char* name, off_t size, const timespec& mtime);

// An entry a tree delete never removes as a file: a directory, or a file (not a link)
// the listing showed read-only.
inline bool removalRefused(const TreeEntry& e) {
    return e.kind == TreeEntry::Kind::directory || (e.kind != TreeEntry::Kind::link && (e.attr & kAttrReadOnly));
}

// The DOS attributes of a host entry of this mode.
uint8_t attrOf(mode_t mode);
std::string joinDos(const std::vector<std::string>& comps);
std::vector<std::string> splitAny(const std::string& s, const char* seps);
// An absolute host path with ".", ".." and doubled slashes taken out.
std::string normalizeHost(const std::string& path);
// Is `path` the directory `root` or inside it; rest receives what follows the root.
bool under(const std::string& path, const std::string& root, std::string& rest);
// A hidden host name of the kind copies in progress have.
bool isCopyTemp(const char* hostName);
// renameat2 with RENAME_NOREPLACE; ENOSYS where the host has none.
int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
// Removes directory `name` of the open directory dirFd with everything in it, by
// descriptors, never into a mount inside it (what lies there stays, and so do the
// directories above it); false when anything was left.
bool removeTreeAt(int dirFd, const char* name);

} // namespace dosinternal

using dosinternal::joinDos;

// A directory search in progress: the entries in directory order as the table named
// them when the search began, and the open directory for the per-entry stat.
struct FindState {
    std::shared_ptr<DirCache> cache;
    DIR* dir = nullptr;
    std::string hostDir;
    std::vector<uint32_t> order;  // lent by the table; given back at the end
    uint32_t readGen = 0;         // the table's generation when the order was taken
    size_t pos = 0;
    uint32_t found = dosdir::kNoRecord;  // the record findNext returned last
    mode_t foundMode = 0;                 // what it is (a link followed); 0 a broken link
    int dots = 0;  // "." and ".." still to come
    names::Pattern pat{};
    bool everyName = false;  // the pattern is all wildcards ("*.*")
    uint8_t mask = 0;
    // The packed date and time of the modification second seen last: entries written
    // in the same second are common.
    int64_t stampSeconds = INT64_MIN;
    uint16_t stampDate = 0, stampTime = 0;
    bool begun = false;  // counted among the table's open searches
    // Stats taken ahead for the entries order[aheadFrom, aheadFrom + ahead.size()).
    std::vector<dosinternal::EntryStat> ahead;
    size_t aheadFrom = 0;
    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (dir) closedir(dir);
        if (begun) cache->searchEnded();
        if (cache) cache->giveBackOrder(std::move(order), readGen);
    }
};

// A listing's hold on the table of its directory and on the tables of the directories
// on the way there (whose names its path uses), each at the generation it was read in.
// While the listing is kept, no name it showed, nor a name of its path, is forgotten.
struct DirListing {
    std::vector<std::pair<std::shared_ptr<DirCache>, uint32_t>> holds;
    DirListing() = default;
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;
    ~DirListing() {
        for (auto& [cache, gen] : holds) cache->unhold(gen);
    }
};

// A copy being written (createCopy): its temporary host file and the place it is put.
struct CopyTarget {
    // temp and place are names relative to dirFd, the destination directory held open:
    // the walk's (a copy inside a tree walk) or one opened for this copy (ownsDir).
    CopyTarget() = default;
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;
    ~CopyTarget() { closeDir(); }
    void closeDir() {
        if (ownsDir && dirFd >= 0) ::close(dirFd);
        ownsDir = false;
        dirFd = AT_FDCWD;
    }
    int dirFd = AT_FDCWD;
    bool ownsDir = false;
    std::string temp;        // the temporary file's name; "" while it has no name
    std::string place;       // the name it is put under
    std::string dirHost;     // the directory whose table learns of the new entry
    std::shared_ptr<DirCache> table;  // a walk's directory's own table, else the drive's for dirHost
    std::string hostName;    // the entry's host name in that directory
    std::string dosName;     // the DOS name, for an entry made under it (typed)
    bool typed = false;
    bool kernelCopy = true;  // copy_file_range still worth trying for this pair
    size_t kernelChunk = 0;  // what it moves at a time, by how long that takes
    bool closed = false;     // flushed and closed, only the rename is left
    bool replaces = false;   // a file stood at the place at createCopy
    bool fresh = false;      // into a directory just made: nothing stands at the place
    bool staged = false;     // made under its own name in a hidden tree: removed if it fails
    bool sparse = false;     // the source has holes: its data is looked for (SEEK_DATA)
    bool stream = false;     // the source can only be read in turn (no pread)
    off_t dataEnd = 0;       // where the source's data found last ends (a hole or the end)
    off_t extent = 0;        // the end of what was written; less than `written` after a hole
    int64_t written = 0;     // bytes in the copy so far (holes included)
    off_t sourcePos = 0;     // where the next chunk is read from the source
    off_t sourceSize = 0;    // the source's size as the copy began
    struct stat source {};   // the source as the copy began, to tell a change
    mode_t mode = 0666;      // before the umask: the source's permission bits
    // The host path of a temp or place name, as the fault hook is told it.
    std::string shown(const std::string& name) const { return dirFd == AT_FDCWD ? name : join(dirHost, name); }
};

// What a hidden copy name tells of the process that made it.
enum class CopyTempOwner {
    unknown,  // not a name this system makes, or made where this host cannot tell
    live,     // another process that still runs
    self,     // this process: a copy in progress
    gone,     // a process of this boot that no longer runs: the copy is stale
};

struct Dos::Impl {
    explicit Impl(Dos& d) : dos(d) { slot.fill(-1); }

    Dos& dos;
    std::array<int, kDriveCount> slot{};  // index into the map per letter, -1 none
    int current = 2;
    std::array<std::string, kDriveCount> curDir;  // without drive and leading backslash
    std::unordered_map<std::string, std::shared_ptr<DirCache>> caches;
    size_t sweepAt = 64;  // table count at which unused empty tables are let go
    struct OpenFile {
        int fd = -1;
        std::string host;
        std::unique_ptr<CopyTarget> copy;  // set for a copy not yet committed
        // As the file was opened, while nothing has read, written or moved the file
        // pointer since (the pointer is then at 0): a copy of it needs no call to learn this.
        struct stat opened {};
        bool untouched = false;
    };
    std::vector<OpenFile> files;
    bool critical = false;  // the current attempt met a critical error
    // Directories resolved lately (a copy goes between two of them, file after file).
    struct ResolvedDir {
        int drive = -1;
        std::string root;  // the drive's root it was resolved from
        std::vector<std::string> comps;
        std::string host;
        std::vector<std::string> dosComps;
        dev_t dev = 0;
        ino_t ino = 0;
    };
    std::array<ResolvedDir, 4> resolved;
    size_t nextResolved = 0;
    std::string user;
    // While copies are open under a file-size limit, a write past it fails (EFBIG)
    // instead of ending the process through SIGXFSZ.
    int copiesOpen = 0;
    bool xfszIgnored = false;
    int sizeLimited = -1;  // a file-size limit applies: -1 not yet known
    struct sigaction savedXfsz {};
    uint64_t tempSeed = 0x2545F4914F6CDD1Dull ^ static_cast<uint64_t>(::getpid());
    int umaskBits = -1;  // the process's umask, read once
    int procFds = -1;    // /proc/self/fd is there: copies can be made without a name
    // A file without a name is linked by its descriptor alone (AT_EMPTY_PATH), which
    // needs a capability: 1 works, 0 not (through /proc/self/fd), -1 not yet known.
    int linkByFd = -1;
    // Who makes hidden copy names: boot, process id and start time, read for the
    // process it was read in (a forked child reads its own).
    pid_t tempPid = 0;
    std::string tempOwner;   // "BBBBBBBB-PID-START", or "" when the host cannot tell
    std::string bootTag;     // the first 8 hex digits of this boot's id

    // A resolved path: the host directory holding the entry and the entry, if any.
    struct Entry {
        int drive = 0;
        std::string dirHost;
        std::vector<std::string> dirDos;  // DOS names of the directories down to it
        std::string name;                 // last component as typed, upper case; "" = root
        const NameRec* rec = nullptr;     // the entry, when it exists
        std::shared_ptr<DirCache> cache;  // the table of dirHost
        bool root() const { return name.empty(); }
        std::string hostPath() const { return rec ? join(dirHost, cache->host(*rec)) : dirHost; }
        std::string dosPath() const {
            std::string p(1, char('A' + drive));
            p += ":\\";
            p += joinDos(dirDos);
            if (!name.empty()) {
                if (!dirDos.empty()) p += '\\';
                if (rec) p += rec->dos();
                else p += name;
            }
            return p;
        }
    };

    // --- errors -------------------------------------------------------------------
    int fail(int code) {
        dos.lastError_ = code;
        return 0;
    }
    // A failed host call; I/O errors, missing media and read-only file systems are
    // critical errors.
    int hostError(int err, int notFound = kErrFileNotFound) {
        switch (err) {
        case EIO: critical = true; return fail(kErrGeneral);
        case ENOMEDIUM: critical = true; return fail(kErrNotReady);
        case EROFS: critical = true; return fail(kErrWriteProtect);
        case ENOENT: return fail(notFound);
        case ENOTDIR: return fail(kErrPathNotFound);
        case EXDEV: return fail(kErrNotSameDevice);
        case EMFILE:
        case ENFILE: return fail(kErrTooManyFiles);
        case EBADF: return fail(kErrBadHandle);
        case ENOSPC:
        case EDQUOT: return fail(kErrDiskFull);
        case ENAMETOOLONG:
        case EINVAL: return fail(kErrBadData);
        default: return fail(kErrAccessDenied);
        }
    }
    bool faulted(const char* op, const std::string& path) {
        if (!dos.faults_) return false;
        int e = dos.faults_(op, path);
        if (e == 0) return false;
        errno = e;
        return true;
    }
    template <class F>
    auto run(F attempt) -> decltype(attempt()) {
        for (;;) {
            critical = false;
            auto r = attempt();
            if (!critical) return r;
            if (!dos.critical_ || !dos.critical_()) {
                dos.lastError_ = kErrFail;
                return r;
            }
        }
    }

    // --- drives ---------------------------------------------------------------------
    DriveMapEntry* drive(int d) {
        if (d < kDriveA || d >= kDriveCount || slot[d] < 0) return nullptr;
        return &dos.map_[slot[d]];
    }
    // 1 when the drive has its medium; else a critical error (or no such drive). With
    // `known` a directory of the drive has just been found as it was: the medium is
    // there, and only the fault hook is asked.
    int ready(int d, bool known = false);
    // A network drive mounted, or found mounted (dos_drives.cpp): false, with its reason
    // kept, when it cannot be.
    bool netReady(DriveMapEntry& e);
    // The session directory network drives are mounted in; "" until one is first used.
    std::string mountSession;
    bool ownSession = false;  // this process's own: its mounts end with this object
    bool mounted = false;     // a network drive was mounted or found mounted
    std::string notReadyReason;

    // --- tables and paths (dos_paths.cpp) --------------------------------------------
    std::shared_ptr<DirCache> cacheFor(const std::string& dirHost);
    // A walk's directories this far below its top have tables of their own, let go as
    // the walk leaves them: their DOS paths are longer than a window's, so no window
    // shares one, and no level keeps a path or a table in the drive's map.
    static constexpr unsigned kSharedLevels = 48;
    std::shared_ptr<DirCache> tableOf(const TreeDir& dir);
    // The fault hook asked of entry `name` of a walk's directory (its path built only then).
    bool faultedIn(const char* op, const TreeDir& dir, std::string_view name) {
        return dos.faults_ && faulted(op, join(dir.hostPath(), name));
    }
    // The fault hook asked of a copy's place (its path built only then).
    bool faultedAt(const char* op, const CopyTarget& c) { return dos.faults_ && faulted(op, c.shown(c.place)); }
    // sweepCopyTemps for a walk's directory, by its own table.
    void sweepTree(const TreeDir& dir);
    // The tables of a host directory and of every directory below it dropped (a tree
    // renamed or removed as a whole).
    void forgetTables(const std::string& dirHost);
    // Let go the tables nothing uses (no listing holds them, no search or call has
    // them) whose entries are all gone.
    void dropIdleCaches();
    // Read the directory into its table; `keep` receives the open stream.
    int refresh(DirCache& c, const std::string& dirHost, std::vector<uint32_t>* order, DIR** keep);
    // The search st of drive d has read its directory: forget what no held listing can
    // show any more (renumbering the table's records), count the search as open, and
    // hold its listing (the directory and the way there).
    std::shared_ptr<DirListing> beginListing(FindState& st, int d);
    // The record a DOS name has in a directory, or null when it names nothing there.
    // The table is read again when it may be stale: the name is unknown, or its entry
    // has gone from the host.
    // With `st` the check of a known record is a stat that follows links, handed back
    // in st (st_mode 0 when no such stat was made).
    const NameRec* lookup(const std::shared_ptr<DirCache>& c, const std::string& dirHost,
                          const std::string& name, struct stat* st = nullptr);
    // Drive and absolute DOS components of a path ("." and ".." taken out, names in upper
    // case). The last component may hold wildcards when `wild`.
    int parse(const std::string& path, int& d, std::vector<std::string>& comps, bool wild);
    // Host directory of the first n components (each must be a directory) of a drive
    // known to be ready.
    int resolveDir(int d, const std::vector<std::string>& comps, size_t n, std::string& host,
                   std::vector<std::string>& dosComps);
    // The directory a DOS path names, its drive checked for readiness first: its drive,
    // host path and DOS components.
    int resolveDirPath(const std::string& path, int& d, std::string& host, std::vector<std::string>& dosComps);
    // The same for any drive: a directory resolved lately that is still there tells
    // that the drive is ready; else its readiness is checked first.
    int resolveDirOf(int d, const std::vector<std::string>& comps, size_t n, std::string& host,
                     std::vector<std::string>& dosComps);
    // A directory resolved lately, taken again while its host path still names the
    // very same directory (device and inode); without `check` taken as it was, for a
    // caller whose next look at the host tells.
    int reuseResolved(int d, const std::vector<std::string>& comps, size_t n, std::string& host,
                      std::vector<std::string>& dosComps, bool check = true);
    // Resolve a path to its entry. With mustExist an entry that is not there fails. With
    // `st`, st receives the entry's stat (links followed) when the look-up made one
    // (st_mode 0 otherwise).
    int resolve(const std::string& path, Entry& e, bool mustExist, struct stat* st = nullptr);
    // DOS components of a host path below a drive root; 0 when an entry is not there.
    int dosComponents(const std::string& root, const std::string& rest,
                      std::vector<std::string>& out);
    // The drive whose root holds the host path (the longest root wins).
    int driveOf(const std::string& hostPath, std::string& rest);
    // The process's working directory follows the current drive's current directory.
    void followHost();

    // --- directories (dos_dirs.cpp) ----------------------------------------------------
    int changeDir(const std::string& path);
    int makeDir(const std::string& path, const std::string* hostName, unsigned mode);
    int removeDir(const std::string& path);

    // --- directory search (dos_search.cpp) -------------------------------------------
    bool takeAhead(FindState& s, int fd, dosinternal::EntryStat& e);
    int helpers = -1;  // threads for stats taken ahead, beside the shell's; -1 not yet known
    int findFirst(const std::string& pattern, uint8_t mask, FindData& out);
    int findNext(FindData& out);
    int removeFound(const FindData& found);

    // --- file handles and data (dos_files.cpp) -----------------------------------------
    int addFile(int fd, const std::string& host);
    OpenFile* file(int handle);  // an open file, or a copy being committed
    // forCopy: a source to copy from (Dos::openSource): opened without blocking, and
    // refused with kErrNotRegular when it is no regular file.
    int open(const std::string& path, int mode, bool forCopy = false);
    // The host name a file made at a resolved path gets: hostName when given, else the
    // existing entry's, else the typed DOS name in lower case (typed; claimed in the table).
    int fileHostName(const Entry& e, const std::string* hostName, std::string& host, bool& typed);
    int create(const std::string& path, const std::string* hostName);
    long read(int handle, void* buf, size_t n);
    long write(int handle, const void* buf, size_t n);
    int remove(const std::string& path);
    int getAttributes(const std::string& path, uint8_t& attr);
    // Move a file to another host file system: a copy with its mode and times, then the
    // source is deleted. Any failure removes what was made of the destination.
    int crossMove(const std::string& from, const std::string& to);
    int copyFile(const std::string& from, const std::string& to, const struct stat& st);
    int rename(const std::string& from, const std::string& to, bool acrossFileSystems);

    // --- copying (dos_copy.cpp) ----------------------------------------------------------
    int openSource(const std::string& path);
    int createCopy(const std::string& destination, int source, bool keepName);
    // Into a walk's directory: one made just now has nothing to look up first; one below
    // a hidden top gets the file under its own name.
    int createCopyIn(const TreeDir& dir, const std::string& hostName, int source);
    // The open file `source` as a copy of it begins: its stat and its file pointer.
    int copySource(int source, struct stat& src, off_t& pos);
    // What a copy takes from its source as it begins.
    void sourceOf(CopyTarget& c, const struct stat& src, off_t sourcePos);
    // The new file of copy c, made where c says; `again` resolves c's directory afresh
    // when it is not there: 1 done, 0 not wanted, -1 failed.
    int openCopy(std::unique_ptr<CopyTarget>& c, const std::function<int()>& again);
    long copyData(int source, int copy, void* buf, size_t n, CopyFault& fault);
    // The end of the source: 0, or -1 with `changed` when it is not as the copy began.
    long endOfSource(OpenFile& in, CopyTarget& c, int outFd, CopyFault& fault);
    int commitCopy(int copy);
    // Close and remove the temporary file of an uncommitted copy.
    void dropCopy(OpenFile& f);
    int committed(OpenFile& f);
    // Puts a complete copy at its place; a file that came to stand there meanwhile is
    // replaced only as a destination is at createCopy.
    int placeCopy(OpenFile& f);
    bool linkUnnamed(int fd, int at, const std::string& to);
    bool nameUnnamed(int fd, CopyTarget& c);
    mode_t processUmask();  // read once
    // A new file's mode: the source's permission bits under the umask, owner read-write.
    void ownMode(int fd, const CopyTarget& c);
    void removeOwn(CopyTarget& c);
    // What stands at a copy's place may be replaced: a writable file that is not the
    // source (0 with the DOS error otherwise); st receives it.
    int replaceable(CopyTarget& c, struct stat& st);
    // The replaced file's permission bits, owner and group onto the open copy.
    void takeOver(int fd, const struct stat& old);

    // --- hidden copy names (dos_copytemp.cpp) ---------------------------------------------
    // A hidden name in dir no one else has, telling this process.
    std::string tempName(const std::string& dir);
    const std::string& ownerTag();  // tempOwner, for the current process
    CopyTempOwner copyTempOwner(std::string_view hostName);
    // A listing passes over a copy name of this process, or of a process gone, made by
    // this user as a plain file or a directory (a tree copy); every other such name is
    // listed.
    bool hiddenCopyTemp(int dirFd, const std::string& dirHost, const char* hostName);
    // Removes the copy names of processes that are gone the directory's table saw;
    // relative to dirFd when the directory is held open.
    void sweepCopyTemps(const std::string& dirHost, int dirFd = AT_FDCWD, DirCache* own = nullptr);
    int fileId(const std::string& path, FileId& id);
    int within(const std::string& path, const std::string& dir);
};

} // namespace vd
