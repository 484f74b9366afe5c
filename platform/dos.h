// The DOS stand-in: drive letters mapped to host directories, backslash paths,
// upper-case 8.3 names (VFAT-style aliases for every other host name), attribute
// bytes, packed dates, and the DOS file calls the system relies on. Results follow
// DOS: 1 success / 0 failure, handles or -1.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vd {

// Attribute bits as DOS reports them.
enum : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// Drives are numbered 0 = A: to 25 = Z: in every call of the DOS stand-in; the current
// drive is currentDrive(). (DOS's own calls count 1 = A: with 0 for the current drive;
// code that follows one of them converts where it calls.) Any other number names no
// drive, never the current one.
inline constexpr int kDriveA = 0;
inline constexpr int kDriveC = 2;
inline constexpr int kDriveZ = 25;
inline constexpr int kDriveCount = 26;
// The drive an upper-case letter names; -1 (no drive) for any other character.
constexpr int driveOfLetter(char letter) {
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}
constexpr char letterOfDrive(int drive) { return static_cast<char>('A' + drive); }

struct DriveMapEntry {
    char letter = 'C';        // 'A'..'Z'
    std::string hostRoot;     // absolute host directory; empty = drive exists, no medium
    bool removable = false;   // a floppy drive (A:, B:): counted in the equipment list
    // The root is the first medium mounted under /media/$USER or /run/media/$USER, looked
    // up again whenever the drive is found not ready (a medium inserted meanwhile).
    bool followsMedia = false;
    // A network drive: its target as the drive map gave it ("ssh://host/path" or
    // "rclone:remote:path", netdrive.h). hostRoot is empty until the drive is first used;
    // it is then mounted and hostRoot is its mount point.
    std::string remote{};
};

// DOS error codes as lastError() reports them.
enum DosError : int {
    kErrNone = 0,
    kErrFileNotFound = 2,
    kErrPathNotFound = 3,
    kErrTooManyFiles = 4,
    kErrAccessDenied = 5,
    kErrBadHandle = 6,
    kErrBadData = 13,         // an invalid name or date
    kErrBadDrive = 15,
    kErrCurrentDir = 16,      // removing a drive's current directory
    kErrNotSameDevice = 17,   // rename between drives
    kErrNoMoreFiles = 18,
    kErrWriteProtect = 19,
    kErrNotReady = 21,
    kErrWriteFault = 29,
    kErrReadFault = 30,
    kErrGeneral = 31,
    kErrDiskFull = 39,
    kErrFileExists = 80,
    kErrCannotMake = 82,
    kErrFail = 83,            // a critical error the handler answered with fail
    // Not DOS's: a copy whose destination is the very file it copies.
    kErrSameFile = 0x100,
    // Not DOS's: a directory of a tree on another file system or mount than the one above.
    kErrOtherFileSystem = 0x101,
    // Not DOS's: a walk came back to a directory that is no longer where it was.
    kErrTreeChanged = 0x102,
    // Not DOS's: a copy's source is no regular file (a device, pipe or socket).
    kErrNotRegular = 0x103,
    // Not DOS's: a copy's source changed while it was being copied.
    kErrSourceChanged = 0x104,
};

struct FindState;   // a directory listing in progress
struct DirListing;  // the names a listing gave, held
class TreeDir;      // an open directory of a tree walk (dos_tree.h)
struct TreeEntry;   // an entry of one
struct BatchCopy;   // what copyFilesIn did with one
struct EntryStamp;  // an entry's identity, size and times, as a move copied it

struct FindData {
    std::string name;         // 8.3 name as DOS returns it ("README.TXT", ".", "..")
    std::string hostName;     // the entry's name on the host (the same for "." and "..")
    uint8_t attr = 0;
    uint16_t date = 0;        // packed: bits 15-9 year-1980, 8-5 month, 4-0 day
    uint16_t time = 0;        // packed: bits 15-11 hours, 10-5 minutes, 4-0 seconds/2
    uint64_t size = 0;
    // A symbolic link: attr, date and size are those of what it points to (a link to a
    // directory is listed as a directory), a broken link is a system file.
    bool link = false;
    // At most how many more entries find next can return: room a caller may set aside.
    size_t left = 0;
    std::shared_ptr<FindState> state;  // kept between find first and find next
    // While this (or a copy) is kept, every name the listing gave keeps naming its entry
    // or nothing, never another entry; whoever shows the names keeps it as long as they
    // are shown. Names of entries that are gone are forgotten once no listing holds them.
    std::shared_ptr<DirListing> listing;
};

