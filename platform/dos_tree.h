// Tree walks by open directories: a walk holds each directory it is in open, opens a
// subdirectory relative to it (never through a symbolic link, never into another mount)
// and names every entry by its host name in that open directory. No path is resolved
// again during the walk, so nothing renamed or replaced meanwhile can lead it outside the
// tree, and no path length limits how deep it goes.
#pragma once
#include <dirent.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/dos.h"

namespace vd {

namespace dosdir {
class DirCache;
}

// Where a walk reached a directory: its own names and the place above it, so that a
// level costs its names only, whatever its depth. The top holds its full paths.
struct TreePlace {
    std::shared_ptr<const TreePlace> parent;
    std::string host, dos;
    unsigned level = 0;  // below the top
};

// One open directory of a walk.
class TreeDir {
public:
    TreeDir() = default;
    ~TreeDir() { close(); }
    TreeDir(TreeDir&& other) noexcept { *this = std::move(other); }
    TreeDir& operator=(TreeDir&& other) noexcept;
    TreeDir(const TreeDir&) = delete;
    TreeDir& operator=(const TreeDir&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Closes the descriptor; the directory stays known (id, paths) and can be opened
    // again from a directory below it (Dos::reopenParent).
    void close();
    const FileId& id() const { return id_; }
    uint64_t mount() const { return mount_; }  // the mount it lies on (as mountinfo numbers it)
    unsigned permissions() const { return mode_; }  // its permission bits as it was opened
    int drive() const { return drive_; }       // 0 = A
    std::string dosPath() const;   // as the walk reached it, for messages
    std::string hostPath() const;  // the host path the walk reached it by
    // Made by the walk under a hidden name that it takes when the tree is complete
    // (Dos::makeHiddenSubdir), until Dos::placeSubdir.
    bool hidden() const { return !hiddenName_.empty(); }

private:
    friend class Dos;
    int fd_ = -1;
    // The stream is the listing's own state, not the directory's.
    mutable DIR* stream_ = nullptr;  // made on the first listing; it owns fd_ from then on
    mutable bool listed_ = false;    // the stream was read: rewound before the next listing
    int drive_ = 0;
    std::shared_ptr<const TreePlace> place_;
    // Its name table, taken on the first need: the drive's own for a directory near the
    // top (a window may show it too), else the walk's, let go when the walk leaves it.
    mutable std::shared_ptr<dosdir::DirCache> table_;
    FileId id_;
    uint64_t mount_ = 0;
    unsigned mode_ = 0;
    // Made by this walk just now (no entry in it to look up first); staged: below a
    // hidden top, where no other process has a name to reach it by, so a file is made
    // under its own name at once.
    bool fresh_ = false;
    bool staged_ = false;
    // A hidden top: its host name while hidden, the name it takes, and its permission
    // bits from then on (private until then).
    std::string hiddenName_, finalName_;
    unsigned finalMode_ = 0;
};

// An entry of an open directory as a listing shows it.
struct TreeEntry {
    enum class Kind : uint8_t { file, directory, link, other };
    std::string name;      // the DOS name (as directory windows show it)
    std::string host;      // its host name in the directory
    uint8_t attr = 0;      // as a directory search gives it (a link: what it points to)
    Kind kind = Kind::file;  // the entry itself, links not followed
    uint64_t size = 0;
};

// An entry by device and inode, with its size and its modification and change times: a
// move's delete removes what it copied only while it is still the same.
struct EntryStamp {
    FileId id;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const EntryStamp&) const = default;
};

// What Dos::copyFilesIn did with one file: copied (`source` as it was copied), or left
// out untouched.
struct BatchCopy {
    bool copied = false;
    EntryStamp source;
};

// The open directories from a walk's top down to where it is. Below a few dozen levels
// the upper ones are closed, and opened again through ".." (checked by device and inode)
// when the walk comes back up to them, so that any depth takes a bounded number of
// descriptors.
class TreePath {
public:
    explicit TreePath(Dos& dos) : dos_(dos) {}
    // The walk starts at an open directory.
    void start(TreeDir top);
    // Into subdirectory `entry` of the current directory (see Dos::openSubdir); on a
    // failure the walk stays where it was.
    int down(const TreeEntry& entry, bool mayCross = false);
    // Into `dir`, just opened below the current directory.
    void down(TreeDir dir);
    // Back to the directory above; 0 when it could not be opened again as the same one.
    int up();
    TreeDir& here() { return dirs_.back(); }
    TreeDir& top() { return dirs_.front(); }  // where the walk started
    size_t depth() const { return dirs_.size(); }

private:
    Dos& dos_;
    std::deque<TreeDir> dirs_;
};

} // namespace vd
