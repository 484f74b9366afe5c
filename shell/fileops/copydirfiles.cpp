// The files of one directory of a tree walk (not its subdirectories) copied into another,
// its symbolic links as links.
#include "shell/core/core.h"
#include "shell/fileops/fileops.h"

namespace vd {

int copyTreeFiles(Shell& s, const TreeDir& from, const std::vector<TreeEntry>& listed, const TreeDir& to) {
    for (const TreeEntry& e : listed) {
        if (!fileInTree(e) && !specialInTree(e)) continue;
        CopyResult result = CopyResult::stop;
        CopiedItem copied;
        if (!escAborts(s))
            result = e.kind == TreeEntry::Kind::link ? copyLinkItem(s, from, e, to)
                                                     : copyFileIn(s, from, e, to, s.ops.record ? &copied : nullptr);
        if (result == CopyResult::copied) {
            if (s.ops.record && e.kind != TreeEntry::Kind::link) {
                copied.name = e.name;
                noteCopied(s, std::move(copied));
            }
            continue;
        }
        keepOriginals(s);
        if (result == CopyResult::stop) return 0;
    }
    return 1;
}

CopyResult copyLinkItem(Shell& s, const TreeDir& from, const TreeEntry& entry, const TreeDir& to) {
    CopyFault fault = CopyFault::none;
    // For a move the link is noted as it was before its text was read: one replaced
    // meanwhile does not match, and stays.
    CopiedItem copied;
    bool noted = s.ops.record && s.dos.stampEntry(from, entry.host, copied.stamp);
    if (s.dos.copyLink(from, entry, to, fault)) {
        if (noted) {
            copied.name = entry.name;
            copied.host = entry.host;
            noteCopied(s, std::move(copied));
        }
        return CopyResult::copied;
    }
    if (s.dos.lastError() == kErrFileExists) {
        // A file or directory of that name: kept, and the link is not copied.
        TreeEntry there;
        if (s.dos.findEntry(to, entry.name, there) && there.kind == TreeEntry::Kind::directory) {
            messageBox(s, "Directory of same name exists... SKIPPING");
        } else {
            tellPath(s, joinPath(to.dosPath(), entry.name), " already exists!  Skipping...");
        }
        return CopyResult::skipped;
    }
    if (fault == CopyFault::source)
        return skipOrAbort(s, "Error reading source file (bad sector?)", joinPath(from.dosPath(), entry.name));
    return skipOrAbort(s, "Error writing destination! (bad sector?)", joinPath(to.dosPath(), entry.name));
}

} // namespace vd