// A host file or directory by device and inode: one file however it is named.
struct FileId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const FileId&) const = default;
};

// Which side of a copy failed. `changed`: the source changed while it was copied (its
// size, times or identity differ from the start, or it ended early). `waiting`: nothing
// failed, the source has no data yet (a read would block); call again.
enum class CopyFault { none, source, destination, diskFull, changed, waiting };

struct DiskFree {
    uint64_t totalClusters = 0;
    uint64_t freeClusters = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
};

// Fault injection for tests: called before host calls with the operation's name
// ("open", "read", "write", "create", "stat", "opendir", "rename", "unlink", "mkdir",
// "rmdir", "chdir", "statvfs", "utime", "curdir": reading a drive's current directory,
// with the drive's root) and the host path; a non-zero result is taken
// as that errno from the host. "stat" covers the readiness check of a drive's root,
// the look-up of path components and the per-entry stat of a listing; "rename" gets
// the source path; the copy of a rename across file systems reports "create", "write"
// and "unlink" for its destination and source. Tree walks report "opendir" as they open
// a directory, "readdir" as they list one, and the calls on entries as above. A copy
// (createCopy ... commitCopy) reports its destination's host path: "create" for the new
// file, "write" and "utime" for it, "commit" for putting it in place; and "read" with
// the source's host path; "tmpfile" with the destination's directory before a file
// without a name is made there (EOPNOTSUPP: the file system has none, the copy takes a
// hidden name).
// Each chunk of copyData asks "read" and "write" once, however its data moves.
using FaultHook = std::function<int(const char* op, const std::string& hostPath)>;

// The figures statvfs gives for a drive's file system, as freeSpace reads them.
struct FsFigures {
    uint64_t fragmentSize = 0;  // f_frsize, else f_bsize
    uint64_t blocks = 0;        // f_blocks
    uint64_t available = 0;     // f_bavail: the blocks an ordinary user may fill
};
// Test hook: sees, and may change, the figures of every statvfs that succeeded (a
// 1.44 MB floppy, a disk of terabytes).
using FsFiguresHook = std::function<void(const std::string& hostRoot, FsFigures& figures)>;

// The installed critical-error handler: true = retry the call, false = fail it.
using CriticalHandler = std::function<bool()>;

class Dos {
public:
    // A map given explicitly (tests), or the default: VARDECK_DRIVES when set, else the
    // drive-map file when there is one that may be trusted, else A: the first medium
    // under /media/$USER or /run/media/$USER, C: /, D: $HOME.
    // Starts on C: (else the first drive) at its root; the host working directory is
    // left alone until a drive or directory is changed or adopted.
    explicit Dos(std::vector<DriveMapEntry> map);
    static std::vector<DriveMapEntry> defaultDriveMap();
    // The parts of defaultDriveMap, for tests. A VARDECK_DRIVES value: entries
    // "X=/host/dir" separated by ";" (an empty directory: no medium), or a network drive
    // "X=ssh://[user@]host[:port]/path" or "X=rclone:remote:path"; A: and B: are
    // removable. Entries that are not a letter and an absolute directory or a usable
    // network drive are left out, and the first of them is put in *unusable (when given).
    static std::vector<DriveMapEntry> parseDriveMap(const std::string& setting,
                                                    std::string* unusable = nullptr);
    // The same for the text of a drive-map file: one entry a line (a ";" belongs to the
    // entry), blank lines and lines starting with "#" ignored; *line is the number of the
    // first unusable entry's line.
    static std::vector<DriveMapEntry> parseDriveFile(const std::string& text, std::string* unusable = nullptr,
                                                     int* line = nullptr);
    // The drive-map file: "drives" in the data directory.
    static std::string driveFilePath();
    // Its size limit: what is longer is cut there.
    static constexpr size_t kDriveFileLimit = 64 * 1024;
    // The map without VARDECK_DRIVES, from the user name, the home directory and the
    // text of the mount table (/proc/self/mounts).
    static std::vector<DriveMapEntry> defaultDriveMapFor(const std::string& user,
                                                         const std::string& home,
                                                         const std::string& mounts);
    // The first medium mounted under /media/USER or /run/media/USER; "" when none.
    static std::string findMedium(const std::string& user, const std::string& mounts);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Current drive and directory start as the host working directory's (the drive with
    // the longest matching root); call after construction when that is wanted. From
    // then on the process's working directory follows the current drive's current
    // directory, so that programs started later run there.
    void adoptHostWorkingDirectory();

