// File operations: the copy engine, copy and move of selections and trees, delete, Show
// Info and rename, make directory, and the boxes they share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_tree.h"
#include "shell/core/shell.h"

namespace vd {

// --- what a move copied -------------------------------------------------------------------
// A move to another drive notes each item as its copy is committed: the delete after it
// removes only those, and only while each is still as it was copied.
struct CopiedItem {
    std::string name;   // DOS name, for messages
    std::string host;   // host name in its directory
    bool dir = false;
    EntryStamp stamp;   // a directory: its device and inode only
    std::vector<CopiedItem> inside;  // a directory's items that were copied
};
struct MoveRecord {
    FileId dir;          // the source window's directory as the move began
    bool known = false;  // dir could be opened
    std::vector<CopiedItem> items;
    // The directories of a tree walk being noted, innermost last. Each points into its
    // parent's `inside`, which grows only once the walk has left it.
    std::vector<CopiedItem*> walk;
};
// An item copied whole, noted in the innermost directory being noted (none: the top).
void noteCopied(Shell& s, CopiedItem item);
// A directory of a tree the walk entered to copy, noted while it lasts.
class NotedDir {
public:
    NotedDir(Shell& s, const TreeEntry& entry, const TreeDir& opened);
    ~NotedDir();
    NotedDir(const NotedDir&) = delete;
    NotedDir& operator=(const NotedDir&) = delete;

private:
    MoveRecord* record_;
};
struct CopySources;
// The delete that ends a move to another drive: of the sources, only what the record
// holds and is unchanged. What stays is told once and keeps the originals.
void deleteMoved(Shell& s, const CopySources& from, const MoveRecord& record);

// --- the copy engine --------------------------------------------------------------------
// The copy engine's buffer: what one copy takes from the allocation point.
constexpr size_t kCopyBufferSize = 65400;
// What copying one item came to: the whole operation stops, the item was not copied (the
// operation goes on), or it was copied.
enum class CopyResult { stop, skipped, copied };
// Copies one file between two full DOS paths. When the copy is committed, `copied` (when
// given) learns its source's host name and stamp as copied.
CopyResult copyFile(Shell& s, const std::string& source, const std::string& destination,
                    CopiedItem* copied = nullptr);
// copyFile inside a tree walk: entry of `from` into `to` under its host name, both named
// relative to the open directories.
CopyResult copyFileIn(Shell& s, const TreeDir& from, const TreeEntry& entry, const TreeDir& to,
                      CopiedItem* copied = nullptr);
// The two-button problem box: 0 first button, 1 second.
int choiceBox(Shell& s, const std::string& message, const std::string& detail,
              const std::string& firstButton, const std::string& secondButton);
// The problem box of an item that could not be copied, with `goOn` ("Skip Item") and
// Abort: skipped or stop.
CopyResult skipOrAbort(Shell& s, const std::string& message, const std::string& detail,
                       const std::string& goOn = "Skip Item");
// Reads and discards the keys waiting; when an Esc was among them, asks "ESC key was
// pressed" with Resume and Abort. True when the user chose Abort.
bool escAborts(Shell& s);
// A path cut in its middle to at most `width` characters ("C:...\SUB\FILE.TXT").
std::string fitPath(const std::string& path, size_t width);
// The problem box of a path and what happens to it (" is read-only - Skipping"), the
// path cut to fit the box's line.
void tellPath(Shell& s, const std::string& path, const std::string& tail);
// Something of a move stays behind: the originals are kept and the move is no longer
// one by renames alone.
void keepOriginals(Shell& s);
// dir + "\" + name, without doubling the backslash of a root ("C:\").
std::string joinPath(const std::string& dir, const std::string& name);

// --- delete ---------------------------------------------------------------------------------
void deleteSelection(Shell& s, int window);
// The selection of directory window `window` deleted as a drop on the DEL icon deletes
// it, then cleared (unless a re-read that found no memory has closed the window).
void deleteDropped(Shell& s, int window);
// The first steps of a delete: the drive of a window's path made current and its directory entered
// (`dir`, without a trailing backslash but for a root). 0 after "No such directory": the
// window has been read again and moveFlag cleared.
int enterDeleteDir(Shell& s, const std::string& windowPath, std::string& dir);
int deleteTree(Shell& s, const std::string& name);  // 1 done, 0 cancelled
// Deletes the listed files of an open directory of a tree: 0 all deleted, -1 cancelled.
int deleteFilesIn(Shell& s, const TreeDir& dir, const std::vector<TreeEntry>& listed);
// "About to " + verb with the counts: 1 OK, 0 Cancel.
int confirmBox(Shell& s, const std::string& verb, int files, int dirs);
// Opens the progress box and leaves it open as the active window.
void progressBox(Shell& s, const std::string& verb, int files, int dirs);
// Prints the two counts into the open progress box.
void updateProgress(Shell& s, int files, int dirs);

// --- copy and move --------------------------------------------------------------------------
// What a copy or move takes: entries of one directory by their DOS names, as a window's
// selection or the clipboard gives them.
struct SourceItem {
    std::string name;   // DOS name in the directory
    bool isFile = true;
    // The clipboard's: the host name and identity the entry must still have when its
    // turn comes, else it is told and left out. Without a host name it is not checked.
    std::string host;
    FileId id;
};
struct CopySources {
    std::string drive, dir;        // "C:", "\SRC\"
    std::vector<SourceItem> items;
    DirWindow* window = nullptr;   // the window they are selected in, read again after; or none
};
// Where they go: a directory window's directory (or the subdirectory entry dropped on),
// or a directory no window is asked about (a drive's root).
struct CopyInto {
    DirWindow* window = nullptr;
    int entry = -1;   // the window's entry, -1 for its directory
    std::string dir;  // without a window: the directory ("D:\")
};
// The selection of window `sourceWindow` copied (or moved, by moveFlag) into window
// `targetWindow`, or its subdirectory entry `targetEntry` (-1 none), as a drop does.
int copyMove(Shell& s, int sourceWindow, int targetWindow, int targetEntry);
// The copy or move of `from` into `to` through the confirmation, overwrite, progress and
// problem boxes; the windows showing either directory are read again. 0 when cancelled
// before anything was done.
int copyMoveItems(Shell& s, const CopySources& from, const CopyInto& to, bool move);
// How a tree walk handles a tree: moved by renames on its own drive and mount, or copied.
enum class TreeMode { moveInPlace, copy };
// Directory `name` of sourceDrive + sourceDir (which ends with a backslash) into the
// directory `target`.
int walkTree(Shell& s, const std::string& sourceDrive, const std::string& sourceDir,
             const std::string& target, const std::string& name, TreeMode mode);
Overwrite askOverwrite(Shell& s, const std::string& name);
// The box for an entry a move by rename had to leave where it is.
void cannotMove(Shell& s, const std::string& dosPath);
// One entry of a directory as copy and move list it.
struct Listed {
    std::string name;  // 8.3 name
    bool isDir = false;  // attribute exactly 0x10, 0x11, 0x30 or 0x31
    bool link = false;   // a symbolic link
};
// The files and subdirectories of a directory (no hidden or system entries, no "." or
// ".."), in listing order.
std::vector<Listed> listDir(Shell& s, const std::string& dir);
// --- tree listings ---------------------------------------------------------------------------
// Whether a tree's listing shows an entry as the search for "*.*" with the directory
// attribute does (no hidden or system entries), and whether it counts as a directory.
bool listedInTree(const TreeEntry& e);
bool directoryInTree(const TreeEntry& e);
// What a tree walk handles as a file: a listed file, or a link (not hidden) that does not
// point to a directory, a broken one too: copied, moved and deleted as the link itself.
bool fileInTree(const TreeEntry& e);
// A FIFO, socket or device (not hidden): never read, so a copy reports it and keeps it.
bool specialInTree(const TreeEntry& e);
// The box for a directory of a tree that is another file system or mount, not entered.
void tellMountPoint(Shell& s, const std::string& dosPath);
// The box for a directory of a tree that cannot be opened or listed: true Skip Item,
// false Abort.
bool unlistableBox(Shell& s, const std::string& dosPath);
// The files of `from` (not its subdirectories) copied into `to` during a tree walk, from
// a listing of `from` made just before, its links as links. 0 stop, 1 done.
int copyTreeFiles(Shell& s, const TreeDir& from, const std::vector<TreeEntry>& listed, const TreeDir& to);
// A symbolic link of a tree copied as a link.
CopyResult copyLinkItem(Shell& s, const TreeDir& from, const TreeEntry& entry, const TreeDir& to);

// --- Show Info, rename, make directory ------------------------------------------------------
// What Show Info describes: the disk of a directory window with the window's entries,
// a drive icon's disk with its root directory, or the one selected file of a directory
// window (with its rename).
enum class InfoMode { window = 1, drive = 2, file = 5 };
// `index` is the directory window's or the drive icon's. 1 after Continue, Save or
// Cancel, 0 after a failure message.
int showInfo(Shell& s, InfoMode mode, int index);
// showInfo of one file, once the pointer is hidden and the reserve released.
int showFileInfo(Shell& s, int window);
// The long-name view's name field (the active kit window): the host name shown, cut
// with a mark; and the edit of the name in it, Enter keeping and Esc dropping the edit.
void showHostNameField(Shell& s, const std::string& name);
void editHostName(Shell& s, WinHandle field, std::string& name);
int makeDirectory(Shell& s, int window);

} // namespace vd