    // --- drives ---------------------------------------------------------------------
    int currentDrive() const;
    int selectDrive(int drive);                     // 1 if it exists and is now current
                                                    // (the host directory follows)
    // Current directory of drive without drive or leading backslash ("" for the root).
    // 0 when the drive does not exist or is not ready.
    int getCurrentDir(int drive, std::string& dir);
    bool driveExists(int drive) const;
    uint16_t equipmentList() const;                 // bit 0 and bits 6-7: floppy count
    int floppyCount() const;
    int freeSpace(int drive, DiskFree& out);
    // Why the drive a call looked at last is not ready when it is a network drive that
    // could not be mounted, in a few words (at most kReasonWidth of netdrive.h); else "".
    const std::string& notReadyReason() const;

    // --- directories ------------------------------------------------------------------
    // Sets the current dir of its drive; fails for a directory whose DOS path after the
    // drive would exceed 64 characters.
    int changeDir(const std::string& path);
    // Fails when the name exists. hostName, when given, names the host entry (a copy that
    // keeps its source's long name); else the name is made in lower case. The new
    // directory takes mode's permission bits under the umask (a copy passes its source's
    // mode: the owner keeps read, write and search, so that the copy can be filled).
    int makeDir(const std::string& path, const std::string* hostName = nullptr, unsigned mode = 0777);
    int removeDir(const std::string& path);         // only an empty directory

    // --- directory search -------------------------------------------------------------
    // pattern: drive, directory and a DOS wildcard name ("C:\DOS\*.*"). attrMask as DOS:
    // normal files always, plus hidden/system/directory entries when their bits are set.
    // The directory is read once per search; out.state carries it to findNext.
    int findFirst(const std::string& pattern, uint8_t attrMask, FindData& out);
    int findNext(FindData& out);
    // Deletes the entry the search has just returned, by its host name in the search's
    // directory (the path is not resolved again), while the search goes on. Refuses what
    // remove refuses: directories and read-only files; "." and ".." name nothing.
    int removeFound(const FindData& found);

    // --- files --------------------------------------------------------------------------
    enum OpenMode { kRead = 0, kWrite = 1, kReadWrite = 2 };
    int open(const std::string& path, int mode);    // handle or -1
    // Create or truncate. hostName, when given, names the host entry in the path's
    // directory (a copy that keeps its source's long name: take it from longName); an
    // entry of that host name is truncated, any other entry the DOS name may name is
    // left alone. Without hostName an existing entry of the DOS name is truncated, else
    // the name is made in lower case. Read-only files are refused.
    int create(const std::string& path, const std::string* hostName = nullptr);
    long read(int handle, void* buf, size_t n);     // bytes read, -1 error
    // Bytes written; fewer than n when the disk is full; -1 error.
    long write(int handle, const void* buf, size_t n);
    int close(int handle);
    // Move the file pointer (whence 0 start, 1 current, 2 end); new position or -1.
    int64_t seek(int handle, int64_t offset, int whence);
    int getFileTime(int handle, uint16_t& date, uint16_t& time);
    int setFileTime(int handle, uint16_t date, uint16_t time);
    int getAttributes(const std::string& path, uint8_t& attr);
    int remove(const std::string& path);            // refuses read-only files

    // --- symbolic links -----------------------------------------------------------------
    // 1 when the entry a path names is a symbolic link, whatever it points to.
    int isLink(const std::string& path);
    // Removes a symbolic link itself, never what it points to; fails for any other entry.
    int removeLink(const std::string& path);
    // Never replaces an existing destination; works across host file systems of a drive
    // (files by a copy that keeps their date). Moved under its own DOS name an entry
    // keeps its host name (MYDOCU~1.DOC stays "My Document.docx"); a new name is made in
    // lower case. Without acrossFileSystems a rename the host refuses across file systems
    // fails with kErrNotSameDevice instead of copying.
    int rename(const std::string& from, const std::string& to, bool acrossFileSystems = true);
    // Gives the entry a DOS path names the host name newHost in its directory, by a
    // rename relative to the directory held open that never replaces an entry there
    // (kErrFileExists). newHost is any host name: 1 to 255 bytes, no "/" and no NUL,
    // not "." or ".." (else kErrBadData).
    int renameHost(const std::string& path, const std::string& newHost);

    // --- tree walks (dos_tree.cpp; the types in dos_tree.h) -----------------------------
    // Entries are named by their host names in a directory held open: nothing is resolved
    // by path again, and no subdirectory is entered through a symbolic link.
    //
    // The directory a DOS path names (a link to one followed: where the user is), opened.
    int openTree(const std::string& path, TreeDir& out);
    // Subdirectory `entry` of `parent`, opened relative to it. A symbolic link (one
    // swapped in meanwhile too) fails with kErrPathNotFound; a directory on another file
    // system or another mount than `parent` (a mount point, a bind mount) fails with
    // kErrOtherFileSystem unless mayCross, and `out` then still tells its DOS path.
    int openSubdir(const TreeDir& parent, const TreeEntry& entry, TreeDir& out, bool mayCross = false);
    // Opens `dir` (closed) again as ".." of `below`, when that is still the same
    // directory; else kErrTreeChanged.
    int reopenParent(TreeDir& dir, const TreeDir& below);
    // Every entry but ".", ".." and copies in progress (of this process, or left by one
    // that is gone), in directory order, under the DOS names the directory's table gives
    // (the names windows show).
    int listTree(const TreeDir& dir, std::vector<TreeEntry>& out);
    // The entry a DOS name names in `dir`.
    int findEntry(const TreeDir& dir, const std::string& dosName, TreeEntry& out);
    // Removes a file or a symbolic link (the link itself), never a directory; refuses a
    // file the listing showed read-only.
    int removeEntry(const TreeDir& dir, const TreeEntry& entry);
    int removeSubdir(const TreeDir& dir, const TreeEntry& entry);  // only an empty one
    // Files and links of `dir` removed as removeEntry removes them, by a few threads at
    // once (dos_treeremove.cpp); none with a fault hook set. After one that could not be
    // removed no further one is begun. Returns how many from the start were dealt with
    // (removed[k] tells each); none after them was begun.
    size_t removeFilesIn(const TreeDir& dir, const std::vector<const TreeEntry*>& files, std::vector<char>& removed);
    // Subdirectory hostName of `dir`, made (or the one there, not a link) and opened; it
    // may be a mount point. dosName names it in messages. A new one takes mode's
    // permission bits under the umask, the owner's read, write and search always.
    int makeSubdir(const TreeDir& dir, const std::string& hostName, const std::string& dosName, TreeDir& out,
                   unsigned mode = 0777);
    // A new subdirectory of `dir` for a tree copy, made under a hidden copy name and
    // private to this process until placeSubdir gives it hostName; `out` tells its final
    // DOS path. Files made in it (and in directories made below it) take their own names
    // at once: the whole tree is out of sight until it is placed. Fails (kErrFileExists
    // when hostName stands there already, else kErrCannotMake) without a critical error:
    // the caller then makes the directory by makeSubdir.
    int makeHiddenSubdir(const TreeDir& dir, const std::string& hostName, const std::string& dosName, TreeDir& out,
                         unsigned mode = 0777);
    // The hidden directory `made` of `dir` takes its final name, never in place of an
    // entry there (kErrFileExists), and then its permission bits.
    int placeSubdir(const TreeDir& dir, TreeDir& made);
    // The hidden directory `made` of `dir` removed with everything in it (never beyond a
    // mount inside it).
    int dropSubdir(const TreeDir& dir, TreeDir& made);
    // Moves an entry into `to` under its host name by a rename: never replaces, never
    // copies (across file systems: kErrNotSameDevice).
    int moveEntry(const TreeDir& from, const TreeEntry& entry, const TreeDir& to);
    // The symbolic link `entry` made again in `to` with the same text, in place of a
    // link of its host name there; anything else there is kept (kErrFileExists).
    int copyLink(const TreeDir& from, const TreeEntry& entry, const TreeDir& to, CopyFault& fault);
    // A regular file of `dir` opened for reading, never through a link; handle or -1.
    int openEntry(const TreeDir& dir, const TreeEntry& entry);
    // createCopy into `dir` under hostName, the entry of that host name there replaced (a
    // link as a link, not what it names). `dir` stays open until the copy is committed or
    // closed.
    int createCopyIn(const TreeDir& dir, const std::string& hostName, int source);
    // Whether copyFilesIn serves copies into `to` (dos_copybatch.cpp): a directory of a
    // hidden tree copy, no fault hook, no file-size limit.
    int copiesAtOnce(const TreeDir& to);
    // Regular files of `from` copied into `to` (see copiesAtOnce) under their host names
    // by several threads at once, each as copyData and commitCopy copy it: every byte,
    // the permission bits, the time, a source changed meanwhile not copied, nothing of a
    // failed copy left. A file that needs more (holes, a bar of its own, a question, a
    // name taken) is left out untouched for the caller to copy alone; after a failure no
    // further file is begun. `interrupt` is called on this thread about every 50 ms while
    // the copies run: true begins no further file. Returns how many files from the start
    // were dealt with (out[k] tells each); none after them was begun.
    size_t copyFilesIn(const TreeDir& from, const std::vector<const TreeEntry*>& files, const TreeDir& to,
                       std::vector<BatchCopy>& out, const std::function<bool()>& interrupt);
    // 1 when a directory of id `id` is `top` or lies in the tree below it as a walk
    // reaches it (not through links, not into other mounts); else 0.
    int treeHolds(const TreeDir& top, const FileId& id);
    // Entry hostName of `dir` itself (a link not followed): its identity, size and times.
    int stampEntry(const TreeDir& dir, const std::string& hostName, EntryStamp& out);
    // The source of copy `copy` (made from the open file `source`) as the copy began,
    // which copyData found it still to be at its end, and its host name. No host call.
    int copySource(int source, int copy, EntryStamp& out, std::string& hostName);
    // Removes file or link hostName of `dir` only while stampEntry still gives `expected`,
    // or it is a link to a file that does (else kErrSourceChanged); refuses a read-only
    // file and anything else.
    int removeIfUnchanged(const TreeDir& dir, const std::string& hostName, const EntryStamp& expected);
    // Subdirectory hostName of `parent` opened again, when it is still the directory
    // `expected` (not a link, same device and inode); else kErrTreeChanged. dosName names
    // it in messages.
    int reopenSubdir(const TreeDir& parent, const std::string& hostName, const std::string& dosName,
                     const FileId& expected, TreeDir& out);
    // Moves file or link `entry` of `from` onto `existing` of `to` by one rename that
    // replaces it (a link as the link itself): until the rename succeeds the destination
    // stays as it was. Refuses a directory on either side and a read-only destination.
    int replaceEntry(const TreeDir& from, const TreeEntry& entry, const TreeDir& to, const TreeEntry& existing);

    // --- copying ------------------------------------------------------------------------
    // A copy is written into a new file that takes the destination's place only once it
    // is complete: a failed copy leaves an existing destination as it was, and no name
    // ever shows a partial copy.
    //
    // Opens a file to copy from: only a regular file (links followed), else kErrNotRegular
    // without opening it. Its reads never block: a source with nothing to give yet makes
    // copyData answer `waiting`.
    int openSource(const std::string& path);
    // The new file for a copy of the open file `source` onto `destination` (a full DOS
    // path), in the destination's directory: a file without a name where the host can
    // make one, else one under a hidden temporary name that tells which process made it
    // (no listing shows it while that process lives or when it is gone, and such names
    // of processes that are gone are removed when Vardeck next writes their directory).
    // With keepName it will take the place of the entry of the source's own host name
    // there (a copy under the source's DOS name keeps its long name; an entry the DOS
    // name may name otherwise is left alone); else of the entry the DOS name names, or of
    // a new entry of the DOS name in lower case. An existing link to a file stands for
    // the file it names. Refused like DOS's create when that entry is read-only or no
    // file (access denied), with kErrSameFile when it is the source itself (same device
    // and inode), and with kErrNotRegular when the source is no regular file. Handle or -1.
    int createCopy(const std::string& destination, int source, bool keepName = false);
    // Moves the next chunk of `source` to the end of copy `copy`, from where the source's
    // file pointer stood at createCopy on (the pointer itself is left alone): inside the
    // kernel where the host can do it for the pair of files and the file is larger than
    // 64 KiB (64 KiB to 1 MiB, a chunk taking no more than about 50 ms), else n bytes
    // through buf (room for n bytes). Holes of a sparse source stay holes (they count as
    // moved). A chunk that fails in the kernel is repeated with read and write, so that
    // `fault` says which side failed: the source could not be read, the destination not
    // written, or the destination's disk is full (no space, quota, file-size limit). At
    // the end the open source is checked against its state at createCopy: when its size,
    // modification or change time differs, or it ended early, the fault is `changed`.
    // A source with no data yet waits up to kSourceWaitMs, then answers `waiting`.
    // Bytes moved, 0 at the end of the source, -1 on failure or waiting.
    long copyData(int source, int copy, void* buf, size_t n, CopyFault& fault);
    static constexpr int kSourceWaitMs = 100;
    // What copyData will move in all: the source's size from where its file pointer
    // stood, as the copy began (0 also for a source that reports no size). -1 for no copy.
    int64_t copyLength(int copy);
    // Gives the copy the source's modification time (full precision, as it was at
    // createCopy), closes it and puts it in place of the destination. A new file has the
    // source's permission bits under the umask, never without the owner's read and write;
    // one that replaces a file has that file's permission bits, and its owner and group
    // where the process may give them. On failure the copy is removed (lastError
    // kErrDiskFull: the disk filled up as the data was flushed). Closing a copy before
    // this removes it.
    int commitCopy(int copy);
    // Device and inode of the file or directory a DOS path names (links followed).
    int fileId(const std::string& path, FileId& id);
    // 1 when the directory `path` names is the directory `dir` names or lies anywhere
    // below it on the host (links followed: every name of a directory counts); else 0.
    int within(const std::string& path, const std::string& dir);

    // --- names ----------------------------------------------------------------------------
    // Host path of a DOS path (aliases resolved); 0 when it names nothing reachable. The
    // last component need not exist (it is then taken as typed, in lower case).
    int toHost(const std::string& dosPath, std::string& hostPath);
    // Host name (long name) of the entry a DOS path names; 0 when none.
    int longName(const std::string& dosPath, std::string& hostName);
    // Absolute DOS path for a host path inside some drive; 0 when outside every drive.
    int fromHost(const std::string& hostPath, std::string& dosPath);
    // The size of the name tables, for tests and measurements.
    struct NameTableSize {
        size_t tables = 0, records = 0, poolBytes = 0;
    };
    NameTableSize nameTableSize() const;

    // --- environment and programs ----------------------------------------------------------
    std::string getEnv(const std::string& name) const;
    void setEnv(const std::string& name, const std::string& value);
    std::vector<std::string> pathDirs();            // PATH as DOS directories
    // Search the current directory, then PATH; the DOS path found goes to `found`.
    int searchPath(const std::string& name, std::string& found);

    // --- error handling ----------------------------------------------------------------------
    void setCriticalHandler(CriticalHandler h) { critical_ = std::move(h); }
    void setFaultHook(FaultHook h) { faults_ = std::move(h); }
    void setFsFiguresHook(FsFiguresHook h) { fsFigures_ = std::move(h); }
    int lastError() const { return lastError_; }   // DosError of the last failure

    const std::vector<DriveMapEntry>& driveMap() const { return map_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<DriveMapEntry> map_;
    CriticalHandler critical_;
    FaultHook faults_;
    FsFiguresHook fsFigures_;
    int lastError_ = 0;
    friend struct FindState;
};

// DOS packed date and time from a host time, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
void packDosTime(int64_t unixSeconds, uint16_t& date, uint16_t& time);
int64_t unpackDosTime(uint16_t date, uint16_t time);  // local time to unix seconds
// Is a name a legal 8.3 DOS name (upper case letters, digits and the DOS punctuation).
bool isLegal83(const std::string& name);

} // namespace vd
